// Authored text of content/ (UTF-8, LF) becomes the data tree's text (UTF-16LE, BOM, CR LF).
#pragma once

#include <string>

#include "bake_util.h"

// Throws BakeError (with the byte offset) for input that is not UTF-8.
Bytes ConvertTextToUtf16(const std::string& utf8);
