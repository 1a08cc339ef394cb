// Every script of the group on the common timeline: quiet until the act pose at 32, its effects
// between 48 and 112, the outcome of its class at 128 and nothing else there, busy through 192.
#include <cwchar>
#include <filesystem>

#include "battle/battle_sides.h"
#include "battle/popups.h"
#include "data/skill_table.h"
#include "platform/os/os.h"
#include "zbi_fixture.h"

namespace {

namespace fs = std::filesystem;

// D damage, H heal, A the kind's applier.
struct Member {
  const wchar_t* id;
  char outcome;
};
// The rows hold 48 D, 1 H and 11 A. Each runs from both sides, which gives the 96, 2 and 22
// checked at the end of the timeline test, so a new row must raise those totals too.
const Member kMembers[] = {
    {L"SKL_ZBI_AOAKACRASH", 'D'},    {L"SKL_ZBI_AOAKAROLL", 'D'},     {L"SKL_ZBI_AOAKARUSH", 'D'},
    {L"SKL_ZBI_BATOU", 'A'},         {L"SKL_ZBI_CAGE", 'A'},          {L"SKL_ZBI_CANDY", 'D'},
    {L"SKL_ZBI_CANDY_HY", 'D'},      {L"SKL_ZBI_CASTOFF", 'D'},       {L"SKL_ZBI_CD", 'D'},
    {L"SKL_ZBI_CDBOX", 'D'},         {L"SKL_ZBI_COOK", 'D'},          {L"SKL_ZBI_DARTS", 'D'},
    {L"SKL_ZBI_DISH", 'D'},          {L"SKL_ZBI_GREMBAMACHINE", 'D'}, {L"SKL_ZBI_HIYOKOBIG", 'D'},
    {L"SKL_ZBI_HIYOKORUSH", 'D'},    {L"SKL_ZBI_ICECREAM", 'A'},      {L"SKL_ZBI_INJECTION", 'A'},
    {L"SKL_ZBI_IZIWARU", 'A'},       {L"SKL_ZBI_KAERUSAN", 'D'},      {L"SKL_ZBI_KNUCKLE", 'D'},
    {L"SKL_ZBI_LAUNCHER", 'D'},      {L"SKL_ZBI_LAUNCHERBALL", 'D'},  {L"SKL_ZBI_LION", 'D'},
    {L"SKL_ZBI_MASTERBEAM", 'D'},    {L"SKL_ZBI_MASTERBULLET", 'D'},  {L"SKL_ZBI_MASTEREYES", 'A'},
    {L"SKL_ZBI_MERRYXMAS", 'D'},     {L"SKL_ZBI_PANDASAN", 'D'},      {L"SKL_ZBI_PARTY", 'H'},
    {L"SKL_ZBI_PINDRAHYPER", 'A'},   {L"SKL_ZBI_PINDRAROBO", 'D'},    {L"SKL_ZBI_PLASMA", 'D'},
    {L"SKL_ZBI_PLASMAKNIFE", 'D'},   {L"SKL_ZBI_PRESENT", 'D'},       {L"SKL_ZBI_RABBIT", 'D'},
    {L"SKL_ZBI_ROCK", 'D'},          {L"SKL_ZBI_ROSEPETAL", 'D'},     {L"SKL_ZBI_ROSETHORN", 'D'},
    {L"SKL_ZBI_SCALPEL", 'D'},       {L"SKL_ZBI_SCALPEL_HY", 'D'},    {L"SKL_ZBI_SNOWRABBIT", 'D'},
    {L"SKL_ZBI_TBEBALL", 'D'},       {L"SKL_ZBI_TBEIMPACT", 'D'},     {L"SKL_ZBI_TBEKNIFE", 'D'},
    {L"SKL_ZBI_USAROOM", 'A'},       {L"SKL_ZBI_USHIKAERU", 'D'},     {L"SKL_ZBI_USHISAN", 'D'},
    {L"SKL_ZBI_VEGETABLECHOP", 'D'}, {L"SKL_ZBI_WARUDAKUMI", 'A'},    {L"SKL_ZBI_WHITEXMAS", 'D'},
    {L"SKL_ZBI_ZUBBICATAPULT", 'D'}, {L"SKL_ZBI_ZUBBIFIRE", 'D'},     {L"SKL_ZBI_ZUBBIFRONT", 'D'},
    {L"SKL_ZBI_ZUBBIGLOVE", 'A'},    {L"SKL_ZBI_ZUBBIGSHOT_N", 'D'},  {L"SKL_ZBI_ZUBBIGSHOT_W", 'D'},
    {L"SKL_ZBI_ZUBBIORBIT", 'A'},    {L"SKL_ZBI_ZUBBISUPPIN", 'D'},   {L"SKL_ZBI_ZUBBISWORD", 'D'},
};

// Drops a leading dot and backslash and turns the other backslashes into slashes, which leaves a
// path relative to the working directory. Going byte by byte keeps Japanese names whole, as UTF-8
// uses no ASCII byte inside a longer character.
std::string GameFile(const std::wstring& path) {
  std::string p = WideToUtf8(path);
  if (p.rfind(".\\", 0) == 0) p.erase(0, 2);
  for (char& c : p)
    if (c == '\\') c = '/';
  return p;
}

class ZbiTimeline : public ZbiScriptTest {};

TEST_F(ZbiTimeline, EveryMemberKeepsTheCommonTimelineOnBothSides) {
  int kinds[3] = {};
  for (const Member& m : kMembers) {
    for (int side = 0; side < 2; ++side) {
      SCOPED_TRACE(WideToUtf8(m.id) + " by side " + std::to_string(side));
      StartBattle();
      const int foe = 1 - side;
      const int kind = GetSkillKind(m.id);
      const int result = m.outcome == 'D' ? ACTION_RESULT_HIT : ACTION_RESULT_SUCCESS;
      CActionContext action = Action(side, m.id, result);
      CBattleCard* own = GetActiveCard(side);
      CBattleCard* other = GetActiveCard(foe);
      // Lowering the own card's hp gives a heal room to show as a gain. The baselines are read
      // after this, or the checks before 128 would see a loss of 20.
      own->hp -= 20;
      const int ownHp = own->hp, foeHp = other->hp;

      // Nothing at all before the act pose.
      ASSERT_EQ(Run(&action, 1, 31), 0);
      EXPECT_TRUE(s_Calls.empty());
      EXPECT_EQ(g_Battle.motions[side].kind, CARD_MOTION_NONE);
      // Run gives 0 while the script stays busy. The ranges follow on without gap or overlap, so
      // the script meets each frame once and the state can be checked in between.
      ASSERT_EQ(Run(&action, 32, 32), 0);
      EXPECT_EQ(g_Battle.motions[side].kind, CARD_MOTION_ACT);

      // The presentation, and nothing of the outcome yet.
      ASSERT_EQ(Run(&action, 33, 127), 0);
      EXPECT_FALSE(s_Calls.empty());
      for (const CEffectCall& c : s_Calls) {
        EXPECT_GE(c.frame, 48);
        EXPECT_LE(c.frame, 112);
        if (c.kind == CEffectCall::SOUND) {
          EXPECT_TRUE(fs::exists(GameFile(c.text))) << GameFile(c.text);
        }
        if (c.kind == CEffectCall::OBJECT) {
          EXPECT_TRUE(c.text.rfind(L"zubbi\\", 0) == 0);
          // For an object, id is its number of frames, and each needs its own picture: the one
          // frame of penguinR is looked up as penguinR00.bmp in the zubbi folder.
          for (int f = 0; f < c.id; ++f) {
            // Twelve characters hold the longest int, eleven with its sign, and the closing zero.
            char n[12];
            std::snprintf(n, sizeof n, "%02d", f);
            const std::string file = "texture/オブジェクト/" + GameFile(c.text) + n + ".bmp";
            EXPECT_TRUE(fs::exists(file)) << file;
          }
        }
      }
      EXPECT_EQ(own->hp, ownHp);
      EXPECT_EQ(other->hp, foeHp);
      EXPECT_TRUE(g_BattlePopups.empty());

      // The outcome of its class at 128.
      ASSERT_EQ(Run(&action, 128, 128), 0);
      if (m.outcome == 'D') {
        ++kinds[0];
        // The range check holds only while the damage kinds stand next to each other in numeric
        // order.
        EXPECT_TRUE(kind >= SKILL_KIND_SINGLE_HIT && kind <= SKILL_KIND_CLOSE_COMBAT);
        // 7 is the default amount of Action, landing as one hit.
        EXPECT_EQ(other->hp, foeHp - 7);
        EXPECT_EQ(own->hp, ownHp);
      } else if (m.outcome == 'H') {
        ++kinds[1];
        EXPECT_EQ(kind, SKILL_KIND_RECOVER);
        EXPECT_GT(own->hp, ownHp);
        EXPECT_EQ(other->hp, foeHp);
      } else {
        ++kinds[2];
        EXPECT_TRUE(kind >= SKILL_KIND_BOOST && kind <= SKILL_KIND_DISRUPT);
        // Boost and support report on the side that acts; the other kinds in the range report on
        // the foe's side.
        const int popupSide = kind == SKILL_KIND_BOOST || kind == SKILL_KIND_SUPPORT ? side : foe;
        ASSERT_EQ(g_BattlePopups.size(), 1u);
        EXPECT_EQ(g_BattlePopups[0].kind, POPUP_SUCCESS);
        EXPECT_EQ(g_BattlePopups[0].side, popupSide);
        EXPECT_EQ(own->hp, ownHp);
        EXPECT_EQ(other->hp, foeHp);
      }

      // Busy through 192, done at 193; nothing more happens after the outcome.
      const size_t callsAfterOutcome = s_Calls.size();
      const size_t popupsAfterOutcome = g_BattlePopups.size();
      EXPECT_EQ(Run(&action, 129, 192), 0);
      // Run returns the frame of the first false, hence 193 here; a script still busy would give
      // 0.
      EXPECT_EQ(Run(&action, 193, 193), 193);
      EXPECT_EQ(s_Calls.size(), callsAfterOutcome);
      EXPECT_EQ(g_BattlePopups.size(), popupsAfterOutcome);
    }
  }
  EXPECT_EQ(kinds[0], 96);
  EXPECT_EQ(kinds[1], 2);
  EXPECT_EQ(kinds[2], 22);
}

// The same member on the two sides shows the same picture: the same calls in the same order,
// each on the acting side's or the foe's side as the side that acts.
TEST_F(ZbiTimeline, AMemberShowsTheSameEffectsFromEitherSide) {
  for (const Member& m : kMembers) {
    SCOPED_TRACE(WideToUtf8(m.id));
    std::vector<CEffectCall> bySide[2];
    for (int side = 0; side < 2; ++side) {
      StartBattle();
      CActionContext action =
          Action(side, m.id, m.outcome == 'D' ? ACTION_RESULT_MISS : ACTION_RESULT_FAILURE);
      Run(&action, 1, 112);
      // Copied because both passes record into the same static list.
      bySide[side] = s_Calls;
    }
    ASSERT_EQ(bySide[0].size(), bySide[1].size());
    for (size_t i = 0; i < bySide[0].size(); ++i) {
      const CEffectCall &a = bySide[0][i], &b = bySide[1][i];
      EXPECT_EQ(a.frame, b.frame);
      EXPECT_EQ(a.kind, b.kind);
      EXPECT_EQ(a.text, b.text);
      EXPECT_EQ(a.id, b.id);
      // Offsets count x toward the other side, so equal numbers make mirrored pictures: x 32 is
      // drawn at 142 on side 0 and at 498 on side 1. Angles are not compared, because some
      // scripts, such as the rose thorn's, turn them by side.
      EXPECT_EQ(a.x, b.x);
      EXPECT_EQ(a.y, b.y);
      if (a.kind != CEffectCall::SOUND) {
        // The acting side changes between the passes, so a call on the foe is on side 1 in the
        // first and on side 0 in the second.
        EXPECT_EQ(a.side, 1 - b.side);
      }
    }
  }
}

}  // namespace
