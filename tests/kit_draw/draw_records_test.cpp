// The draw records a check of what covers what reads: only the watched target's draws, in call
// order, each with its reach, its kind and name, and the alpha it lays at each pixel.
#include <gtest/gtest.h>

#include "kit_test_support.h"

namespace {

class DrawRecords : public kittest::KitFixture {};

TEST_F(DrawRecords, KeepTheWatchedTargetsDrawsWithTheirKindsAndTheAlphaTheyLay) {
  const int target = MakeScreenImage(64, 64, 0);
  const int other = MakeScreenImage(64, 64, 0);
  // A picture clear but for an opaque square in its middle, tagged as a badge.
  const int badge = MakeScreenImage(16, 16, 1);
  SelectDrawTarget(badge);
  ClearDrawTarget();
  DrawRectangle(4, 4, 12, 12, 0xFF0000, 1);
  KitTagImage(badge, KIT_TAG_BADGE, L"icon");

  KitRecordDrawsInto(target);
  SelectDrawTarget(other);
  DrawRectangle(0, 0, 8, 8, 0xFFFFFF, 1);  // another target: not recorded
  SelectDrawTarget(target);
  KitBeginArea(KIT_TAG_WINDOW, 2, 2, 40, 30, 200, L"window");
  SetBlendState(1, 128);
  DrawRectangle(10, 10, 30, 20, 0x000000, 1);
  SetBlendState(0, 255);
  KitEndArea();
  DrawImageStretched(20, 20, 52, 52, badge, 1);  // twice its size
  std::vector<KitDrawRecord> records = KitTakeDrawRecords();
  ASSERT_EQ(records.size(), 3u);

  EXPECT_TRUE(records[0].note);
  EXPECT_EQ(records[0].tag, KIT_TAG_WINDOW);
  EXPECT_EQ(records[0].alpha, 200);
  EXPECT_EQ((std::vector<int>{records[0].x1, records[0].y1, records[0].x2, records[0].y2}),
            (std::vector<int>{2, 2, 40, 30}));

  EXPECT_TRUE(records[1].fill);
  EXPECT_EQ(records[1].area, 0);
  EXPECT_EQ(records[1].tag, KIT_TAG_WINDOW) << "a draw of the area carries its kind";
  EXPECT_LT(records[1].alpha, 192) << "a translucent box hides nothing for certain";

  const KitDrawRecord& icon = records[2];
  EXPECT_EQ(icon.tag, KIT_TAG_BADGE);
  EXPECT_EQ(icon.name, L"icon");
  EXPECT_EQ(icon.area, -1);
  EXPECT_LE(icon.x1, 20);
  EXPECT_GE(icon.x2, 52);
  double u = 0, v = 0;
  EXPECT_EQ(KitDrawRecordAlphaAt(icon, 36, 36, &u, &v), 255) << "the square, scaled";
  EXPECT_NEAR(u, 8.25, 1e-9);
  EXPECT_NEAR(v, 8.25, 1e-9);
  EXPECT_EQ(KitDrawRecordAlphaAt(icon, 22, 22), 0) << "the clear corner";
  EXPECT_EQ(KitDrawRecordAlphaAt(icon, 60, 60), 0) << "beyond the picture";

  EXPECT_TRUE(KitTakeDrawRecords().empty()) << "taken";
  KitRecordDrawsInto(-1);
  DrawRectangle(0, 0, 8, 8, 0xFFFFFF, 1);
  EXPECT_TRUE(KitTakeDrawRecords().empty()) << "recording off";
}

}  // namespace
