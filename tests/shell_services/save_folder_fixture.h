// A temporary save folder for the tests of one suite, pointed to by g_AppState.saveFolder.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "shell/app_state.h"

// Gives each test an empty folder of its own and points the program's save path at it. The name
// joins suite, test and process id, so parallel runs do not meet. SetUp removes leftovers of an
// earlier run before creating it.
class SaveFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    folder_ =
        std::filesystem::temp_directory_path() / ("vellamor_shell_" + std::string(info->test_suite_name()) +
                                                  "_" + info->name() + "_" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_ / "screen");
    UseSaveFolder(folder_.wstring());
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  // wcsncpy adds no terminator when the path fills the space, so the last element is set by hand.
  // A longer path is cut.
  static void UseSaveFolder(const std::wstring& folder) {
    std::wcsncpy(g_AppState.saveFolder, folder.c_str(), SAVE_FOLDER_CHARS - 1);
    g_AppState.saveFolder[SAVE_FOLDER_CHARS - 1] = L'\0';
  }

  // A file that cannot be opened reads as an empty vector, so callers check the size before
  // indexing.
  std::vector<uint8_t> ReadBytes(const std::filesystem::path& p) const {
    std::ifstream in(p, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  void WriteBytes(const std::filesystem::path& p, const std::vector<uint8_t>& bytes) const {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }

  std::filesystem::path folder_;
};
