// The game's two embedded faces, shipped as font files in the data tree.
#include <mutex>
#include <set>

#include "platform/os/os.h"

namespace {

// Maps a face name or a resource id to a font file through one fixed table. Name lookups return a
// relative path, or an empty string for an unknown face. Adding a resource loads no font: it
// checks that the file exists under the program folder and hands out a number, remembered until
// removed.
struct FaceRow {
  const wchar_t* face;
  int resourceId;
  const char* file;
  const char* smallFile;  // below kSmallFontSize pixels; null: the face's own file
};

constexpr int kSmallFontSize = 13;

// clang-format off
constexpr FaceRow kFaces[] = {
  {L"PixelMplus12 Regular", 999, "font/mplus12.otf", "font/mplus10.otf"},
  {L"PixelMplus10 Regular", 998, "font/mplus10.otf", nullptr},
};
// clang-format on

bool SameFaceName(const std::wstring& a, const wchar_t* b) {
  // Folds ASCII letters only; the final test rejects a name that is just a prefix of the other.
  size_t i = 0;
  for (; i < a.size() && b[i]; ++i) {
    wchar_t x = a[i], y = b[i];
    if (x >= L'A' && x <= L'Z') x += 32;
    if (y >= L'A' && y <= L'Z') y += 32;
    if (x != y) return false;
  }
  return i == a.size() && !b[i];
}

std::mutex g_ResourceLock;
std::set<int> g_AddedResources;
int g_NextResourceHandle = 1;

}  // namespace

std::string OsFontFileForFace(const std::wstring& face) {
  // The threshold is not below itself, so this picks the regular file; size 12 would turn mplus12
  // into mplus10.
  return OsFontFileForFace(face, kSmallFontSize);
}

std::string OsFontFileForFace(const std::wstring& face, int size) {
  for (const FaceRow& row : kFaces) {
    if (SameFaceName(face, row.face))
      return size < kSmallFontSize && row.smallFile ? row.smallFile : row.file;
  }
  return "";
}

std::string OsFallbackFontFile() {
  return "font/fallback.ttf";
}

int OsAddFontResource(int resourceId) {
  for (const FaceRow& row : kFaces) {
    if (row.resourceId != resourceId) continue;
    const std::wstring path = OsGetProgramFolder() + L"/" + Utf8ToWide(row.file);
    if (!OsFileExists(path)) {
      OsLog("os: font resource %d: %s is missing", resourceId, row.file);
      return 0;
    }
    std::lock_guard<std::mutex> guard(g_ResourceLock);
    // Handles start at 1, leaving 0 to mean failure; adding one id twice gives two handles.
    const int handle = g_NextResourceHandle++;
    g_AddedResources.insert(handle);
    return handle;
  }
  OsLog("os: no font resource %d", resourceId);
  return 0;
}

void OsRemoveFontResource(int handle) {
  std::lock_guard<std::mutex> guard(g_ResourceLock);
  g_AddedResources.erase(handle);
}
