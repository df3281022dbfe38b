#pragma once

#include "jobs/session.h"

namespace lansong {

// Handles one item page line: its pictures, description and style-sheet pictures.
void itemPageWorker(Session& session);

}  // namespace lansong
