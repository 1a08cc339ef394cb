// Shared by the targets that feed a file of the data tree through the reader the game uses: a
// temporary data tree made once (the program folder and, for the kit's instance lock, the user
// data folder), and the input written as one file of it before each run.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/os/os.h"

inline const std::filesystem::path& FuzzDataTree(const char* name) {
  static std::filesystem::path root;
  if (root.empty()) {
    std::string pattern = (std::filesystem::temp_directory_path() / (std::string(name) + "-XXXXXX")).string();
    const char* made = mkdtemp(pattern.data());
    if (!made) std::abort();
    root = made;
    OsSetProgramFolder(Utf8ToWide(made));
    setenv("XDG_DATA_HOME", (root / "home").c_str(), 1);
  }
  return root;
}

// Writes the input as the file at `rel` (UTF-8, '/' between folders) below the tree's root.
inline void WriteFuzzFile(const std::filesystem::path& root, const char* rel, const uint8_t* data,
                          size_t size) {
  const std::filesystem::path path = root / std::filesystem::u8path(rel);
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  if (!out) std::abort();
}

// The kit on its headless backend, started once for the whole run.
#include "platform/kit/kit.h"

inline void StartFuzzKit() {
  static bool started = false;
  if (started) return;
  SetKitBackend(KIT_BACKEND_HEADLESS);
  SetAllowSecondInstance(1);
  if (InitKit() != 0) std::abort();
  started = true;
}
