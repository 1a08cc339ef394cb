/*
 * Turns the lobby's peer-to-peer messages into fixed-size byte buffers and back. Serializers and
 * parsers share the offsets below, so a pair has to change together, and both machines must run
 * the same layout. The player record is a building block: the join request carries one and the
 * join reply two, and a bad record makes the whole message fail. Parsers return false when they
 * refuse a message, with a line in the log, and callers should use the output only after true.
 * Party messages have no layout of their own but travel inside a battle packet.
 */
#include "online/lobby_messages.h"

#include <cstring>
#include <string>

#include "data/character_table.h"
#include "platform/os/byte_fields.h"
#include "platform/os/os.h"

namespace {

// Offsets inside the messages.
constexpr size_t SLOT_INDEX = 8, SLOT_READY = 9, SLOT_NAME = 10, SLOT_AVATAR = 138, SLOT_LEVEL = 268,
                 SLOT_GAMES = 272, SLOT_WINS = 276;
// The player record starts at 520, a multiple of 8, after the 4-byte version and the password
// text.
constexpr size_t INFO_PASSWORD = 4, INFO_PLAYER = 520;
// The two player records fill the space from 8 to 568, 280 bytes each, which matches a record
// whose last field is 4 bytes at 276. A longer record moves both texts.
constexpr size_t REPLY_HOST_SLOT = 1, REPLY_GAME_TYPE = 2, REPLY_RARITY = 4, REPLY_SLOTS = 8,
                 REPLY_NAME = 568, REPLY_PASSWORD = 1080;
constexpr size_t SETTINGS_SEED = 4, SETTINGS_GAME_TYPE = 8, SETTINGS_RARITY = 12, SETTINGS_NAME = 16,
                 SETTINGS_PASSWORD = 528;
constexpr size_t CHAT_TEXT = 128;
// Both places lie inside the battle packet, so they depend on the layout SerializeBattlePacket
// writes.
constexpr size_t PARTY_STAGE = 8, PARTY_SEED = 516;

// N comes from the array in the packet struct, so the struct decides how much of the message a
// text takes. Lengthening such an array without moving the offsets behind it makes the text run
// into the next field.
template <size_t N>
void PutText(uint8_t* at, const wchar_t (&text)[N]) {
  PutUtf16Text(at, N, text, N);
}

template <size_t N>
void GetText(const uint8_t* at, wchar_t (&text)[N]) {
  GetUtf16Text(at, N, text, N);
}

}  // namespace

// Channels that share a message layout share a size: a join request and a stats message are both
// player info packets. An unknown channel gives 0.
uint32_t P2PChannelSize(int channel) {
  switch (channel) {
    case P2P_BATTLE:
    case P2P_PARTY:
      return BATTLE_PACKET_SIZE;
    case P2P_JOIN_REQUEST:
    case P2P_STATS:
      return PLAYER_INFO_PACKET_SIZE;
    case P2P_JOIN_REPLY:
      return JOIN_REPLY_PACKET_SIZE;
    case P2P_READY:
      return READY_PACKET_SIZE;
    case P2P_LOBBY_SETTINGS:
      return LOBBY_SETTINGS_PACKET_SIZE;
    case P2P_CHAT:
      return CHAT_PACKET_SIZE;
    case P2P_START:
    case P2P_KEEP_ALIVE:
    case P2P_QUIT:
      return SIGNAL_PACKET_SIZE;
    default:
      return 0;
  }
}

bool IsValidGameType(int gameType) {
  return gameType >= GAME_TYPE_LV1 && gameType <= GAME_TYPE_FREE;
}
bool IsValidCardRarity(int cardRarity) {
  return cardRarity >= CARD_RARITY_COMMON && cardRarity <= CARD_RARITY_ANY;
}

void SerializePlayerSlotRecord(const CPlayerSlotRecord& record, uint8_t out[PLAYER_SLOT_RECORD_SIZE]) {
  // Clears the bytes no field covers and the rest of the buffer, so nothing left over from its
  // earlier use is sent.
  std::memset(out, 0, PLAYER_SLOT_RECORD_SIZE);
  PutUint64(out, record.steamId);
  out[SLOT_INDEX] = static_cast<uint8_t>(record.index);
  out[SLOT_READY] = record.readyStatus;
  PutText(out + SLOT_NAME, record.name);
  PutText(out + SLOT_AVATAR, record.avatarId);
  PutInt32(out + SLOT_LEVEL, record.level);
  PutInt32(out + SLOT_GAMES, record.onlineGames);
  PutInt32(out + SLOT_WINS, record.onlineWins);
}

