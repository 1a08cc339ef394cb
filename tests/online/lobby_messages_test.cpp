// The lobby's peer-to-peer messages: each written image against a fixture built at the offsets
// the records give (every other byte 0), read back, and the checks a received message passes.
#include "online/lobby_messages.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <string>

#include "battle/battle_setup.h"
#include "message_bytes.h"

namespace {

// Checks the byte layout of the lobby messages in both directions. A filled struct goes through
// its serializer, the whole buffer is compared with an image placed by hand at literal offsets,
// and that buffer then goes through the parser. Because the offsets are plain numbers, a moved
// field fails here even if writer and reader still agree with each other. The last test starts
// from hand-made bytes instead and asks which ones the parsers accept. The game tables are built
// first, as some of the checks turn on card ids.
constexpr uint64_t kUser = 0x0110000100000123ull;

class LobbyMessages : public ::testing::Test {
 protected:
  void SetUp() override { BuildGameTables(); }

  static CPlayerSlotRecord Record(uint64_t id, int8_t index, uint8_t ready, const wchar_t* name,
                                  const wchar_t* avatar, int level, int games, int wins) {
    // Zeroed first, so the last character of name and avatarId stays 0: the copies below stop at
    // NAME_CHARS - 1 and would leave a longer text without a terminator.
    CPlayerSlotRecord r{};
    r.steamId = id;
    r.index = index;
    r.readyStatus = ready;
    std::wcsncpy(r.name, name, NAME_CHARS - 1);
    std::wcsncpy(r.avatarId, avatar, NAME_CHARS - 1);
    r.level = level;
    r.onlineGames = games;
    r.onlineWins = wins;
    return r;
  }
  // The record above as its fixture at offset at of a message.
  static void RecordImage(Bytes& b, size_t at, uint64_t id, int8_t index, uint8_t ready, const wchar_t* name,
                          const wchar_t* avatar, int level, int games, int wins) {
    // The name takes 64 two-byte characters, 10 up to 138, and the avatar the same, 138 up to 266.
    // An index of -1 is stored as the byte 0xFF.
    b.U64(at, id).U8(at + 8, static_cast<uint8_t>(index)).U8(at + 9, ready).Text(at + 10, name);
    // The avatar ends at 266 and level starts at 268. The two bytes between stay 0 in the image,
    // so the serializer has to write zeros there as well.
    b.Text(at + 138, avatar).I32(at + 268, level).I32(at + 272, games).I32(at + 276, wins);
  }
};

// The sizes are written as numbers so that a changed struct shows up as a changed message.
// BATTLE_PARTY_SIZE is 4 less than the 872 of P2P_BATTLE, the room of the type field in front.
// Numbers that name no channel (1, 110, -1) give size 0.
TEST_F(LobbyMessages, EveryChannelHasItsSize) {
  struct Case {
    int channel;
    uint32_t size;
  } cases[] = {{P2P_BATTLE, 872},
               {P2P_JOIN_REQUEST, 800},
               {P2P_JOIN_REPLY, 1592},
               {P2P_READY, 4},
               {P2P_LOBBY_SETTINGS, 1040},
               {P2P_PARTY, 872},
               {P2P_START, 4},
               {P2P_CHAT, 640},
               {P2P_STATS, 800},
               {P2P_KEEP_ALIVE, 4},
               {P2P_QUIT, 4},
               {1, 0},
               {110, 0},
               {-1, 0}};
  for (const Case& c : cases) EXPECT_EQ(P2PChannelSize(c.channel), c.size) << c.channel;
  EXPECT_EQ(PLAYER_SLOT_RECORD_SIZE, 280u);
  EXPECT_EQ(BATTLE_PARTY_SIZE, 868);
}

TEST_F(LobbyMessages, PlayerSlotRecordAndPlayerInfo) {
  const CPlayerSlotRecord record = Record(kUser, -1, 0, L"Mira", CARD_A, 7, 12, 5);
  Bytes slot(PLAYER_SLOT_RECORD_SIZE);
  RecordImage(slot, 0, kUser, -1, 0, L"Mira", CARD_A, 7, 12, 5);
  // Filled with 0xEE so that a byte the serializer skips, in padding or behind a short text,
  // differs from the image's 0.
  std::vector<uint8_t> out(PLAYER_SLOT_RECORD_SIZE, 0xEE);
  SerializePlayerSlotRecord(record, out.data());
  EXPECT_EQ(out, slot.b);

  CPlayerInfoPacket info{};
  info.version = LOBBY_PROTOCOL_VERSION;
  std::wcscpy(info.password, L"s3cret");
  info.player = record;
  Bytes image(PLAYER_INFO_PACKET_SIZE);
  // The literal 1105 pins the protocol version: changing LOBBY_PROTOCOL_VERSION fails here until
  // this number follows.
  image.I32(0, 1105).Text(4, L"s3cret");
  // The same record moved by 520: level lands at 520 + 268 = 788, games at 792 and wins at 796,
  // and the record ends at 800, the size of the join request and stats channels.
  RecordImage(image, 520, kUser, -1, 0, L"Mira", CARD_A, 7, 12, 5);
  out.assign(PLAYER_INFO_PACKET_SIZE, 0xEE);
  SerializePlayerInfoPacket(info, out.data());
  EXPECT_EQ(out, image.b);
  // The readers of channel 107 take level, games and wins at these offsets.
  EXPECT_EQ(out[788], 7);
  // One byte is enough to look at: the low byte comes first, and 7, 12 and 5 all fit in it.
  EXPECT_EQ(out[792], 12);
  EXPECT_EQ(out[796], 5);

  CPlayerInfoPacket back;
  // ASSERT ends the test here on a refusal, so the checks below don't read a struct that was not
  // filled.
  ASSERT_TRUE(ParsePlayerInfoPacket(out.data(), &back));
  EXPECT_EQ(back.version, 1105);
  EXPECT_STREQ(back.password, L"s3cret");
  EXPECT_EQ(back.player.steamId, kUser);
  // The byte 0xFF has to come back as -1, not as 255.
  EXPECT_EQ(back.player.index, -1);
  EXPECT_STREQ(back.player.name, L"Mira");
  EXPECT_STREQ(back.player.avatarId, CARD_A);
  EXPECT_EQ(back.player.onlineWins, 5);
}

TEST_F(LobbyMessages, JoinReply) {
  CJoinReplyPacket reply{};
  reply.result = 1;
  reply.hostSlot = 0;
  reply.gameType = 3;
  reply.cardRarity = 4;
  reply.slots[0] = Record(kUser, 0, STATUS_READY, L"Mira", CARD_A, 7, 12, 5);
  reply.slots[1] = Record(kUser + 1, 1, STATUS_NOT_READY, L"Tavi", CARD_B, 2, 3, 1);
  std::wcscpy(reply.lobbyName, L"Mira's room");
  std::wcscpy(reply.lobbyPassword, L"pw");
  Bytes image(JOIN_REPLY_PACKET_SIZE);
  // Byte 3 is padding before the 4-byte rarity. The two records fill 8 up to 568, then come two
  // texts of 512 bytes: 568 + 512 = 1080, and 1080 + 512 = 1592, the whole packet.
  image.U8(0, 1).U8(1, 0).U8(2, 3).I32(4, 4).Text(568, L"Mira's room").Text(1080, L"pw");
  RecordImage(image, 8, kUser, 0, 1, L"Mira", CARD_A, 7, 12, 5);
  // The second record starts one record further on, at 8 + 280 = 288. The 1 and 2 given as ready
  // bytes pin the values of STATUS_READY and STATUS_NOT_READY.
  RecordImage(image, 288, kUser + 1, 1, 2, L"Tavi", CARD_B, 2, 3, 1);
  std::vector<uint8_t> out(JOIN_REPLY_PACKET_SIZE, 0xEE);
  SerializeJoinReplyPacket(reply, out.data());
  EXPECT_EQ(out, image.b);

  CJoinReplyPacket back;
  ASSERT_TRUE(ParseJoinReplyPacket(out.data(), &back));
  EXPECT_EQ(back.result, 1);
  EXPECT_EQ(back.gameType, 3);
  EXPECT_EQ(back.cardRarity, 4);
  EXPECT_EQ(back.slots[1].steamId, kUser + 1);
  EXPECT_STREQ(back.slots[1].name, L"Tavi");
  EXPECT_STREQ(back.lobbyName, L"Mira's room");
  EXPECT_STREQ(back.lobbyPassword, L"pw");
}

TEST_F(LobbyMessages, ReadySettingsAndSignals) {
  std::vector<uint8_t> ready(READY_PACKET_SIZE, 0xEE);
  SerializeReadyPacket(CReadyPacket{STATUS_NOT_READY}, ready.data());
  // Here the ready status travels as a 4-byte integer, while in a player record it is a single
  // byte.
  EXPECT_EQ(ready, Bytes(4).I32(0, 2).b);

  CLobbySettingsPacket update{};
  update.kind = LOBBY_SETTINGS_UPDATE;
  update.gameType = 5;
  update.cardRarity = 2;
  std::wcscpy(update.lobbyName, L"Room");
  std::wcscpy(update.lobbyPassword, L"pw");
  Bytes image(LOBBY_SETTINGS_PACKET_SIZE);
  image.U8(0, 0).I32(4, 0).I32(8, 5).I32(12, 2).Text(16, L"Room").Text(528, L"pw");
  std::vector<uint8_t> out(LOBBY_SETTINGS_PACKET_SIZE, 0xEE);
  SerializeLobbySettingsPacket(update, out.data());
  EXPECT_EQ(out, image.b);
  CLobbySettingsPacket back;
  ASSERT_TRUE(ParseLobbySettingsPacket(out.data(), &back));
  EXPECT_EQ(back.gameType, 5);
  EXPECT_STREQ(back.lobbyPassword, L"pw");

  // The start: the seed, -1 for the rules, and no texts even when the record holds some.
  CLobbySettingsPacket start = update;
  start.kind = LOBBY_SETTINGS_START;
  start.seed = 4321;
  start.gameType = -1;
  start.cardRarity = -1;
  // out still holds the update's image, so the serializer must overwrite the old name and password
  // with zeros, not merely leave them out.
  SerializeLobbySettingsPacket(start, out.data());
  EXPECT_EQ(out, Bytes(LOBBY_SETTINGS_PACKET_SIZE).U8(0, 1).I32(4, 4321).I32(8, -1).I32(12, -1).b);
  ASSERT_TRUE(ParseLobbySettingsPacket(out.data(), &back));
  EXPECT_EQ(back.kind, LOBBY_SETTINGS_START);
  EXPECT_EQ(back.seed, 4321);
  EXPECT_EQ(back.gameType, -1);
  EXPECT_STREQ(back.lobbyName, L"");
}

TEST_F(LobbyMessages, ChatAndItsTextFields) {
  CChatPacket chat{};
  std::wcscpy(chat.senderName, L"Mira");
  // U+266A needs both bytes of its two-byte character, so a writer that kept the low byte alone
  // would fail.
  std::wcscpy(chat.text, L"hi \u266A");
  std::vector<uint8_t> out(CHAT_PACKET_SIZE, 0xEE);
  SerializeChatPacket(chat, out.data());
  EXPECT_EQ(out, Bytes(CHAT_PACKET_SIZE).Text(0, L"Mira").Text(128, L"hi \u266A").b);

  // Fields without a terminator read as their first 63 and 255 characters and stay inside.
  Bytes full(CHAT_PACKET_SIZE);
  // Both fields are filled to their last character. The text follows the name directly, so a
  // reader looking for a terminator would run from one into the other.
  full.Text(0, std::wstring(64, L'n')).Text(128, std::wstring(256, L't'));
  CChatPacket back;
  ASSERT_TRUE(ParseChatPacket(full.b.data(), &back));
  EXPECT_EQ(std::wstring(back.senderName), std::wstring(63, L'n'));
  EXPECT_EQ(std::wstring(back.text), std::wstring(255, L't'));
  Bytes slot(PLAYER_SLOT_RECORD_SIZE);
  slot.Text(10, std::wstring(64, L'n')).Text(138, std::wstring(64, L'A'));
  CPlayerSlotRecord record;
  ASSERT_TRUE(ParsePlayerSlotRecord(slot.b.data(), &record));
  EXPECT_EQ(std::wstring(record.name), std::wstring(63, L'n'));
  EXPECT_STREQ(record.avatarId, L"");  // 63 A's are no card
}

TEST_F(LobbyMessages, PartyAndItsCancelForm) {
  CPartyMessage party{};
  party.stage = 17;
  party.seed = 0x12345678;
  party.party.cardCount = 3;
  const wchar_t* ids[] = {CARD_A, CARD_B, CARD_C};
  for (int i = 0; i < 3; ++i) {
    CopyCardId(party.party.characterIds[i], ids[i]);
    party.party.levels[i] = 10 + i;
    party.party.cardKeys[i] = 100 + i;
  }
  Bytes image(BATTLE_PACKET_SIZE);
  // Ids lie 128 bytes apart from 56 on, so the fourth would take 440 up to 568, and the seed at
  // 516 falls inside it. That place is free because a party has exactly three cards; allowing more
  // would make the two collide.
  image.I32(0, BP_PARTY).I32(4, 3).U8(8, 17).I32(516, 0x12345678);
  for (int i = 0; i < 3; ++i)
    image.Text(56 + 128 * i, ids[i]).I32(824 + 4 * i, 10 + i).I32(848 + 4 * i, 100 + i);
  std::vector<uint8_t> out(BATTLE_PACKET_SIZE, 0xEE);
  SerializePartyMessage(party, out.data());
  EXPECT_EQ(out, image.b);
  CPartyMessage back;
  ASSERT_TRUE(ParsePartyMessage(out.data(), &back));
  EXPECT_FALSE(back.cancel);
  EXPECT_EQ(back.stage, 17);
  EXPECT_EQ(back.seed, 0x12345678);
  EXPECT_STREQ(back.party.characterIds[2], CARD_C);
  EXPECT_EQ(back.party.cardKeys[1], 101);

  CPartyMessage cancel{};
  cancel.cancel = true;
  cancel.seed = 77;
  SerializePartyMessage(cancel, out.data());
  // A cancel shares the packet with the party form and is told apart by the type at 0 and the -1
  // at 132, a place that belongs to the first id in a party. The seed stays at 516 in both forms.
  // out held the party before, so its ids, levels and keys must be cleared too.
  EXPECT_EQ(out, Bytes(BATTLE_PACKET_SIZE).I32(0, BP_COMMAND).I32(132, -1).I32(516, 77).b);
  ASSERT_TRUE(ParsePartyMessage(out.data(), &back));
  EXPECT_TRUE(back.cancel);
  EXPECT_EQ(back.seed, 77);
}

// The fields written into a record are cut to their fields less the terminator.
TEST_F(LobbyMessages, LongTextsAreCutWhenWritten) {
  CChatPacket chat{};
  std::wmemset(chat.senderName, L'n', NAME_CHARS);  // no terminator at all
  std::wmemset(chat.text, L't', LONG_TEXT_CHARS);
  std::vector<uint8_t> out(CHAT_PACKET_SIZE);
  SerializeChatPacket(chat, out.data());
  // The last character of both fields, at bytes 126 and 638, must be 0 although the struct held a
  // letter there.
  EXPECT_EQ(out,
            Bytes(CHAT_PACKET_SIZE).Text(0, std::wstring(63, L'n')).Text(128, std::wstring(255, L't')).b);
}

TEST_F(LobbyMessages, ReceivedMessagesAreCheckedBeforeUse) {
  // Builds a reply from the checked fields alone. Negative arguments wrap to a byte, -1 to 0xFF
  // and -6 to 0xFA. The ready byte is the first slot's (8 + 9); the second slot stays all 0, so
  // the granted case also shows that a ready status of 0 passes.
  auto reply = [](int result, int hostSlot, int gameType, int rarity, uint8_t ready) {
    Bytes b(JOIN_REPLY_PACKET_SIZE);
    b.U8(0, static_cast<uint8_t>(result))
        .U8(1, static_cast<uint8_t>(hostSlot))
        .U8(2, static_cast<uint8_t>(gameType));
    b.I32(4, rarity).U8(8 + 9, ready);
    return b.b;
  };
  struct ReplyCase {
    const char* what;
    std::vector<uint8_t> bytes;
    bool ok;
  } replies[] = {
      {"granted", reply(1, 0, 1, 1, 1), true},
      {"refused as full", reply(JOIN_LOBBY_FULL, 0, 5, 4, 0), true},
      {"a host slot of 1", reply(1, 1, 1, 1, 1), false},
      {"a host slot of -1", reply(1, -1, 1, 1, 1), false},
      {"game type 0", reply(1, 0, 0, 1, 1), false},
      {"game type 6", reply(1, 0, 6, 1, 1), false},
      {"card rarity 0", reply(1, 0, 1, 0, 1), false},
      {"card rarity 5", reply(1, 0, 1, 5, 1), false},
      {"result 2", reply(2, 0, 1, 1, 1), false},
      {"result -6", reply(-6, 0, 1, 1, 1), false},
      {"a slot ready status of 3", reply(1, 0, 1, 1, 3), false},
  };
  for (const ReplyCase& c : replies) {
    CJoinReplyPacket out;
    EXPECT_EQ(ParseJoinReplyPacket(c.bytes.data(), &out), c.ok) << c.what;
  }

  // The low byte decides: 0x101 passes as 1, while 0x300 is refused as 0.
  struct IntCase {
    int32_t value;
    bool ok;
  } readies[] = {{1, true}, {2, true}, {0, false}, {3, false}, {-1, false}, {0x101, true}, {0x300, false}};
  for (const IntCase& c : readies) {
    CReadyPacket out;
    EXPECT_EQ(ParseReadyPacket(Bytes(4).I32(0, c.value).b.data(), &out), c.ok) << c.value;
    if (c.ok) {
      // For 0x101 this proves that the status handed on is the reduced 1 and not the received
      // number.
      EXPECT_TRUE(out.status == 1 || out.status == 2);
    }
  }

  struct SettingsCase {
    const char* what;
    uint8_t kind;
    int gameType, rarity;
    bool ok;
  } settings[] = {
      {"an update", 0, 2, 3, true},
      {"a start", 1, -1, -1, true},
      {"an update of game type 9", 0, 9, 3, false},
      {"an update of rarity -1", 0, 2, -1, false},
      {"kind 2", 2, 2, 3, false},
  };
  for (const SettingsCase& c : settings) {
    Bytes b(LOBBY_SETTINGS_PACKET_SIZE);
    // The allowed range depends on the kind: -1 for both rules passes in a start, but a rarity of
    // -1 is refused in an update. The texts stay empty, which refuses neither.
    b.U8(0, c.kind).I32(8, c.gameType).I32(12, c.rarity);
    CLobbySettingsPacket out;
    EXPECT_EQ(ParseLobbySettingsPacket(b.b.data(), &out), c.ok) << c.what;
  }

  // An avatar that is no card never reaches a picture path.
  for (const wchar_t* avatar : {L"CHR_NOPE", L"..\\..\\..\\etc\\passwd", L"CHR_HAZZELIND "}) {
    Bytes b(PLAYER_SLOT_RECORD_SIZE);
    b.Text(138, avatar);
    CPlayerSlotRecord out;
    // The record itself is accepted and just its avatar emptied, unlike a party, where an unknown
    // card id refuses the whole message. The id must match exactly: a trailing space is enough to
    // lose it.
    ASSERT_TRUE(ParsePlayerSlotRecord(b.b.data(), &out));
    EXPECT_STREQ(out.avatarId, L"");
  }

  struct PartyCase {
    const char* what;
    int type, count;
    const wchar_t* firstId;
    int target;
    bool ok;
  } parties[] = {
      {"three cards", BP_PARTY, 3, CARD_A, 0, true},
      {"two cards", BP_PARTY, 2, CARD_A, 0, false},
      {"six cards", BP_PARTY, 6, CARD_A, 0, false},
      {"an unknown card", BP_PARTY, 3, L"CHR_NOPE", 0, false},
      {"a command that is no cancel", BP_COMMAND, 0, L"", 3, false},
      {"a die face", BP_DIE_FACE, 0, L"", 0, false},
  };
  for (const PartyCase& c : parties) {
    Bytes b(BATTLE_PACKET_SIZE);
    b.I32(0, c.type);
    if (c.type == BP_PARTY) {
      b.I32(4, c.count);
      // All six places get an id and a level whatever the count says, so the cases of two and six
      // cards fail by their count alone. The accepted party holds CARD_B twice: repeated cards are
      // not refused here but later, by the room.
      for (int i = 0; i < 6; ++i) b.Text(56 + 128 * i, i == 0 ? c.firstId : CARD_B).I32(824 + 4 * i, 5);
    } else {
      // Target 3 is refused because a command counts as a cancel only with -1 here.
      b.I32(132, c.target);
    }
    CPartyMessage out;
    EXPECT_EQ(ParsePartyMessage(b.b.data(), &out), c.ok) << c.what;
  }
}

}  // namespace
