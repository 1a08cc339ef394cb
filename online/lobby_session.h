// The lobby session g_LobbySession: what both machines of a match keep about their meeting (the
// lobby chat, who hosts, the lobby's rules, the two player slots) and the small operations on
// it: routing to the session's other member, the sender check every reader applies, the
// keep-alive, the lobby's metadata, the start seed. The host always sits in slot 0.
#pragma once

#include <cstdint>
#include <string>

#include "battle/battle_records.h"
#include "online/chat.h"
#include "online/lobby_messages.h"
#include "platform/wire/steam_id.h"

constexpr int SESSION_SLOTS = 2;

struct CPlayerSlot {
  CSteamID steamId;       // invalid when free
  int8_t index;           // -1 free; 0 or more occupied
  uint8_t readyStatus;    // ReadyStatus, 0 after a reset
  int64_t keepAliveTick;  // own slot: last keep-alive sent; other slot: last one received
  wchar_t name[NAME_CHARS];
  wchar_t avatarId[NAME_CHARS];
  int level;
  int onlineGames;
  int onlineWins;
  CBattleParty party;
};

struct CLobbySession {
  CLobbySession();

  CQMR_P2PChat chat;  // its peers are the other session members
  int hostSlot;
  int ownSlot;
  bool isHost;
  int gameType;
  int cardRarity;
  int8_t stage;  // 0..18, chosen by the host at each start
  CSteamID lobbyId;
  CSteamID hostId;
  std::wstring lobbyName;
  std::wstring lobbyPassword;  // empty: a public lobby; never written to a log
  CPlayerSlot slots[SESSION_SLOTS];
  int64_t lastSteamCheck;
};

extern CLobbySession g_LobbySession;

// Leaves the lobby, closes the sessions with the other slots and empties the record (the stage
// stays).
void ResetSession();
void ResetPlayerSlot(CPlayerSlot& slot);
// Closes the session with the slot's player and frees it; any other number does nothing.
void RemovePlayerSlot(int slot);
CPlayerSlot MakePlayerSlot(CSteamID id, int index, int readyStatus, const std::wstring& name,
                           const std::wstring& avatarId, int level, int games, int wins);
CPlayerSlotRecord PlayerSlotToRecord(const CPlayerSlot& slot);
// This machine's player info (channels 100 and 107): the protocol version, the password and the
// own record (own Steam ID, no slot, no status, the profile's name and avatar, the given stats).
CPlayerInfoPacket MakeOwnPlayerInfo(const std::wstring& password, int level, int games, int wins);
CPlayerSlot PlayerSlotFromRecord(const CPlayerSlotRecord& record);
// The chat as the lobby shows it; the caller sets its font.
void SetupLobbyChat();
// Whether a message from sender belongs to the session: on a client the host only, on the host
// the player of the other slot only.
bool IsSessionPeer(CSteamID sender);
// Tells Steam the channels the game reads, so a message on any other is dropped as it arrives.
void InstallLobbyChannels();
// Once both slots are taken, every channel but the join request's takes messages from the
// other slot's player only, in the room and through the battle; a free slot lifts the rule.
void UpdateMatchOpponent();
// One reliable message on the channel: from a client to the host, from the host to every other
// occupied slot. The last send's result, false when nothing was sent.
bool SendToPeers(const void* data, uint32_t size, int channel);
// One step: takes a waiting keep-alive from the session peer, and sends one when the last went
// out more than 2000 ms ago.
void UpdateKeepAlive();
// "hostid", "lobbyname", "ispublic", "players", "gametype", "cardrarity" of the session's lobby.
void UpdateLobbyData();
void ReadPlayerStats(int& level, int& games, int& wins);
// A new seed in 0..range-1 other than the old one; false (the seed unchanged) for a range below 2,
// in which no other value exists.
bool PickNewSeed(int& seed, int range);
std::string IntToText(int value);
std::string Uint64ToText(uint64_t value);

// The reading every peer-to-peer reader shares: the next waiting message of the channel into a
// buffer of capacity bytes, zeroed first, so a shorter message reads as zeros past its end and a
// longer one is cut. False when nothing waits or the read failed.
bool ReadSessionMessage(int channel, uint8_t* buffer, uint32_t capacity, CSteamID* sender);

// One waiting battle message of the awaited type from a session peer. A message from anyone
// else, or of another type, is consumed and dropped.
bool ReceiveBattlePacket(int type, CBattlePacket* out);
// The battle sends and reads its messages through the session, and watches over an online
// battle through it: the quit messages, the players who left, the time of the last Steam check,
// the other player's cancel of the start.
void InstallBattleLink();

// Reads the party messages' channel for the other player's cancel of the start of this seed;
// anything else waiting there (a message of another start, a stranger's) is dropped. True when
// the cancel came.
bool ReadStartCancel(int seed);
// The start of this seed goes into the battle. A machine that gives a start up after its go
// signal tells the other with the cancel, and one that sent it never goes into the battle; so
// until the other player's battle shows itself (a battle or quit message from it), the battle
// asks the link whether that cancel came, and ends unplayed when it did. Without a start watched
// the link tells the battle the other player is in it.
void WatchStartCancel(int seed);
// Drops whatever waits on the battle's, the go signal's and the quit's channels: what a start
// that was called off left behind (an echo that came late, a battle's first message) must not
// count in the next start. Nothing of a new start can be there before its parties are sent.
void DropStaleStartMessages();

// The occupied slot, other than the own one, whose player is no longer a member of the lobby;
// -1 when every slot player is still there. Asked at every member change, whatever the count,
// so a departure is seen even while a third user sits in the lobby.
int FindDepartedPlayerSlot();
