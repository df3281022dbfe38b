// Starting a job from the list box and handing its lines, one at a time, to workers.
#pragma once

#include "foundation/text.h"
#include "jobs/session.h"

namespace lansong {

// The start button's click, on the main thread.
void startJob(Session& session);
// One tick of dispatchTimer, on the main thread.
void dispatchTick(Session& session);

// The worker contract's last acts: the next line, then the next tick.
void finishLine(Session& session);

// "（" + progressTag + message; messages begin with "）".
Text statusText(const Session& session, const Text& message);
// The job folder, ending in a backslash, under the save folder as it reads now.
Text jobFolderPath(const Session& session);

}  // namespace lansong
