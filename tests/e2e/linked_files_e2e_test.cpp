// The real game through vellamor-autoplay on data homes whose files are symbolic links: the
// settings, a slot, the network profile, the online identity and a screenshot. A link to a
// regular file is written through, as a player who keeps their saves in a synced folder
// expects. A link to anything else (a pipe, a folder, a file missing from another folder) is
// left as it is, and so is what it names: the game plays on without that file and says so once.
// No test here links to a device: a run of the unfixed game would replace it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "data/character_table.h"
#include "data/network_profile.h"
#include "data/save_data.h"
#include "data/save_slots.h"
#include "game_process.h"
#include "platform/os/os.h"
#include "shell/app_state.h"
#include "shell/settings.h"

namespace fs = std::filesystem;

namespace {

constexpr int T0 = 1007;  // the title's first frame after the splash

enum LinkTarget { TARGET_PIPE, TARGET_FOLDER, TARGET_MISSING };

struct CTargetKind {
  LinkTarget kind;
  const char* name;
};
const CTargetKind kRefusedTargets[] = {
    {TARGET_PIPE, "a pipe"},
    {TARGET_FOLDER, "a folder"},
    {TARGET_MISSING, "a file missing from another folder"},
};

std::string Tap(int frame, const char* key) {
  return std::to_string(frame) + " key " + key + " down\n" + std::to_string(frame + 2) + " key " + key +
         " up\n";
}

// New Game into slot 0, whose first stage saves the slot as it starts; a screenshot on the way.
// A slot that is a file, though not a slot, is overwritten only when the player answers yes.
std::string NewGameInput(bool overwrite = false) {
  return Tap(30, "PrintScreen") + Tap(T0 + 10, "Z") + Tap(T0 + 40, "Z") +
         (overwrite ? Tap(T0 + 70, "Z") : "");
}
constexpr int kNewGameFrames = T0 + 260;

// The title's Multiplayer on a slot that has unlocked it, the first visit's greeting, a name,
// the first card as the avatar: the visit saves the new profile.
std::string FirstVisitInput() {
  const int f = T0 + 25;
  return Tap(T0 + 10, "Down") + Tap(T0 + 15, "Z") + Tap(T0 + 20, "Z") + Tap(f + 100, "Z") +
         Tap(f + 125, "Z") + std::to_string(f + 135) + " text Ada\n" + Tap(f + 140, "Return") +
         Tap(f + 155, "Z") + Tap(f + 185, "Z");
}
constexpr int kFirstVisitFrames = T0 + 330;

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

class LinkedFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = MakeTempFolder();
    ASSERT_FALSE(dir_.empty());
    BuildCharacterTable();
  }
  void TearDown() override { fs::remove_all(dir_); }

  // A data home of its own for each run, and a folder beside it for what the links name.
  void Fresh() {
    fs::remove_all(dir_ + "/home");
    fs::remove_all(Elsewhere());
    fs::create_directories(Saved("screen"));
    fs::create_directories(Elsewhere());
  }
  std::string SaveFolder() const { return dir_ + "/home/Quillmoor/Vellamor!"; }
  std::string Saved(const std::string& name) const { return SaveFolder() + "/" + name; }
  std::string Elsewhere(const std::string& name = "") const {
    return dir_ + "/synced" + (name.empty() ? "" : "/" + name);
  }

  // The save file `name` as a link to `target`, made as the kind says.
  void LinkTo(const std::string& name, const std::string& target, LinkTarget kind) const {
    if (kind == TARGET_PIPE) {
      ASSERT_EQ(mkfifo(target.c_str(), 0600), 0);
    } else if (kind == TARGET_FOLDER) {
      ASSERT_TRUE(fs::create_directory(target));
    }
    fs::create_symlink(target, Saved(name));
  }
  // The link is still there and still names what it named, which is as it was made.
  void ExpectLeftAlone(const std::string& name, const std::string& target, LinkTarget kind) const {
    SCOPED_TRACE(name);
    ASSERT_TRUE(fs::is_symlink(Saved(name))) << "the link was replaced";
    EXPECT_EQ(fs::read_symlink(Saved(name)).string(), target);
    const fs::file_type type = fs::symlink_status(target).type();
    if (kind == TARGET_PIPE) {
      EXPECT_EQ(type, fs::file_type::fifo);
    } else if (kind == TARGET_FOLDER) {
      EXPECT_EQ(type, fs::file_type::directory);
      EXPECT_TRUE(fs::is_empty(target));
    } else {
      EXPECT_EQ(type, fs::file_type::not_found);
    }
  }

  // A slot 0 of three common characters: the title's Multiplayer is open on it.
  void WriteMultiplayerSlot() const {
    std::wcsncpy(g_AppState.saveFolder, Utf8ToWide(SaveFolder()).c_str(), SAVE_FOLDER_CHARS - 1);
    NewGameData(1);
    for (const wchar_t* id : {L"CHR_ZUBBI", L"CHR_FENNORY", L"CHR_UDRIK"})
      ASSERT_TRUE(AddCard(id, false, 1, 0));
    ASSERT_TRUE(SaveSlot(0));
  }

  // Autoplay on the data home; its standard output and error together.
  CRunResult Run(int frames, const std::string& input) const {
    std::ofstream(dir_ + "/input.txt") << input;
    return RunProgram("/bin/sh", {"-c", "exec timeout 120 '" + AutoplayPath() + "' --data-home '" + dir_ +
                                            "/home' --frames " + std::to_string(frames) + " --input '" +
                                            dir_ + "/input.txt' 2>&1"});
  }

  std::string dir_;
};

