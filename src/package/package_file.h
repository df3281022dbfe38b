// The data package as a file: its header, its content and where it is written.
#pragma once

#include "foundation/bytes.h"
#include "foundation/text.h"

namespace lansong {

// "version 1.00", the English and the Chinese column names; CR LF between, none after.
const Text& packageHeader();

// The header, CR LF, then `records` as they are.
Bytes packageFileContent(const Text& records);

// Folder names end in a backslash; each folder bears its file's name without ".csv".
const Text& separatePackageFolderName();
const Text& combinedPackageFolderName();
const Text& separatePackageFileName();
const Text& combinedPackageFileName();

}  // namespace lansong
