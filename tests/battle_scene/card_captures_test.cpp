// A local battle through vellamor-autoplay, read back from its captures: wherever a card rests
// at the wide or the centre pose, its name plate and rarity badge, cut from the capture, read
// the right way round, on both sides, before the first blow and after each side's hurt. The
// captures are kept in build/captures/battle/cards/ to be looked at.
#include <cstdio>
#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "battle/battle_camera.h"
#include "battle/battle_field.h"
#include "drawing_fixture.h"
#include "e2e/battle_input.h"
#include "support/autoplay_pipe.h"

namespace fs = std::filesystem;

namespace {

using scene_test::CBox;
using scene_test::CPixels;
using scene_test::PictureDistance;
using scene_test::ReadPixels;

class CardCaptures : public scene_test::DrawingFixture {
 protected:
  // Where the side's resting card lies on the screen at the pose, drawn here by the battle's
  // own drawing.
  CBox RestingBox(int side, const wchar_t* id, const CameraPose& pose) {
    SetSide(side, {{id, 20}});
    SetSide(1 - side, {});
    g_Battle.motions[side] = CCardMotion{};
    const int canvas = MakeScreenImage(640, 480, 0);
    const CBox box = scene_test::DrawRestingCards(canvas, pose, {side});
    FreeGraphic(canvas);
    return box;
  }

  // A capture's pixels, read through the kit from its folder.
  static CPixels ReadCapture(const fs::path& file) {
    const std::wstring game = OsGetProgramFolder();
    OsSetProgramFolder(Utf8ToWide(file.parent_path().string()));
    const int image = LoadImageFile((L".\\" + Utf8ToWide(file.filename().string())).c_str());
    OsSetProgramFolder(game);
    const CPixels pixels = ReadPixels(image);
    FreeGraphic(image);
    return pixels;
  }
};

TEST_F(CardCaptures, BothSidesNamesReadTheRightWayRoundInPlayAndAfterAHurt) {
  const fs::path folder = fs::path(VELLAMOR_GAME_DIR).parent_path() / "captures" / "battle" / "cards";
  fs::remove_all(folder);
  fs::create_directories(folder);
  const fs::path home = folder / "home";
  const fs::path input = folder / "input.txt";
  {
    FILE* f = std::fopen(input.c_str(), "w");
    ASSERT_NE(f, nullptr);
    const std::string text = SteadyAttackingInput(60, 1600);
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
  }
  const wchar_t* const ids[2] = {L"CHR_FENNORY", L"CHR_ZUBBI"};
  std::string out;
  ASSERT_EQ(test_support::RunAutoplay("--data-home '" + home.string() +
                                          "' --local-battle 'CHR_FENNORY:20 vs CHR_ZUBBI:20' --frames 1600 " +
                                          "--input '" + input.string() +
                                          "' --report-effects --capture-every 10 --capture-dir '" +
                                          folder.string() + "'",
                                      &out),
            0)
      << out;
  fs::remove_all(home);
  fs::remove(input);

  // Each side's first blow lands 128 updates into the other side's action, and its hurt motion
  // and the damage popup over its card last 64 more.
  int hurtOver[2] = {1 << 30, 1 << 30};
  const std::regex action("action frame=(\\d+) side=(\\d) skill=(\\S+)");
  for (std::sregex_iterator it(out.begin(), out.end(), action), end; it != end; ++it) {
    const int defender = 1 - std::stoi((*it)[2]);
    hurtOver[defender] = std::min(hurtOver[defender], std::stoi((*it)[1]) + 128 + 64);
  }
  ASSERT_LT(hurtOver[0], 1500) << out;
  ASSERT_LT(hurtOver[1], 1500) << out;

  struct CPose {
    const char* name;
    const CameraPose* pose;
  } poses[] = {{"wide", &g_CameraPoseWide}, {"centre", &g_CameraPoseCentre}};
  CBox boxes[2][2];
  CPixels pictures[2];
  for (int side = 0; side < 2; ++side) {
    for (int p = 0; p < 2; ++p) {
      boxes[side][p] = RestingBox(side, ids[side], *poses[p].pose);
      ASSERT_GT(boxes[side][p].x1 - boxes[side][p].x0, 100) << poses[p].name << " pose, side " << side;
    }
    pictures[side] = ReadPixels(GetCharacterTexture(ids[side], 0));
    ASSERT_EQ(pictures[side].w, 256);
  }

  // Readings of each side's name plate and badge, before its first blow and after its hurt.
  int before[2][2] = {}, after[2][2] = {};
  std::map<int, fs::path> shots;
  for (const fs::directory_entry& shot : fs::directory_iterator(folder)) {
    int frame = 0;
    if (std::sscanf(shot.path().filename().c_str(), "frame%d.png", &frame) == 1) shots[frame] = shot.path();
  }
  ASSERT_GT(shots.size(), 100u);
  for (const auto& [frame, path] : shots) {
    const CPixels capture = ReadCapture(path);
    ASSERT_EQ(capture.w, 640) << path;
    for (int side = 0; side < 2; ++side) {
      // The card at rest, found by its figure at the pose and place it matches best: mirrored on
      // side 0, as painted on side 1, so that the two face each other. A card still moving, or
      // hidden by an effect, is not found.
      double best = 1e9;
      int bestPose = 0, bestDx = 0, bestDy = 0;
      for (int p = 0; p < 2; ++p)
        for (int dy = -2; dy <= 2; ++dy)
          for (int dx = -2; dx <= 2; ++dx) {
            const double d = PictureDistance(capture, boxes[side][p], pictures[side], scene_test::kFigure,
                                             side == 0, dx, dy);
            if (d < best) best = d, bestPose = p, bestDx = dx, bestDy = dy;
          }
      if (best > 16.0) continue;
      const std::string where = "frame " + std::to_string(frame) + ", side " + std::to_string(side) + ", " +
                                poses[bestPose].name + " pose";
      const scene_test::CRegion regions[2] = {scene_test::kNamePlate, scene_test::kBadge};
      for (int k = 0; k < 2; ++k) {
        const CBox& box = boxes[side][bestPose];
        const double straight =
            PictureDistance(capture, box, pictures[side], regions[k], false, bestDx, bestDy);
        const double backwards =
            PictureDistance(capture, box, pictures[side], regions[k], true, bestDx, bestDy);
        // Far from either way round, it is hidden (the dice's panels stand over the cards' inner
        // edges while the dice roll).
        if (std::min(straight, backwards) > 20.0) continue;
        EXPECT_LT(1.5 * straight, backwards) << regions[k].name << " reads backwards: " << where;
        if (frame < hurtOver[side] - 64) ++before[side][k];
        if (frame >= hurtOver[side]) ++after[side][k];
      }
    }
  }
  for (int side = 0; side < 2; ++side) {
    for (int k = 0; k < 2; ++k) {
      const char* what = k == 0 ? "name plate" : "rarity badge";
      EXPECT_GT(before[side][k], 0) << "side " << side << "'s " << what
                                    << " was never read before its first blow";
      EXPECT_GT(after[side][k], 0) << "side " << side << "'s " << what << " was never read after its hurt";
    }
  }
}

}  // namespace
