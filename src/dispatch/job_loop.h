// Starting a job from the list box and handing its lines, one at a time, to workers.
#pragma once

#include "dispatch/session.h"

namespace lansong {

// The start button's click, on the main thread.
void startJob(Session& session);
// One tick of dispatchTimer, on the main thread.
void dispatchTick(Session& session);

}  // namespace lansong
