// The tour's story windows: prepared slots open the card windows (Change Members and its card
// list, View Cards with a card's page, its skills and a skill's description), the Character
// Mixer's mixing, the hub's card shop (buying with its reveal, selling) and the ending credits,
// with vellamor-autoplay's covered-words check on every frame, at two window sizes. A test fails
// on every finding that tour_check.h does not allow; captures in build/captures/tour/.
#include <initializer_list>
#include <regex>

#include "data/network_profile.h"
#include "story_e2e/story_e2e_fixture.h"
#include "tour_check.h"

namespace {

using namespace story_e2e;

constexpr int kLoad = 1020, kMenu = 1110;  // Load Game on slot 1; the map takes keys from kMenu

class StoryWindowsTour : public StoryE2e, public ::testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    StoryE2e::SetUp();
    BuildCharacterTable();
    captures_ = fs::path(VELLAMOR_GAME_DIR).parent_path() / "captures" / "tour" /
                std::regex_replace(::testing::UnitTest::GetInstance()->current_test_info()->name(),
                                   std::regex("[^A-Za-z0-9]+"), "_");
    fs::remove_all(captures_);
    fs::create_directories(captures_);
  }
  // The story e2e's prepared slot, and the window's size in the settings.
  void PrepareSlot(int32_t stage, int32_t stars,
                   std::initializer_list<std::pair<const wchar_t*, bool>> cards) {
    StoryE2e::PrepareSlot(stage, stars, cards);
    WriteWindowSize();
  }
  void WriteWindowSize() {
    if (GetParam() == 640) return;
    RunGame("first", 2, "", "");
    const fs::path cfg = SlotPath().parent_path() / "game.cfg";
    std::fstream file(cfg, std::ios::binary | std::ios::in | std::ios::out);
    ASSERT_TRUE(file.good()) << output_;
    const auto put = [&](std::streamoff at, int32_t v) {
      file.seekp(at);
      for (int i = 0; i < 4; ++i) file.put(static_cast<char>(v >> (8 * i) & 255));
    };
    put(260, GetParam());  // the window's width and height
    put(264, GetParam() * 3 / 4);
  }
  // The story e2e's own test scripts of a folder of its data.
  void AddStoryE2eScripts(const std::string& variant) const {
    const fs::path from = fs::path(VELLAMOR_TEST_DATA_DIR).parent_path().parent_path() / "story_e2e" /
                          "data" / variant / "script";
    for (const auto& e : fs::recursive_directory_iterator(from))
      if (e.is_regular_file()) WriteScript(fs::relative(e.path(), from), ReadBytes(e.path()));
  }
  void Tour_(const std::string& run, int frames, const std::string& input, int scene = 3) {
    const fs::path shots = captures_ / run;
    fs::create_directories(shots);
    ASSERT_EQ(RunGame(run, frames, input, " --check-covered --capture-dir " + Quote(shots.string())), scene)
        << output_;
    std::smatch m;
    ASSERT_TRUE(std::regex_search(output_, m, std::regex("covered-check frames=(\\d+)"))) << output_;
    std::printf("tour %s at %d: %s frames checked\n", run.c_str(), GetParam(), m[1].str().c_str());
    std::ofstream(shots / "findings.txt") << output_;
    for (const std::string& line : tour::NotAllowed(output_))
      ADD_FAILURE() << run << " at " << GetParam() << " wide: " << line;
  }

  fs::path captures_;
};

// Cards: Change Members, a slot, its card list, a card taken; View Cards: the list, a page
// down, a card's page, a skill's description, the item page.
TEST_P(StoryWindowsTour, TheCardWindows) {
  AddStoryE2eScripts("map");
  PrepareSlot(2, 0, {});
  for (int i = 0; i < 30; ++i)
    ASSERT_TRUE(AddCard(GetCharacterRow(i).id.c_str(), false, 1 + (i * 7) % 30, i * 40));
  g_SaveData.partyKeys[0] = g_SaveData.cards[0].key;
  WriteSlot();
  Keys keys;
  keys.At(kLoad, "Z").At(kLoad + 10, "Z");
  keys.At(kMenu, "Down").At(1120, "Z").At(1130, "Z");
  keys.At(1160, "Down").At(1170, "Z");
  int f = keys.Repeat(1190, "Down", 8);
  keys.At(f, "Z");
  keys.At(f + 30, "X");
  keys.At(f + 40, "Down").At(f + 50, "Z");
  keys.At(f + 80, "PageDown");
  keys.At(f + 100, "Home");
  f = keys.Repeat(f + 110, "Down", 8);
  keys.At(f, "Z");
  keys.At(f + 20, "Z");
  f = keys.Repeat(f + 30, "Down", 4);
  keys.At(f + 10, "X").At(f + 20, "X").At(f + 30, "X").At(f + 40, "X");
  Tour_("cards", f + 150, keys.Text());
}

