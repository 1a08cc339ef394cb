/*
 * Turns battle messages into fixed-size byte images and back, and decides whether a received one
 * may be used. Outgoing values go through a Make function and then SerializeBattlePacket. Incoming
 * bytes go through ParseBattlePacket, which judges only the layout, and then AcceptBattlePacket,
 * which judges the values. The lead card and command checks read g_Battle, so the same message can
 * pass at one moment of the battle and fail at another.
 */
#include "battle/battle_packets.h"

#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "battle/battle_setup.h"
#include "battle/battle_sides.h"
#include "battle/side_statuses.h"
#include "battle/skill_registry.h"
#include "data/character_table.h"
#include "data/save_slots.h"
#include "data/skill_table.h"
#include "platform/os/byte_fields.h"
#include "platform/os/os.h"

namespace {

// The offsets follow from the array sizes: six identifiers of 128 bytes from 52 end at 820, six
// int32 levels end at 844, and six int32 keys end at 868, the party's full size.
constexpr int PARTY_IDS_OFFSET = 52;
constexpr int PARTY_LEVELS_OFFSET = 820;
constexpr int PARTY_KEYS_OFFSET = 844;
constexpr int ONLINE_PARTY_CARDS = 3;

CBattlePacket EmptyPacket(int type) {
  CBattlePacket packet{};
  packet.type = type;
  return packet;
}

CBattlePacket ValuePacket(int type, int value) {
  CBattlePacket packet = EmptyPacket(type);
  packet.value = value;
  return packet;
}

bool SkillIs(const wchar_t* a, const wchar_t* b) {
  return std::wcscmp(a, b) == 0;
}

// Whether the side's card index names a card that is in the party and still standing.
bool IsLivingCard(const CBattleSide& side, int cardIndex) {
  // The count is capped at the array's size, so an index that passes can be used on cards.
  const int count = side.cardCount < BATTLE_PARTY_MAX ? side.cardCount : BATTLE_PARTY_MAX;
  return cardIndex >= 0 && cardIndex < count && side.cards[cardIndex].hp > 0;
}

}  // namespace

CBattlePacket MakeRandomCursorPacket(int cursor) {
  return ValuePacket(BP_RANDOM_CURSOR, cursor);
}
CBattlePacket MakeDieFacePacket(int face) {
  return ValuePacket(BP_DIE_FACE, face);
}
CBattlePacket MakeLeadCardPacket(int cardIndex) {
  return ValuePacket(BP_LEAD_CARD, cardIndex);
}

CBattlePacket MakePartyPacket(const CBattleParty& party) {
  CBattlePacket packet = EmptyPacket(BP_PARTY);
  packet.party = party;
  return packet;
}

void SerializeBattleParty(const CBattleParty& party, uint8_t out[BATTLE_PARTY_SIZE]) {
  std::memset(out, 0, BATTLE_PARTY_SIZE);
  PutInt32(out, party.cardCount);
  // The count is written as it stands, but the loop is clamped so that it stays inside the member
  // arrays and the image.
  const int members = ClampPartyCount(party.cardCount);
  for (int i = 0; i < members; ++i) {
    PutUtf16Text(out + PARTY_IDS_OFFSET + i * 2 * BATTLE_ID_CHARS, BATTLE_ID_CHARS, party.characterIds[i],
                 BATTLE_ID_CHARS);
    PutInt32(out + PARTY_LEVELS_OFFSET + 4 * i, party.levels[i]);
    PutInt32(out + PARTY_KEYS_OFFSET + 4 * i, party.cardKeys[i]);
  }
}

void ParseBattleParty(const uint8_t bytes[BATTLE_PARTY_SIZE], CBattleParty* out) {
  *out = CBattleParty{};
  // Clamped before the loop, which relies on it to stay inside the arrays.
  out->cardCount = ClampPartyCount(GetInt32(bytes));
  for (int i = 0; i < out->cardCount; ++i) {
    wchar_t id[BATTLE_ID_CHARS];
    GetUtf16Text(bytes + PARTY_IDS_OFFSET + i * 2 * BATTLE_ID_CHARS, BATTLE_ID_CHARS, id, BATTLE_ID_CHARS);
    if (IsKnownCharacter(id)) CopyCardId(out->characterIds[i], id);
    out->levels[i] = ClampCardLevel(GetInt32(bytes + PARTY_LEVELS_OFFSET + 4 * i));
    out->cardKeys[i] = GetInt32(bytes + PARTY_KEYS_OFFSET + 4 * i);
  }
}

bool IsOnlineParty(const CBattleParty& party) {
  if (party.cardCount != ONLINE_PARTY_CARDS) return false;
  for (int i = 0; i < ONLINE_PARTY_CARDS; ++i)
    if (!IsKnownCharacter(party.characterIds[i])) return false;
  return true;
}

CBattlePacket MakeCommandPacket(const wchar_t* skillId, int target) {
  CBattlePacket packet = EmptyPacket(BP_COMMAND);
  // At most 63 characters are copied into a zeroed array, so the identifier always ends in a
  // terminator. A null identifier leaves it empty.
  if (skillId) std::wcsncpy(packet.skillId, skillId, BATTLE_ID_CHARS - 1);
  packet.target = target;
  return packet;
}

