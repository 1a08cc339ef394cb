// The battle messages the two machines of an online battle exchange (party, lead card, random
// cursor, die face, command): their 872-byte wire image and the checks every received message
// passes before the battle uses it. Both machines run the same checks, so a message one of them drops
// is dropped by both.
#pragma once

#include <cstddef>
#include <cstdint>

#include "battle/battle_records.h"

constexpr int BATTLE_PACKET_SIZE = 872;
constexpr int BATTLE_PARTY_SIZE = 868;            // a CBattleParty on the wire
constexpr int BATTLE_PACKET_PARTY_OFFSET = 4;     // party: the whole CBattleParty
constexpr int BATTLE_PACKET_VALUE_OFFSET = 4;     // cursor, die face or card index
constexpr int BATTLE_PACKET_SKILL_OFFSET = 4;     // command: 64 UTF-16 units
constexpr int BATTLE_PACKET_TARGET_OFFSET = 132;  // command: the switch target

enum BattlePacketType {
  BP_PARTY = 3,
  BP_RANDOM_CURSOR = 4,
  BP_DIE_FACE = 5,
  BP_LEAD_CARD = 6,
  BP_COMMAND = 7,
};

// A battle message in memory. Only the fields of its type carry anything.
struct CBattlePacket {
  int type;
  int value;                         // BP_RANDOM_CURSOR, BP_DIE_FACE, BP_LEAD_CARD
  wchar_t skillId[BATTLE_ID_CHARS];  // BP_COMMAND
  int target;                        // BP_COMMAND
  CBattleParty party;                // BP_PARTY
};

CBattlePacket MakeRandomCursorPacket(int cursor);
CBattlePacket MakeDieFacePacket(int face);
CBattlePacket MakeLeadCardPacket(int cardIndex);
CBattlePacket MakeCommandPacket(const wchar_t* skillId, int target);
CBattlePacket MakePartyPacket(const CBattleParty& party);

// A party's 868-byte wire image: int32 count at 0, two spare int32[6] at 4 and 28 (0), the six
// identifiers as UTF-16LE wchar_t[64] at 52, levels at 820 and card keys at 844. Members past
// the count are written as zeros.
void SerializeBattleParty(const CBattleParty& party, uint8_t out[BATTLE_PARTY_SIZE]);
// Reads a party from the other machine, checked so that it can go into a battle set-up: the
// count clamped into 0..6, levels into 1..30, each identifier read up to its terminator (at
// most 63 units) and kept only when it is a card of the character table (else empty, so it never
// names a picture file); members past the count are cleared.
void ParseBattleParty(const uint8_t bytes[BATTLE_PARTY_SIZE], CBattleParty* out);
// A party as an online match plays it: exactly three cards, each a card of the table.
bool IsOnlineParty(const CBattleParty& party);

// The wire image: int32 type at 0 and the type's fields, everything else 0.
void SerializeBattlePacket(const CBattlePacket& packet, uint8_t out[BATTLE_PACKET_SIZE]);
// Reads a wire image. False for a size other than 872 bytes, or a command whose identifier
// does not end within its 64 units; the packet then holds type 0. A party is read with the
// checks of ParseBattleParty.
bool ParseBattlePacket(const uint8_t* bytes, size_t size, CBattlePacket* out);

// The checks on a value from the other machine, against the battle as it stands.
bool IsValidRandomCursor(int cursor);  // 0..999
bool IsValidDieFace(int face);         // 0..5
// A card of the side that can come into play: 0 <= index < count and HP above 0.
bool IsValidLeadCard(int side, int cardIndex);
// Defend, Evade, a switch to a living card that is not the active one, the side's forced
// command, or a selectable skill of the active card at its level that the side can pay for
// and has not used up.
bool IsValidCommand(int side, const wchar_t* skillId, int target);
// The command the side's statuses force this turn, null when none.
const wchar_t* GetForcedCommand(int side);

// The check for a received message of the remote side: its type is the wanted one and its
// values pass the check of that type. A message that fails is logged; the caller drops it
// and goes on waiting.
bool AcceptBattlePacket(const CBattlePacket& packet, int wantedType, int side);