// The Character Mixer: a recipe's pair mixed, its reveal, and a pair with no recipe refused.
TEST_P(StoryWindowsTour, TheCharacterMixer) {
  PrepareSlot(17, 0, {{L"CHR_ZUBBI", true}});
  for (const auto& [id, item, level] :
       std::initializer_list<std::tuple<const wchar_t*, bool, int>>{{L"CHR_ZUBBI", false, 12},
                                                                    {L"ITM_PUDDING", true, 1},
                                                                    {L"CHR_WIBBO", false, 3},
                                                                    {L"CHR_FENNORY", false, 4}})
    ASSERT_TRUE(AddCard(id, item, level, 100));
  WriteSlot();
  Keys keys;
  keys.At(kLoad, "Z").At(kLoad + 10, "Z");
  keys.At(kMenu, "Z").At(1120, "Down").At(1130, "Z");
  keys.At(1150, "Down").At(1160, "Z").At(1180, "Down").At(1190, "Z").At(1210, "Z").At(1480, "Z");
  keys.At(1500, "Down").At(1510, "Z").At(1520, "Down").At(1530, "Z").At(1540, "Z");
  keys.At(1780, "Z").At(1790, "X");
  Tour_("mixing", 1900, keys.Text());
}

// The hub's card shop: Buy card and its reveal, Sell card and its list, the question, Leave.
TEST_P(StoryWindowsTour, TheCardShop) {
  PrepareSlot(17, 1000, {{L"CHR_ZUBBI", true}, {L"CHR_FENNORY", false}});
  Keys keys;
  keys.At(kLoad, "Z").At(kLoad + 10, "Z");
  keys.At(1110, "Z").At(1130, "Z").At(1160, "Z").At(1240, "Z").At(1260, "Down").At(1270, "Z");
  keys.At(1280, "Down").At(1290, "Z").At(1300, "Z").At(1320, "X").At(1340, "X").At(1350, "Z");
  Tour_("shop", 1460, keys.Text());
}

// The ending credits from the last hub place (its battles taken out of the tree) to the hub
// after the ending.
TEST_P(StoryWindowsTour, TheEndingCredits) {
  PrepareSlot(17, 0, {{L"CHR_ZUBBI", true}});
  for (const char* battle : {"06：世界の間.txt", "06：世界の間２.txt"})
    ASSERT_TRUE(fs::remove(dir_ / "game" / "script" / fs::u8path("バトル") / fs::u8path(battle))) << battle;
  Keys keys;
  keys.At(kLoad, "Z").At(kLoad + 10, "Z").At(1110, "Z").At(1125, "Up").At(1140, "Z");
  Tour_("credits", 1140 + 205 + 6100, keys.Text());
}

// Multiplayer from the title: the first visit (the greeting, the name entry, the avatar choice)
// to the menu; then, with the profile saved, each line of the menu opened and left: Create game
// with its form, the lobby list, Change name with its entry, and the exit question.
TEST_P(StoryWindowsTour, TheMultiplayerScreens) {
  PrepareSlot(6, 350, {{L"CHR_ZUBBI", true}, {L"CHR_WIBBO", true}, {L"CHR_FENNORY", true}});
  Keys first;
  first.At(1017, "Down").At(1029, "Z").At(1041, "Z");
  for (int f = 1100; f < 2600; f += 40) first.At(f, f % 200 == 0 ? "Down" : "Z");
  Tour_("first_visit", 2700, first.Text(), 5);

  CNetworkProfile profile{};
  profile.exists = 1;
  std::wcscpy(profile.playerName, L"Mira");
  std::wcscpy(profile.lobbyName, L"Mira");
  std::wcscpy(profile.avatarCardId, L"CHR_WIBBO");
  std::vector<uint8_t> bytes(NETWORK_PROFILE_FILE_SIZE);
  SerializeNetworkProfile(profile, bytes.data());
  std::ofstream(SlotPath().parent_path() / "network.sav", std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  Keys menu;
  menu.At(1017, "Down").At(1029, "Z").At(1041, "Z");
  int f = 1110;
  for (int line = 0; line < 4; ++line) {
    for (int d = 0; d < line; ++d) menu.At(f + 10 * d, "Down");
    f += 10 * line + 10;
    menu.At(f, "Z");
    f = menu.Repeat(f + 60, "Down", 4);  // about the window it opened
    menu.At(f + 20, "X").At(f + 50, "X");
    f += 120;
    for (int u = 0; u < 6; ++u) menu.At(f + 10 * u, "Up");  // back to the menu's first line
    f += 80;
  }
  Tour_("menu", f + 100, menu.Text(), 5);
}

INSTANTIATE_TEST_SUITE_P(WindowSizes, StoryWindowsTour, ::testing::Values(640, 960),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return std::to_string(info.param) + "wide";
                         });

}  // namespace
