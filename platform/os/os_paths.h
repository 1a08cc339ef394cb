// Shared by the os folder's own sources: wide paths to file-system paths.
#pragma once

#include <string>

// UTF-8 form of a path; a backslash (the game writes Windows-style folders) becomes '/'.
std::string OsNativePath(const std::wstring& path);
