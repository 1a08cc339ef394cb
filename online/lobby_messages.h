// The peer-to-peer messages of the lobby: the channel of each (which is also its type), its
// size, its record in memory and its explicit little-endian wire image. Every writer fills the
// whole message, so bytes no field owns are 0 on the wire; every reader takes a buffer of the
// channel's size (a shorter message zero-padded, a longer one cut) and checks the fields before
// anything uses them, the same on both machines.
#pragma once

#include <cstddef>
#include <cstdint>

#include "battle/battle_packets.h"

enum P2PChannel {
  P2P_BATTLE = 0,
  P2P_JOIN_REQUEST = 100,
  P2P_JOIN_REPLY = 101,
  P2P_READY = 102,
  P2P_LOBBY_SETTINGS = 103,
  P2P_PARTY = 104,
  P2P_START = 105,
  P2P_CHAT = 106,
  P2P_STATS = 107,
  P2P_KEEP_ALIVE = 108,
  P2P_QUIT = 109,
};

constexpr uint32_t PLAYER_SLOT_RECORD_SIZE = 280;
constexpr uint32_t PLAYER_INFO_PACKET_SIZE = 800;
constexpr uint32_t JOIN_REPLY_PACKET_SIZE = 1592;
constexpr uint32_t READY_PACKET_SIZE = 4;
constexpr uint32_t LOBBY_SETTINGS_PACKET_SIZE = 1040;
constexpr uint32_t CHAT_PACKET_SIZE = 640;
constexpr uint32_t SIGNAL_PACKET_SIZE = 4;  // start, keep-alive, quit: int32 0

// The size of a channel's messages; 0 for a channel the game does not use.
uint32_t P2PChannelSize(int channel);

constexpr int LOBBY_PROTOCOL_VERSION = 1105;
constexpr int NAME_CHARS = 64;        // names and identifiers, terminator included
constexpr int LONG_TEXT_CHARS = 256;  // lobby name and password in the join reply and settings

enum GameType {
  GAME_TYPE_LV1 = 1,
  GAME_TYPE_LV5 = 2,
  GAME_TYPE_LV10 = 3,
  GAME_TYPE_LV20 = 4,
  GAME_TYPE_FREE = 5
};
enum CardRarityRule {
  CARD_RARITY_COMMON = 1,
  CARD_RARITY_UNCOMMON = 2,
  CARD_RARITY_RARE = 3,
  CARD_RARITY_ANY = 4
};
enum ReadyStatus { STATUS_READY = 1, STATUS_NOT_READY = 2 };
enum JoinResult {
  JOIN_ALREADY_IN_LOBBY = -1,
  JOIN_REQUESTER_OLDER = -2,
  JOIN_REQUESTER_NEWER = -3,
  JOIN_LOBBY_FULL = -4,
  JOIN_WRONG_PASSWORD = -5,
};
enum LobbySettingsKind { LOBBY_SETTINGS_UPDATE = 0, LOBBY_SETTINGS_START = 1 };

bool IsValidGameType(int gameType);      // 1..5
bool IsValidCardRarity(int cardRarity);  // 1..4

// The public form of a player slot: uint64 id at 0, int8 index at 8, uint8 ready status at 9,
// name at 10, avatar id at 138, 2 bytes of nothing, level, games and wins at 268, 272, 276.
struct CPlayerSlotRecord {
  uint64_t steamId;
  int8_t index;
  uint8_t readyStatus;
  wchar_t name[NAME_CHARS];
  wchar_t avatarId[NAME_CHARS];
  int32_t level;
  int32_t onlineGames;
  int32_t onlineWins;
};

// Channels 100 and 107: version at 0, password at 4, 388 bytes of nothing, the sender at 520.
struct CPlayerInfoPacket {
  int32_t version;
  wchar_t password[NAME_CHARS];
  CPlayerSlotRecord player;
};

// Channel 101: result, host slot and game type as int8 at 0..2, card rarity int32 at 4, the two
// slots at 8 and 288, lobby name at 568 and password at 1080.
struct CJoinReplyPacket {
  int8_t result;  // 0 or 1: the slot granted; else a JoinResult
  int8_t hostSlot;
  int8_t gameType;
  int32_t cardRarity;
  CPlayerSlotRecord slots[2];
  wchar_t lobbyName[LONG_TEXT_CHARS];
  wchar_t lobbyPassword[LONG_TEXT_CHARS];
};

