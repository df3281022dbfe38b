#pragma once

#include "jobs/session.h"

namespace lansong {

// Downloads the pictures that a data package file exported by Taobao Assistant references.
void packageImportWorker(Session& session);

}  // namespace lansong