bool ParsePlayerSlotRecord(const uint8_t bytes[PLAYER_SLOT_RECORD_SIZE], CPlayerSlotRecord* out) {
  *out = CPlayerSlotRecord{};
  // The byte is unsigned, so one upper bound covers the range. An all-zero record passes, which
  // lets a reply carry an empty slot.
  if (bytes[SLOT_READY] > STATUS_NOT_READY) {
    OsLog("Player record dropped: ready status %u.", bytes[SLOT_READY]);
    return false;
  }
  out->steamId = GetUint64(bytes);
  // The index is a signed byte on the wire: 0xFF reads as -1, not 255.
  out->index = static_cast<int8_t>(bytes[SLOT_INDEX]);
  out->readyStatus = bytes[SLOT_READY];
  GetText(bytes + SLOT_NAME, out->name);
  GetText(bytes + SLOT_AVATAR, out->avatarId);
  // The avatar names a card picture: only a card of the table may.
  if (!IsKnownCharacter(out->avatarId)) out->avatarId[0] = L'\0';
  out->level = GetInt32(bytes + SLOT_LEVEL);
  out->onlineGames = GetInt32(bytes + SLOT_GAMES);
  out->onlineWins = GetInt32(bytes + SLOT_WINS);
  return true;
}

void SerializePlayerInfoPacket(const CPlayerInfoPacket& packet, uint8_t out[PLAYER_INFO_PACKET_SIZE]) {
  std::memset(out, 0, PLAYER_INFO_PACKET_SIZE);
  PutInt32(out, packet.version);
  PutText(out + INFO_PASSWORD, packet.password);
  SerializePlayerSlotRecord(packet.player, out + INFO_PLAYER);
}

bool ParsePlayerInfoPacket(const uint8_t bytes[PLAYER_INFO_PACKET_SIZE], CPlayerInfoPacket* out) {
  *out = CPlayerInfoPacket{};
  // The record is the only part that can be refused, so it goes first; after a refusal the output
  // still holds its defaults. The version and password are passed on without being judged here.
  if (!ParsePlayerSlotRecord(bytes + INFO_PLAYER, &out->player)) return false;
  out->version = GetInt32(bytes);
  GetText(bytes + INFO_PASSWORD, out->password);
  return true;
}

void SerializeJoinReplyPacket(const CJoinReplyPacket& packet, uint8_t out[JOIN_REPLY_PACKET_SIZE]) {
  std::memset(out, 0, JOIN_REPLY_PACKET_SIZE);
  out[0] = static_cast<uint8_t>(packet.result);
  out[REPLY_HOST_SLOT] = static_cast<uint8_t>(packet.hostSlot);
  out[REPLY_GAME_TYPE] = static_cast<uint8_t>(packet.gameType);
  PutInt32(out + REPLY_RARITY, packet.cardRarity);
  for (int i = 0; i < 2; ++i)
    SerializePlayerSlotRecord(packet.slots[i], out + REPLY_SLOTS + i * PLAYER_SLOT_RECORD_SIZE);
  PutText(out + REPLY_NAME, packet.lobbyName);
  PutText(out + REPLY_PASSWORD, packet.lobbyPassword);
}

bool ParseJoinReplyPacket(const uint8_t bytes[JOIN_REPLY_PACKET_SIZE], CJoinReplyPacket* out) {
  *out = CJoinReplyPacket{};
  // The sign has to be restored before the range check, since refusals may be negative: 0xFF
  // becomes -1, where a plain byte would read 255 and fail the upper bound of 1.
  const int result = static_cast<int8_t>(bytes[0]);
  const int hostSlot = static_cast<int8_t>(bytes[REPLY_HOST_SLOT]);
  const int gameType = static_cast<int8_t>(bytes[REPLY_GAME_TYPE]);
  const int rarity = GetInt32(bytes + REPLY_RARITY);
  // A refusal is held to the same rules as an acceptance, so the host must fill in a valid game
  // type and rarity even when it turns the player away. The host slot can only be 0.
  bool ok = result >= JOIN_WRONG_PASSWORD && result <= 1 && hostSlot == 0 && IsValidGameType(gameType) &&
            IsValidCardRarity(rarity);
  // Stops at the first bad record. That record has already logged its own reason, so the line
  // below may then show four valid numbers.
  for (int i = 0; i < 2 && ok; ++i)
    ok = ParsePlayerSlotRecord(bytes + REPLY_SLOTS + i * PLAYER_SLOT_RECORD_SIZE, &out->slots[i]);
  if (!ok) {
    OsLog("Join reply dropped: result %d, host slot %d, game type %d, card rarity %d.", result, hostSlot,
          gameType, rarity);
    *out = CJoinReplyPacket{};
    return false;
  }
  out->result = static_cast<int8_t>(result);
  out->hostSlot = static_cast<int8_t>(hostSlot);
  out->gameType = static_cast<int8_t>(gameType);
  out->cardRarity = rarity;
  GetText(bytes + REPLY_NAME, out->lobbyName);
  GetText(bytes + REPLY_PASSWORD, out->lobbyPassword);
  return true;
}

void SerializeReadyPacket(const CReadyPacket& packet, uint8_t out[READY_PACKET_SIZE]) {
  PutInt32(out, packet.status);
}