// Channel 102: the ready status as int32; its low byte counts.
struct CReadyPacket {
  int32_t status;
};

// Channel 103: kind uint8 at 0, seed at 4, game type at 8, card rarity at 12, lobby name at 16,
// password at 528.
struct CLobbySettingsPacket {
  uint8_t kind;
  int32_t seed;
  int32_t gameType;
  int32_t cardRarity;
  wchar_t lobbyName[LONG_TEXT_CHARS];
  wchar_t lobbyPassword[LONG_TEXT_CHARS];
};

// Channel 106: sender name at 0, text at 128.
struct CChatPacket {
  wchar_t senderName[NAME_CHARS];
  wchar_t text[LONG_TEXT_CHARS];
};

// Channel 104: a party (BP_PARTY) with the sender's stage byte at 8 and the start seed at 516,
// or the cancel form (BP_COMMAND with -1 at 132) with the start seed at 516.
struct CPartyMessage {
  bool cancel;
  int8_t stage;  // only the host's is taken
  int32_t seed;
  CBattleParty party;  // empty in the cancel form
};

// Writers: the whole message, every byte no field owns 0. Texts are cut to their field less its
// terminator.
void SerializePlayerSlotRecord(const CPlayerSlotRecord& record, uint8_t out[PLAYER_SLOT_RECORD_SIZE]);
void SerializePlayerInfoPacket(const CPlayerInfoPacket& packet, uint8_t out[PLAYER_INFO_PACKET_SIZE]);
void SerializeJoinReplyPacket(const CJoinReplyPacket& packet, uint8_t out[JOIN_REPLY_PACKET_SIZE]);
void SerializeReadyPacket(const CReadyPacket& packet, uint8_t out[READY_PACKET_SIZE]);
void SerializeLobbySettingsPacket(const CLobbySettingsPacket& packet,
                                  uint8_t out[LOBBY_SETTINGS_PACKET_SIZE]);
void SerializeChatPacket(const CChatPacket& packet, uint8_t out[CHAT_PACKET_SIZE]);
void SerializePartyMessage(const CPartyMessage& message, uint8_t out[BATTLE_PACKET_SIZE]);

// Readers of a whole buffer of the channel's size. Texts are read up to their terminator, a
// field without one cut at its last unit (63 or 255 characters); an avatar id that is not a card
// of the character table reads as empty. False (with a log line) for a message that must be
// dropped; the record is then zeroed.
// The ready status must be 0, 1 or 2.
bool ParsePlayerSlotRecord(const uint8_t bytes[PLAYER_SLOT_RECORD_SIZE], CPlayerSlotRecord* out);
// Version and the sender's record; the version is the caller's to compare.
bool ParsePlayerInfoPacket(const uint8_t bytes[PLAYER_INFO_PACKET_SIZE], CPlayerInfoPacket* out);
// A result in -5..1, host slot 0, a game type in 1..5, a card rarity in 1..4, two good slots.
bool ParseJoinReplyPacket(const uint8_t bytes[JOIN_REPLY_PACKET_SIZE], CJoinReplyPacket* out);
// A low byte of 1 or 2 (stored as the status).
bool ParseReadyPacket(const uint8_t bytes[READY_PACKET_SIZE], CReadyPacket* out);
// Kind 0 with a game type in 1..5 and a card rarity in 1..4, or kind 1 (the seed alone).
bool ParseLobbySettingsPacket(const uint8_t bytes[LOBBY_SETTINGS_PACKET_SIZE], CLobbySettingsPacket* out);
// Always true: any bytes make a sender name and a text.
bool ParseChatPacket(const uint8_t bytes[CHAT_PACKET_SIZE], CChatPacket* out);
// A party of exactly three cards of the table, or the cancel form.
bool ParsePartyMessage(const uint8_t bytes[BATTLE_PACKET_SIZE], CPartyMessage* out);
