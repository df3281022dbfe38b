#pragma once

#include "jobs/line_context.h"

namespace lansong {

// Saves the picture that the current line addresses into the job folder, under the name the
// address ends with, unless a file of that name is already there.
void directPictureWorker(LineContext& line);

// The picture a direct line names; it is saved under the name the address ends with.
Text directPictureAddress(const Text& line);

}  // namespace lansong
