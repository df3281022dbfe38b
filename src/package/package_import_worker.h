#pragma once

#include "foundation/text.h"
#include "jobs/line_context.h"

namespace lansong {

// Downloads the pictures that a data package file exported by Taobao Assistant references:
// description pictures and picture column pictures, each kind into a folder of its own.
void packageImportWorker(LineContext& line);

// The file's name without ".csv" (in any case, wherever it stands) and without its folders;
// "/" separates folders as well as "\\".
Text packageBaseName(const Text& path);

}  // namespace lansong