bool ParseReadyPacket(const uint8_t bytes[READY_PACKET_SIZE], CReadyPacket* out) {
  // Only the first byte is read, and only the two ready states pass; a refused message leaves the
  // status at 0.
  out->status = bytes[0];
  if (out->status == STATUS_READY || out->status == STATUS_NOT_READY) return true;
  OsLog("Ready message dropped: status %d.", out->status);
  out->status = 0;
  return false;
}

void SerializeLobbySettingsPacket(const CLobbySettingsPacket& packet,
                                  uint8_t out[LOBBY_SETTINGS_PACKET_SIZE]) {
  std::memset(out, 0, LOBBY_SETTINGS_PACKET_SIZE);
  out[0] = packet.kind;
  PutInt32(out + SETTINGS_SEED, packet.seed);
  PutInt32(out + SETTINGS_GAME_TYPE, packet.gameType);
  PutInt32(out + SETTINGS_RARITY, packet.cardRarity);
  // A start message sends no texts; their bytes stay zero from the clearing above.
  if (packet.kind == LOBBY_SETTINGS_UPDATE) {
    PutText(out + SETTINGS_NAME, packet.lobbyName);
    PutText(out + SETTINGS_PASSWORD, packet.lobbyPassword);
  }
}

bool ParseLobbySettingsPacket(const uint8_t bytes[LOBBY_SETTINGS_PACKET_SIZE], CLobbySettingsPacket* out) {
  *out = CLobbySettingsPacket{};
  const int kind = bytes[0];
  const int gameType = GetInt32(bytes + SETTINGS_GAME_TYPE);
  const int rarity = GetInt32(bytes + SETTINGS_RARITY);
  // A start message is accepted whatever its game type and rarity hold, because the parser does
  // not use them.
  const bool ok = kind == LOBBY_SETTINGS_START ||
                  (kind == LOBBY_SETTINGS_UPDATE && IsValidGameType(gameType) && IsValidCardRarity(rarity));
  if (!ok) {
    OsLog("Lobby settings dropped: kind %d, game type %d, card rarity %d.", kind, gameType, rarity);
    return false;
  }
  out->kind = static_cast<uint8_t>(kind);
  out->seed = GetInt32(bytes + SETTINGS_SEED);
  if (kind == LOBBY_SETTINGS_UPDATE) {
    out->gameType = gameType;
    out->cardRarity = rarity;
    GetText(bytes + SETTINGS_NAME, out->lobbyName);
    GetText(bytes + SETTINGS_PASSWORD, out->lobbyPassword);
  } else {
    // Replaces the unchecked numbers of a start message with -1, so they cannot be taken for
    // settings.
    out->gameType = -1;
    out->cardRarity = -1;
  }
  return true;
}

void SerializeChatPacket(const CChatPacket& packet, uint8_t out[CHAT_PACKET_SIZE]) {
  std::memset(out, 0, CHAT_PACKET_SIZE);
  PutText(out, packet.senderName);
  PutText(out + CHAT_TEXT, packet.text);
}

// Any bytes make a valid chat message, so this parser has no failure case.
bool ParseChatPacket(const uint8_t bytes[CHAT_PACKET_SIZE], CChatPacket* out) {
  GetText(bytes, out->senderName);
  GetText(bytes + CHAT_TEXT, out->text);
  return true;
}

void SerializePartyMessage(const CPartyMessage& message, uint8_t out[BATTLE_PACKET_SIZE]) {
  // A cancel is sent as an empty command with target -1, which the parser looks for; a command
  // with another target is dropped.
  const CBattlePacket packet = message.cancel ? MakeCommandPacket(L"", -1) : MakePartyPacket(message.party);
  SerializeBattlePacket(packet, out);
  // Stage and seed go in after the battle packet is written, as serializing it later would
  // overwrite them. A cancel has no stage but still carries the seed.
  if (!message.cancel) out[PARTY_STAGE] = static_cast<uint8_t>(message.stage);
  PutInt32(out + PARTY_SEED, message.seed);
}

bool ParsePartyMessage(const uint8_t bytes[BATTLE_PACKET_SIZE], CPartyMessage* out) {
  *out = CPartyMessage{};
  CBattlePacket packet;
  // The seed sits where the fourth member's identifier would, past a party of three.
  if (ParseBattlePacket(bytes, BATTLE_PACKET_SIZE, &packet)) {
    if (packet.type == BP_COMMAND && packet.target == -1) {
      out->cancel = true;
      out->seed = GetInt32(bytes + PARTY_SEED);
      return true;
    }
    // A party that parses is still refused unless it meets the rules for online parties, and the
    // output then keeps its defaults.
    if (packet.type == BP_PARTY && IsOnlineParty(packet.party)) {
      out->stage = static_cast<int8_t>(bytes[PARTY_STAGE]);
      out->seed = GetInt32(bytes + PARTY_SEED);
      out->party = packet.party;
      return true;
    }
  }
  OsLog("Party message dropped: type %d, %d cards.", packet.type, packet.party.cardCount);
  return false;
}
