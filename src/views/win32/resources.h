// Identifiers of the resources lansong.exe carries (see lansong.rc.in).
#pragma once

#define LANSONG_ICON 1
#define LANSONG_SERVICE_PICTURE 101
#define LANSONG_HELP_PAGE 102