void SerializeBattlePacket(const CBattlePacket& packet, uint8_t out[BATTLE_PACKET_SIZE]) {
  // Clears the bytes that the branches below leave alone: a die face of 4 gives 5 at byte 0, 4 at
  // byte 4 and zeros from byte 8 on.
  std::memset(out, 0, BATTLE_PACKET_SIZE);
  PutInt32(out, packet.type);
  if (packet.type == BP_PARTY) {
    SerializeBattleParty(packet.party, out + BATTLE_PACKET_PARTY_OFFSET);
  } else if (packet.type == BP_COMMAND) {
    PutUtf16Text(out + BATTLE_PACKET_SKILL_OFFSET, BATTLE_ID_CHARS, packet.skillId, BATTLE_ID_CHARS);
    PutInt32(out + BATTLE_PACKET_TARGET_OFFSET, packet.target);
  } else {
    PutInt32(out + BATTLE_PACKET_VALUE_OFFSET, packet.value);
  }
}

bool ParseBattlePacket(const uint8_t* bytes, size_t size, CBattlePacket* out) {
  *out = CBattlePacket{};
  if (!bytes || size != BATTLE_PACKET_SIZE) return false;
  const int type = GetInt32(bytes);
  if (type == BP_PARTY) {
    ParseBattleParty(bytes + BATTLE_PACKET_PARTY_OFFSET, &out->party);
  } else if (type == BP_COMMAND) {
    const uint8_t* field = bytes + BATTLE_PACKET_SKILL_OFFSET;
    bool ended = false;
    // A unit ends the text only when both its bytes are zero; one zero byte is normal, as in the
    // Latin letters of an identifier.
    for (int i = 0; i < BATTLE_ID_CHARS && !ended; ++i) {
      ended = field[2 * i] == 0 && field[2 * i + 1] == 0;
    }
    if (!ended) return false;
    GetUtf16Text(field, BATTLE_ID_CHARS, out->skillId, BATTLE_ID_CHARS);
    out->target = GetInt32(bytes + BATTLE_PACKET_TARGET_OFFSET);
  } else {
    // An unknown type also lands here and parses as a plain value; AcceptBattlePacket is what
    // refuses it.
    out->value = GetInt32(bytes + BATTLE_PACKET_VALUE_OFFSET);
  }
  // Set last, so that a command refused above leaves type 0 behind.
  out->type = type;
  return true;
}

bool IsValidRandomCursor(int cursor) {
  return cursor >= 0 && cursor <= 999;
}
bool IsValidDieFace(int face) {
  return face >= 0 && face <= 5;
}

// The side indexes g_Battle.sides directly, so it must be 0 or 1.
bool IsValidLeadCard(int side, int cardIndex) {
  return IsLivingCard(g_Battle.sides[side], cardIndex);
}

const wchar_t* GetForcedCommand(int side) {
  // A seal wins over a charge; of two charges, the first in the lists.
  if (IsActionSealed(side)) return L"SKL_CMN_STAN";
  // Table order decides between several forcing statuses, not the order in which the side received
  // them.
  for (const CSkillHookBinding& status : g_SkillHookBindings) {
    if (status.hooks->forcedCommand && HasStatusEffect(side, status.skillId))
      return status.hooks->forcedCommand;
  }
  return nullptr;
}

bool IsValidCommand(int side, const wchar_t* skillId, int target) {
  if (!skillId) return false;
  const CBattleSide& s = g_Battle.sides[side];
  if (SkillIs(skillId, L"SKL_CMN_GUARD") || SkillIs(skillId, L"SKL_CMN_AVOID")) return true;
  // The only command whose target is checked. With card 0 active, target 0 is refused, and so is
  // target 2 when that card has 0 HP.
  if (SkillIs(skillId, L"SKL_CMN_CHANGE")) return target != s.activeCard && IsLivingCard(s, target);
  const wchar_t* forced = GetForcedCommand(side);
  // A forced command passes without the level, cost and use checks below.
  if (forced && SkillIs(skillId, forced)) return true;
  const CBattleCard* card = GetActiveCard(side);
  if (!card || !HasSkillAtLevel(card->characterId, card->level, skillId)) return false;
  const CSkillRecord* skill = FindSkill(skillId);
  // SP equal to the cost is enough: 3 SP pays for a cost of 3.
  return skill->selectable != 0 && s.sp >= skill->spCost && IsSkillUnused(side, skillId);
}

bool AcceptBattlePacket(const CBattlePacket& packet, int wantedType, int side) {
  bool ok = packet.type == wantedType;
  if (ok) {
    switch (packet.type) {
      case BP_RANDOM_CURSOR:
        ok = IsValidRandomCursor(packet.value);
        break;
      case BP_DIE_FACE:
        ok = IsValidDieFace(packet.value);
        break;
      case BP_LEAD_CARD:
        ok = IsValidLeadCard(side, packet.value);
        break;
      case BP_COMMAND:
        ok = IsValidCommand(side, packet.skillId, packet.target);
        break;
      // A party ends here even when it is the wanted type; IsOnlineParty is the check made for
      // parties.
      default:
        ok = false;
        break;
    }
  }
  if (!ok) {
    const std::string id = packet.type == BP_COMMAND ? WideToUtf8(packet.skillId) : std::string();
    DebugLog("Battle message dropped: type %d (waiting for %d), value %d, skill \"%s\", target %d.",
             packet.type, wantedType, packet.value, id.c_str(), packet.target);
  }
  return ok;
}