TEST_F(LinkedFiles, SettingsASlotAndAScreenshotLinkedToWhatIsNoFileAreLeftAsTheyAre) {
  const char* names[] = {"game.cfg", "slot00.sav", "screen/screen000.bmp"};
  for (const CTargetKind& target : kRefusedTargets) {
    SCOPED_TRACE(target.name);
    Fresh();
    for (const char* name : names) LinkTo(name, Elsewhere(fs::path(name).filename().string()), target.kind);
    const CRunResult run = Run(kNewGameFrames, NewGameInput());
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("scene=3 exit=0"), std::string::npos) << "the story plays on\n" << run.output;
    for (const char* name : names) {
      ExpectLeftAlone(name, Elsewhere(fs::path(name).filename().string()), target.kind);
      // Said once for each file, though the game tried each one.
      EXPECT_EQ(Count(run.output, std::string(name) + ": refused"), 1u) << name << "\n" << run.output;
    }
    EXPECT_NE(run.output.find("SaveSlot: slot 0 was not saved"), std::string::npos) << run.output;
  }
}

TEST_F(LinkedFiles, AProfileAndAnIdentityLinkedToWhatIsNoFileAreLeftAsTheyAre) {
  for (const CTargetKind& target : kRefusedTargets) {
    SCOPED_TRACE(target.name);
    Fresh();
    WriteMultiplayerSlot();
    LinkTo("network.sav", Elsewhere("network.sav"), target.kind);
    LinkTo("online_identity.txt", Elsewhere("online_identity.txt"), target.kind);
    const CRunResult run = Run(kFirstVisitFrames, FirstVisitInput());
    EXPECT_EQ(run.status, 0) << run.output;
    ExpectLeftAlone("network.sav", Elsewhere("network.sav"), target.kind);
    ExpectLeftAlone("online_identity.txt", Elsewhere("online_identity.txt"), target.kind);
    EXPECT_EQ(Count(run.output, "network.sav: refused"), 1u) << run.output;
    EXPECT_NE(run.output.find("SaveNetworkProfile: network.sav was not saved"), std::string::npos)
        << run.output;
  }
}

// Links to regular files in another folder, and a link to a file still to be made in the save
// folder itself: every file is written where its link points, and the links stay.
TEST_F(LinkedFiles, LinksToFilesAreWrittenThrough) {
  Fresh();
  for (const char* name : {"game.cfg", "slot00.sav"}) {
    std::ofstream(Elsewhere(name)) << "old";
    fs::create_symlink(Elsewhere(name), Saved(name));
  }
  fs::create_symlink("first.bmp", Saved("screen/screen000.bmp"));  // dangling, in its own folder
  CRunResult run = Run(kNewGameFrames, NewGameInput(true));
  ASSERT_EQ(run.status, 0) << run.output;
  for (const char* name : {"game.cfg", "slot00.sav", "screen/screen000.bmp"})
    EXPECT_TRUE(fs::is_symlink(Saved(name))) << name;
  EXPECT_EQ(fs::file_size(Elsewhere("game.cfg")), GAME_CONFIG_FILE_SIZE);
  EXPECT_EQ(fs::file_size(Elsewhere("slot00.sav")), SAVE_SLOT_FILE_SIZE);
  EXPECT_TRUE(fs::is_regular_file(Saved("screen/first.bmp")));
  EXPECT_EQ(run.output.find(": refused,"), std::string::npos) << run.output;
  // Written through again on the next start, the temporary file beside the target.
  fs::resize_file(Elsewhere("game.cfg"), 3);
  ASSERT_EQ(Run(10, "").status, 0);
  EXPECT_TRUE(fs::is_symlink(Saved("game.cfg")));
  EXPECT_EQ(fs::file_size(Elsewhere("game.cfg")), GAME_CONFIG_FILE_SIZE);

  // The profile through its link; the identity is read through its own and kept as it is.
  Fresh();
  WriteMultiplayerSlot();
  std::ofstream(Elsewhere("network.sav")) << "old";
  fs::create_symlink(Elsewhere("network.sav"), Saved("network.sav"));
  const std::string identity =
      "user_id=41001\nsecret=" + std::string(64, 'a') + "\npersona_name=Ada\nservice=127.0.0.1:1\nfriends=\n";
  std::ofstream(Elsewhere("online_identity.txt")) << identity;
  chmod(Elsewhere("online_identity.txt").c_str(), 0600);
  fs::create_symlink(Elsewhere("online_identity.txt"), Saved("online_identity.txt"));
  run = Run(kFirstVisitFrames, FirstVisitInput());
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_TRUE(fs::is_symlink(Saved("network.sav")));
  EXPECT_TRUE(fs::is_symlink(Saved("online_identity.txt")));
  const std::string profile = ReadAll(Elsewhere("network.sav"));
  ASSERT_EQ(profile.size(), NETWORK_PROFILE_FILE_SIZE) << run.output;
  CNetworkProfile read{};
  ApplyNetworkProfileBytes(reinterpret_cast<const uint8_t*>(profile.data()), profile.size(), read);
  EXPECT_EQ(read.exists, 1) << "the first visit's profile";
  EXPECT_EQ(ReadAll(Elsewhere("online_identity.txt")), identity);
}

}  // namespace
