/*
 * Builds the surroundings a kit test runs in: a scratch folder that serves as the data root, and a
 * kit on the headless backend. The program folder is one shared setting that the constructor
 * points at the new folder and the destructor clears, so two trees alive together would disturb
 * each other.
 */
#include "kit_io_fixture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/kit/kit.h"
#include "platform/os/os.h"

namespace fs = std::filesystem;

TempDataTree::TempDataTree() {
  std::string pattern = (fs::temp_directory_path() / "kitio-XXXXXX").string();
  char* made = mkdtemp(pattern.data());
  root_ = made ? made : "";
  OsSetProgramFolder(Utf8ToWide(root_));
}

TempDataTree::~TempDataTree() {
  OsSetProgramFolder(L"");
  std::error_code ignored;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  if (!root_.empty()) fs::remove_all(root_, ignored);
}

void TempDataTree::Write(const std::string& rel, const std::vector<uint8_t>& bytes) const {
  fs::path path = fs::path(root_) / fs::u8path(rel);
  fs::create_directories(path.parent_path());
  // Binary mode keeps line ends and UTF-16 bytes exactly as given.
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void TempDataTree::Write(const std::string& rel, const std::string& bytes) const {
  Write(rel, std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

bool TempDataTree::CopyFrom(const std::string& source, const std::string& rel) const {
  fs::path path = fs::path(root_) / fs::u8path(rel);
  fs::create_directories(path.parent_path());
  std::error_code error;
  fs::copy_file(source, path, fs::copy_options::overwrite_existing, error);
  return !error;
}

std::vector<uint8_t> Utf16Le(const std::string& utf8, bool bom) {
  std::vector<uint8_t> bytes;
  if (bom) bytes = {0xFF, 0xFE};
  // Low byte first: U+80CC becomes CC 80.
  for (uint16_t unit : WideToUtf16(Utf8ToWide(utf8))) {
    bytes.push_back(static_cast<uint8_t>(unit & 0xFF));
    bytes.push_back(static_cast<uint8_t>(unit >> 8));
  }
  return bytes;
}

void HeadlessKit::SetUp() {
  SetKitBackend(KIT_BACKEND_HEADLESS);
  ASSERT_EQ(InitKit(), 0);
}

void HeadlessKit::TearDown() {
  SetKitInputScript({});
  SetKitFrameLimit(-1);
  ShutdownKit();
}
