// Battle messages: the 872-byte wire image and the checks a received message must pass.
#include "battle/battle_packets.h"

#include <cstring>
#include <string>
#include <vector>

#include "battle/battle_setup.h"
#include "battle/side_statuses.h"
#include "battle_fixture.h"

namespace {

// Builds battle messages, turns them into raw bytes and reads those bytes at fixed offsets, then
// parses them back and compares the fields. The later fixtures judge received messages instead:
// ReceiveChecks sets up a remote side 1 in the shared g_Battle and asks whether a cursor, die
// face, lead card or command is acceptable there, while PartyWire writes party bytes by hand,
// including ones the sender's code would not produce. Parsing comes first and settles only the
// shape of a message; whether its values fit the battle is a separate question asked afterwards.
std::vector<uint8_t> Wire(const CBattlePacket& p) {
  // The buffer starts as 0xAA rather than 0, so a byte the serializer forgets to write shows up as
  // non-zero in the checks for zero padding.
  std::vector<uint8_t> bytes(BATTLE_PACKET_SIZE, 0xAA);
  SerializeBattlePacket(p, bytes.data());
  return bytes;
}

// Reads four bytes with the lowest first. The top byte is widened to unsigned before its shift,
// because a byte of 0x80 or more shifted by 24 would not fit a signed int. The bytes FE FF FF FF
// give -2.
int32_t At(const std::vector<uint8_t>& b, size_t offset) {
  return static_cast<int32_t>(b[offset] | b[offset + 1] << 8 | b[offset + 2] << 16 |
                              static_cast<uint32_t>(b[offset + 3]) << 24);
}

// Counts the non-zero bytes from an offset to the end. To examine a range that stops earlier,
// callers pass a copy of just that range and start at 0.
size_t NonZeroFrom(const std::vector<uint8_t>& b, size_t from) {
  size_t n = 0;
  for (size_t i = from; i < b.size(); ++i) n += b[i] != 0;
  return n;
}

TEST(BattlePacketWire, FieldsSitAtTheirOffsetsAndTheRestIsZero) {
  EXPECT_EQ(BATTLE_PACKET_SIZE, 872);
  struct Case {
    CBattlePacket packet;
    int type, value;
  } cases[] = {
      {MakeRandomCursorPacket(731), BP_RANDOM_CURSOR, 731},
      {MakeDieFacePacket(5), BP_DIE_FACE, 5},
      {MakeLeadCardPacket(-2), BP_LEAD_CARD, -2},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> b = Wire(c.packet);
    EXPECT_EQ(At(b, 0), c.type);
    EXPECT_EQ(At(b, 4), c.value);
    // A message with a single value uses only bytes 0 to 7, the type and the value; the other 864
    // bytes must be zero.
    EXPECT_EQ(NonZeroFrom(b, 8), 0u);
    CBattlePacket back;
    ASSERT_TRUE(ParseBattlePacket(b.data(), b.size(), &back));
    EXPECT_EQ(back.type, c.type);
    EXPECT_EQ(back.value, c.value);
  }

  std::vector<uint8_t> b = Wire(MakeCommandPacket(L"SKL_CMN_CHANGE", 2));
  EXPECT_EQ(At(b, 0), BP_COMMAND);
  const char ascii[] = "SKL_CMN_CHANGE";
  for (size_t i = 0; i < sizeof(ascii) - 1; ++i) {
    EXPECT_EQ(b[4 + 2 * i], ascii[i]);
    EXPECT_EQ(b[5 + 2 * i], 0);
  }
  // The identifier field holds 64 two-byte units, bytes 4 to 131. The 14 letters end at byte 32,
  // so the 100 bytes from there up to the target at 132 must be zero.
  EXPECT_EQ(NonZeroFrom(std::vector<uint8_t>(b.begin() + 4 + 2 * 14, b.begin() + 132), 0), 0u);
  EXPECT_EQ(At(b, 132), 2);
  EXPECT_EQ(NonZeroFrom(b, 136), 0u);
  CBattlePacket back;
  ASSERT_TRUE(ParseBattlePacket(b.data(), b.size(), &back));
  EXPECT_STREQ(back.skillId, L"SKL_CMN_CHANGE");
  EXPECT_EQ(back.target, 2);
}

TEST(BattlePacketWire, OnlyWholeMessagesWithAnEndedIdentifierAreRead) {
  std::vector<uint8_t> b = Wire(MakeDieFacePacket(3));
  CBattlePacket out;
  // The size must match exactly: one byte short and one byte long are both refused. The vector is
  // really resized, so the pointer never claims more bytes than exist.
  for (size_t size : {0u, 4u, 871u, 873u}) {
    std::vector<uint8_t> resized(b);
    resized.resize(size);
    EXPECT_FALSE(ParseBattlePacket(resized.data(), size, &out)) << size;
    EXPECT_EQ(out.type, 0);
  }
  EXPECT_FALSE(ParseBattlePacket(nullptr, 872, &out));

  std::vector<uint8_t> c = Wire(MakeCommandPacket(L"SKL_CMN_GUARD", 0));
  // Only the low byte of each unit is written. The high bytes are already 0 from the serialized
  // ASCII name and its zero padding, so each unit becomes a plain 'A'.
  for (int i = 0; i < 64; ++i) c[4 + 2 * i] = 'A';  // 64 units, no terminator
  EXPECT_FALSE(ParseBattlePacket(c.data(), c.size(), &out));
  c[4 + 2 * 63] = 0;  // 63 units and the terminator
  ASSERT_TRUE(ParseBattlePacket(c.data(), c.size(), &out));
  EXPECT_EQ(std::wcslen(out.skillId), 63u);
}

// Gives the remote side one card for which each rule can fail on its own: a skill that costs
// exactly the SP it has, one that cannot be selected, one above its level, and one that exists in
// the table but not on the card.
class ReceiveChecks : public BattleRules {
 protected:
  void SetUp() override {
    BattleRules::SetUp();
    AddSkill({.id = L"SKL_T_SHOT", .kind = SKILL_KIND_SINGLE_HIT, .power = 10, .spCost = 3});
    AddSkill({.id = L"SKL_T_AUTO", .kind = SKILL_KIND_SINGLE_HIT, .power = 10, .selectable = false});
    AddSkill({.id = L"SKL_T_LATE", .kind = SKILL_KIND_SINGLE_HIT, .power = 10});
    // CTestSkill has no learn level, so it is written straight into the table, and only after
    // AddSkill has made the entry. The cards below are level 5, which leaves this skill out of
    // reach.
    g_SkillTable[L"SKL_T_LATE"].learnLevel = 10;
    AddSkill({.id = L"SKL_ETC_FZNPOWER", .kind = SKILL_KIND_SUPPORT});
    AddSkill({.id = L"SKL_T_OTHER", .kind = SKILL_KIND_SINGLE_HIT});
    AddCharacter({.id = L"CHR_T_R",
                  .hp = 100,
                  .skills = {L"SKL_T_SHOT", L"SKL_T_AUTO", L"SKL_T_LATE", L"SKL_ETC_FZNPOWER"}});
    // The remote side 1: cards 0 (active), 1 (living), 2 (knocked out).
    PutCard(1, 0, L"CHR_T_R", 5);
    PutCard(1, 1, L"CHR_T_R", 5);
    PutCard(1, 2, L"CHR_T_R", 5, 0);
    SetActive(1, 0);
    g_Battle.sides[1].kind = SIDE_KIND_REMOTE;
    // Exactly the cost of SKL_T_SHOT, so lowering it by one is enough to make that skill
    // unaffordable.
    g_Battle.sides[1].sp = 3;
  }
};

TEST_F(ReceiveChecks, ValuesOfCursorFaceAndLeadCard) {
  struct Case {
    CBattlePacket packet;
    bool ok;
  } cases[] = {
      {MakeRandomCursorPacket(0), true},     {MakeRandomCursorPacket(999), true},
      {MakeRandomCursorPacket(1000), false}, {MakeRandomCursorPacket(-1), false},
      {MakeDieFacePacket(0), true},          {MakeDieFacePacket(5), true},
      {MakeDieFacePacket(6), false},         {MakeDieFacePacket(-1), false},
      {MakeLeadCardPacket(0), true},         {MakeLeadCardPacket(1), true},
      {MakeLeadCardPacket(2), false},        {MakeLeadCardPacket(3), false},
      {MakeLeadCardPacket(-1), false},       {MakeLeadCardPacket(6), false},
  };
  // Each packet's own type is passed as the awaited one, so only the value can cause a refusal.
  // Cursors run from 0 to 999 and faces from 0 to 5. A lead card must be a living card of side 1:
  // 0 and 1 pass, 2 is knocked out, 3 was never placed, and -1 and 6 are out of range.
  for (const Case& c : cases) {
    EXPECT_EQ(AcceptBattlePacket(c.packet, c.packet.type, 1), c.ok) << c.packet.type << " " << c.packet.value;
  }
  // A message of another type than the one waited for.
  EXPECT_FALSE(AcceptBattlePacket(MakeDieFacePacket(2), BP_RANDOM_CURSOR, 1));
  // The awaited type and the message type agree here, so the refusal must come from 99 not being a
  // known type.
  CBattlePacket strange = MakeDieFacePacket(2);
  strange.type = 99;
  EXPECT_FALSE(AcceptBattlePacket(strange, 99, 1));
}

TEST_F(ReceiveChecks, Commands) {
  struct Case {
    const char* what;
    const wchar_t* skill;
    int target;
    bool ok;
  } cases[] = {
      {"defend", L"SKL_CMN_GUARD", 77, true},
      {"evade", L"SKL_CMN_AVOID", -5, true},
      {"switch to a living bench card", L"SKL_CMN_CHANGE", 1, true},
      {"switch to the active card", L"SKL_CMN_CHANGE", 0, false},
      {"switch to a knocked-out card", L"SKL_CMN_CHANGE", 2, false},
      {"switch outside the party", L"SKL_CMN_CHANGE", 3, false},
      {"switch to a negative index", L"SKL_CMN_CHANGE", -1, false},
      {"a skill it can pay for", L"SKL_T_SHOT", 0, true},
      {"an automatic skill", L"SKL_T_AUTO", 0, false},
      {"a skill above its level", L"SKL_T_LATE", 0, false},
      {"a skill of another card", L"SKL_T_OTHER", 0, false},
      {"stun without a seal", L"SKL_CMN_STAN", 0, false},
      {"nothing chosen", L"ID_NONE", 0, false},
      {"not a skill", L"SKL_NOPE", 0, false},
      {"empty", L"", 0, false},
  };
  // The target matters only where the command uses it: defend and evade pass with 77 and -5, while
  // a switch needs a living bench card and so accepts only index 1.
  for (const Case& c : cases) {
    EXPECT_EQ(AcceptBattlePacket(MakeCommandPacket(c.skill, c.target), BP_COMMAND, 1), c.ok) << c.what;
  }
}

TEST_F(ReceiveChecks, CommandsDependOnSpUsesAndStatuses) {
  g_Battle.sides[1].sp = 2;
  EXPECT_FALSE(IsValidCommand(1, L"SKL_T_SHOT", 0));
  g_Battle.sides[1].sp = 3;
  EXPECT_TRUE(IsValidCommand(1, L"SKL_ETC_FZNPOWER", 0));
  // The same call was accepted one line earlier; the name in this list is all that changes the
  // answer.
  g_Battle.sides[1].usedOnceSkills.push_back(L"SKL_ETC_FZNPOWER");
  EXPECT_FALSE(IsValidCommand(1, L"SKL_ETC_FZNPOWER", 0));

  // A forced command is accepted though the card does not have it.
  struct Case {
    std::initializer_list<const wchar_t*> statuses;
    const wchar_t* forced;
  } cases[] = {
      {{L"SKL_ZMT_BKOEMBRASURE"}, L"SKL_ZMT_BKOFIRE"},
      {{L"SKL_FNR_BIBANG_BOOT"}, L"SKL_FNR_BIBANG"},
      {{L"SKL_ZMT_BKOEMBRASURE", L"SKL_FNR_BIBANG_BOOT"}, L"SKL_FNR_BIBANG"},
      {{L"SKL_FNR_BIBANG_BOOT", L"SKL_ZBI_CAGE"}, L"SKL_CMN_STAN"},
      {{}, nullptr},
  };
  // When several statuses force a command, one wins whatever the order they were added in: the
  // cage's stun comes before SKL_FNR_BIBANG, which comes before SKL_ZMT_BKOFIRE. The last case has
  // no status and shows that SKL_FNR_BIBANG is refused unless it is forced.
  for (const Case& c : cases) {
    g_Battle.sides[1].statuses.clear();
    for (const wchar_t* name : c.statuses) {
      CStatusEffect s;
      MakeStatusEffect(&s, name);
      AddStatusEffect(1, s, 0);
    }
    const wchar_t* forced = GetForcedCommand(1);
    if (!c.forced) {
      EXPECT_EQ(forced, nullptr);
      EXPECT_FALSE(IsValidCommand(1, L"SKL_FNR_BIBANG", 0));
      continue;
    }
    ASSERT_NE(forced, nullptr);
    EXPECT_STREQ(forced, c.forced);
    EXPECT_TRUE(IsValidCommand(1, c.forced, 0));
  }
}

// The party message: the whole party at offset 4, members past the count as zeros, and a party
// from the other machine read into one a battle set-up can take.
class PartyWire : public BattleRules {
 protected:
  void SetUp() override {
    BattleRules::SetUp();
    AddCharacter({.id = L"CHR_T_A"});
    AddCharacter({.id = L"CHR_T_B"});
  }
  // Identifiers start at byte 56, after the type, the count and 48 spare bytes, and take 128 bytes
  // per member, so member 1 starts at 184. No terminator is written: the zeroed buffer supplies
  // it, except for a 64-letter identifier, which fills its slot completely.
  static void PutId(std::vector<uint8_t>& b, int member, const std::wstring& id) {
    for (size_t i = 0; i < id.size(); ++i) {
      b[4 + 52 + member * 128 + 2 * i] = static_cast<uint8_t>(id[i]);
      b[4 + 52 + member * 128 + 2 * i + 1] = 0;
    }
  }
  // Writes the lowest byte first, the reverse of At; -40 becomes D8 FF FF FF.
  static void PutInt(std::vector<uint8_t>& b, size_t at, int32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
  }
};

TEST_F(PartyWire, FieldsSitAtTheirOffsets) {
  EXPECT_EQ(BATTLE_PARTY_SIZE, 868);
  CBattleParty party{};
  party.cardCount = 2;
  CopyCardId(party.characterIds[0], L"CHR_T_A");
  CopyCardId(party.characterIds[1], L"CHR_T_B");
  CopyCardId(party.characterIds[2], L"CHR_T_A");  // past the count: not written
  party.levels[0] = 7;
  party.levels[1] = 30;
  party.levels[2] = 9;
  party.cardKeys[0] = 1234;
  party.cardKeys[1] = -1;
  party.cardKeys[2] = 55;
  std::vector<uint8_t> b = Wire(MakePartyPacket(party));
  EXPECT_EQ(At(b, 0), BP_PARTY);
  EXPECT_EQ(At(b, 4), 2);
  EXPECT_EQ(NonZeroFrom(std::vector<uint8_t>(b.begin() + 8, b.begin() + 56), 0), 0u);  // the spare arrays
  EXPECT_EQ(b[56], 'C');
  EXPECT_EQ(b[56 + 2 * 6], 'A');
  EXPECT_EQ(b[56 + 128 + 2 * 6], 'B');
  // Bytes 312 to 823 are the identifier slots of members 2 to 5. Member 2 was filled in above, so
  // zeros here show that the count decides what is sent.
  EXPECT_EQ(NonZeroFrom(std::vector<uint8_t>(b.begin() + 56 + 256, b.begin() + 824), 0), 0u);
  EXPECT_EQ(At(b, 824), 7);
  EXPECT_EQ(At(b, 828), 30);
  EXPECT_EQ(At(b, 832), 0);
  EXPECT_EQ(At(b, 848), 1234);
  EXPECT_EQ(At(b, 852), -1);
  EXPECT_EQ(At(b, 856), 0);
  CBattlePacket back;
  ASSERT_TRUE(ParseBattlePacket(b.data(), b.size(), &back));
  EXPECT_EQ(back.type, BP_PARTY);
  EXPECT_EQ(back.party.cardCount, 2);
  EXPECT_STREQ(back.party.characterIds[1], L"CHR_T_B");
  EXPECT_EQ(back.party.levels[1], 30);
  EXPECT_EQ(back.party.cardKeys[0], 1234);
  EXPECT_STREQ(back.party.characterIds[2], L"");
}

TEST_F(PartyWire, AReceivedPartyIsCheckedBeforeTheBattleSeesIt) {
  struct Case {
    const char* what;
    int count;
    std::wstring id;
    int level;
    int wantCount;
    const wchar_t* wantId;
    int wantLevel;
    bool online;
  } cases[] = {
      {"three good cards", 3, L"CHR_T_A", 12, 3, L"CHR_T_A", 12, true},
      {"a level below 1", 3, L"CHR_T_A", -40, 3, L"CHR_T_A", 1, true},
      {"a level above 30", 3, L"CHR_T_A", 9999, 3, L"CHR_T_A", 30, true},
      {"an unknown card", 3, L"CHR_NOPE", 5, 3, L"", 5, false},
      {"a path for a card", 3, L"..\\..\\x", 5, 3, L"", 5, false},
      {"a card without a terminator", 3, std::wstring(64, L'A'), 5, 3, L"", 5, false},
      {"a count above 6", 99, L"CHR_T_B", 5, 6, L"CHR_T_B", 5, false},
      {"a negative count", -3, L"CHR_T_B", 5, 0, L"", 0, false},
      {"two cards", 2, L"CHR_T_B", 5, 2, L"CHR_T_B", 5, false},
  };
  // Only member 0 varies; the other five are always good level 10 cards. Parsing succeeds in each
  // case and repairs the data: the count is brought into 0 to 6, levels into 1 to 30, and an
  // unknown or unterminated identifier becomes empty. IsOnlineParty then accepts a clamped level,
  // but not an empty identifier or a count other than 3.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> b(BATTLE_PACKET_SIZE, 0);
    PutInt(b, 0, BP_PARTY);
    PutInt(b, 4, c.count);
    for (int m = 0; m < 6; ++m) {
      PutId(b, m, m == 0 ? c.id : L"CHR_T_A");
      PutInt(b, 4 + 820 + 4 * m, m == 0 ? c.level : 10);
    }
    CBattlePacket back;
    ASSERT_TRUE(ParseBattlePacket(b.data(), b.size(), &back));
    EXPECT_EQ(back.party.cardCount, c.wantCount);
    EXPECT_STREQ(back.party.characterIds[0], c.wantId);
    EXPECT_EQ(back.party.levels[0], c.wantLevel);
    // All six members were written into the message, so those past the count are blank only if the
    // parser clears them.
    for (int m = back.party.cardCount; m < 6; ++m) {
      EXPECT_STREQ(back.party.characterIds[m], L"") << m;
      EXPECT_EQ(back.party.levels[m], 0) << m;
    }
    EXPECT_EQ(IsOnlineParty(back.party), c.online);
  }
}

}  // namespace
