// A damaged save slot in the real game: the title lists it as damaged, not as an empty slot, and
// a new game saved into it keeps the damaged bytes beside the new slot file. The captures are
// kept in the build's captures/slots/ folder to be looked at.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "autoplay_run.h"
#include "platform/kit/kit.h"
#include "platform/os/os.h"

namespace fs = std::filesystem;

namespace {

constexpr int T0 = 1007;  // the title's first frame after the splash
constexpr size_t kSlotFileSize = 146088;

int32_t Int32At(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<int32_t>(b[at] | b[at + 1] << 8 | b[at + 2] << 16 |
                              static_cast<uint32_t>(b[at + 3]) << 24);
}

// The rightmost bright column of the slot row k's text after its "DATA n:" label.
int TextEnd(const std::vector<uint32_t>& pixels, int k) {
  int end = 0;
  for (int y = 148 + 28 * k; y < 168 + 28 * k; ++y)
    for (int x = 216; x < 520; ++x)  // left of the panel's frame
      if ((pixels[static_cast<size_t>(y) * 640 + x] & 0xFF) > 150) end = std::max(end, x);
  return end;
}

TEST(DamagedSlot, IsListedAsDamagedAndANewGameOverItKeepsItsBytes) {
  char pattern[] = "/tmp/vellamor-damaged-slot-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const fs::path dir = pattern;
  const fs::path saves = dir / "home" / "Quillmoor" / "Vellamor!";
  fs::create_directories(saves);
  std::vector<uint8_t> damaged(3000);
  for (size_t i = 0; i < damaged.size(); ++i) damaged[i] = static_cast<uint8_t>(i * 197 + 11);
  std::ofstream(saves / "slot00.sav", std::ios::binary)
      .write(reinterpret_cast<const char*>(damaged.data()), static_cast<std::streamsize>(damaged.size()));
  // An earlier build left its files readable to all.
  std::ofstream(saves / ".instance.lock").flush();
  for (const char* name : {"slot00.sav", ".instance.lock"})
    fs::permissions(saves / name, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                      fs::perms::others_read);

  // New Game (the menu starts there: no slot can be loaded), slot 1, "Really overwrite save?": Yes.
  // The second press falls in the frame of the first's release and the third is let go in the
  // frame it is pressed, as quick taps in a window can: neither is lost.
  const std::string input = std::to_string(T0 + 10) + " key Z down\n" + std::to_string(T0 + 20) +
                            " key Z up\n" + std::to_string(T0 + 20) + " key Z down\n" +
                            std::to_string(T0 + 22) + " key Z up\n" + std::to_string(T0 + 30) +
                            " key Z down\n" + std::to_string(T0 + 30) + " key Z up\n";
  std::ofstream(dir / "input.txt") << input;
  const fs::path captures = fs::path(VELLAMOR_BIN_DIR).parent_path() / "captures" / "slots";
  fs::create_directories(captures);
  const fs::path list = captures / "new_game_list_with_a_damaged_slot.png";
  const fs::path question = captures / "overwrite_a_damaged_slot.png";
  const int status =
      RunToEnd(AutoplayPath(),
               {"--data-home", (dir / "home").string(), "--frames", std::to_string(T0 + 90), "--input",
                (dir / "input.txt").string(), "--capture", std::to_string(T0 + 15) + ":" + list.string(),
                "--capture", std::to_string(T0 + 25) + ":" + question.string()},
               (dir / "run.log").string());
  ASSERT_EQ(status, 0) << "see " << (dir / "run.log");

  // The damaged slot's row has a text of its own, longer than the "NO DATA" of the empty ones.
  const std::wstring previousFolder = OsGetProgramFolder();
  OsSetProgramFolder(captures.wstring());
  SetKitBackend(KIT_BACKEND_HEADLESS);
  ASSERT_EQ(InitKit(), 0);
  std::vector<uint32_t> pixels;
  int w = 0, h = 0;
  const int image = LoadImageFile(Utf8ToWide(".\\" + list.filename().string()).c_str(), 0);
  EXPECT_TRUE(ReadImagePixels(image, pixels, &w, &h));
  ShutdownKit();
  OsSetProgramFolder(previousFolder);
  ASSERT_EQ(w, 640);
  ASSERT_EQ(h, 480);
  EXPECT_GT(TextEnd(pixels, 1), 216 + 40) << "the empty slot says NO DATA";
  EXPECT_EQ(TextEnd(pixels, 1), TextEnd(pixels, 2));
  EXPECT_GT(TextEnd(pixels, 0), TextEnd(pixels, 1) + 40) << "the damaged slot says more than NO DATA";

  // The story saved the new game into the slot; the damaged bytes are beside it.
  const std::vector<uint8_t> slot = ReadAll(saves / "slot00.sav");
  ASSERT_EQ(slot.size(), kSlotFileSize);
  EXPECT_EQ(Int32At(slot, 0), 1105);
  EXPECT_EQ(Int32At(slot, 144036), 1) << "a new game's story stage";
  EXPECT_EQ(ReadAll(saves / "slot00.sav.damaged"), damaged);
  EXPECT_FALSE(fs::exists(saves / "slot01.sav.damaged"));

  // Every file in the save folder is the owner's alone, the ones an earlier build left readable
  // to all and rewritten since among them, and the copy of the damaged slot.
  std::vector<std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(saves)) {
    if (!e.is_regular_file()) continue;
    const std::string name = fs::relative(e.path(), saves).string();
    files.push_back(name);
    const unsigned mode = static_cast<unsigned>(e.status().permissions() & fs::perms::all);
    EXPECT_EQ(mode, 0600u) << name << " has mode 0" << std::oct << mode;
  }
  std::sort(files.begin(), files.end());
  for (const char* name : {"slot00.sav", "slot00.sav.damaged", "game.cfg", ".instance.lock"})
    EXPECT_TRUE(std::binary_search(files.begin(), files.end(), name)) << name;
  fs::remove_all(dir);
}

}  // namespace
