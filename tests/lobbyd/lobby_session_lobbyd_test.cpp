// Two games meet through a real vellamor-lobbyd, each in its own process with its own network
// object and lobby session: the host creates a lobby and writes its data, the guest finds it in
// the browser's list and joins by that data, both exchange the join messages, a chat line each
// way and keep-alives, and the host notices the guest leave while a third user stays.
#include <gtest/gtest.h>

#include <cwchar>
#include <string>

#include "data/character_table.h"
#include "data/network_profile.h"
#include "data/value_table.h"
#include "lobbyd_harness.h"
#include "online/lobby_messages.h"
#include "online/lobby_session.h"
#include "online/services/steam_network.h"

using namespace lobbyd_test;

namespace {

const wchar_t* const kLobbyName = L"Mira's r\u00f6\u00f6m";

// The start of every game here: the tables, the network object and the player's name.
void StartGame(const wchar_t* name) {
  BuildValueTable();
  BuildCharacterTable();
  g_Network = new CQMRSteamNetwork();
  std::wcscpy(g_NetworkProfile.playerName, name);
  ResetSession();
}

// The last chat line from a peer, or "" (whatever the chat's receive step has taken).
std::wstring LastLine(std::wstring* sender) {
  const std::vector<CQMR_ChatMessage>& lines = g_LobbySession.chat.GetMessages();
  for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
    CQMR_ChatMessage line = *it;
    if (!line.GetSender().empty() && line.GetSender() != g_LobbySession.chat.GetName()) {
      *sender = line.GetSender();
      return line.GetText();
    }
  }
  return L"";
}

// Both machines, every update of the room: the chat's receive step and the keep-alive.
void RoomStep() {
  g_LobbySession.chat.ReceiveMessages();
  if (g_LobbySession.slots[0].index >= 0 && g_LobbySession.slots[1].index >= 0) UpdateKeepAlive();
}

bool Typed(const std::wstring& text) {
  CQMR_ChatInputMessage& line = g_LobbySession.chat.GetInput();
  line.SetActive(true);
  line.InsertText(text);
  return g_LobbySession.chat.SubmitInput();
}

int g_Departed = -1;
void OnMembersChanged(int) {
  const int slot = FindDepartedPlayerSlot();
  if (slot < 0) return;
  g_Departed = slot;
  g_LobbySession.chat.RemovePeer(g_LobbySession.slots[slot].steamId);
  RemovePlayerSlot(slot);
  UpdateLobbyData();
}

int HostScript(Child& self) {
  StartGame(L"Mira");
  CHILD_CHECK(SteamAPI_Init());
  g_Network->ResetLobbyState();
  g_Network->CreateLobby();
  CHILD_CHECK(PumpUntil([] { return g_Network->GetCreateState() == LOBBY_CREATE_DONE; }));
  CLobbySession& s = g_LobbySession;
  s.gameType = 3;
  s.cardRarity = 4;
  s.ownSlot = 0;
  s.isHost = true;
  s.hostSlot = 0;
  s.hostId = SteamUser()->GetSteamID();
  s.lobbyId = g_Network->GetLobbyId();
  s.lobbyName = kLobbyName;
  s.lobbyPassword = L"";
  SetupLobbyChat();
  s.slots[0] = MakePlayerSlot(s.hostId, 0, STATUS_READY, L"Mira", L"CHR_HAZZELIND", 3, 10, 4);
  UpdateLobbyData();
  g_Network->GetLobby()->SetMemberCountHandler(OnMembersChanged);
  CHILD_CHECK(
      PumpUntil([&] { return std::string(SteamMatchmaking()->GetLobbyData(s.lobbyId, "players")) == "1"; }));
  self.Say("ready " + std::to_string(s.lobbyId.ConvertToUint64()));

  // The join request: channel 100 is open to anyone; the slot is granted and the reply goes
  // straight back.
  uint8_t request[PLAYER_INFO_PACKET_SIZE];
  CSteamID guest;
  CHILD_CHECK(
      PumpUntil([&] { return ReadSessionMessage(P2P_JOIN_REQUEST, request, sizeof request, &guest); }));
  CPlayerInfoPacket info;
  CHILD_CHECK(ParsePlayerInfoPacket(request, &info));
  CHILD_CHECK(info.version == LOBBY_PROTOCOL_VERSION);
  CHILD_CHECK(std::wstring(info.player.name) == L"Tavi");
  CHILD_CHECK(CSteamID(info.player.steamId) == guest);
  s.slots[1] = PlayerSlotFromRecord(info.player);
  s.slots[1].steamId = guest;  // the sender the service names, not the record's field
  s.slots[1].index = 1;
  s.slots[1].readyStatus = STATUS_NOT_READY;
  s.chat.AddPeer(guest);
  CJoinReplyPacket reply{};
  reply.result = 1;
  reply.hostSlot = 0;
  reply.gameType = static_cast<int8_t>(s.gameType);
  reply.cardRarity = s.cardRarity;
  reply.slots[0] = PlayerSlotToRecord(s.slots[0]);
  reply.slots[1] = PlayerSlotToRecord(s.slots[1]);
  std::wcscpy(reply.lobbyName, kLobbyName);
  uint8_t replyBytes[JOIN_REPLY_PACKET_SIZE];
  SerializeJoinReplyPacket(reply, replyBytes);
  CHILD_CHECK(
      g_Network->SendPacket(guest, replyBytes, sizeof replyBytes, k_EP2PSendReliable, P2P_JOIN_REPLY));
  UpdateLobbyData();

  // A line each way, and keep-alives from the guest.
  const int64_t guestTick = s.slots[1].keepAliveTick;
  std::wstring sender;
  CHILD_CHECK(PumpUntil([&] {
    RoomStep();
    return LastLine(&sender) == L"hi Mira \u2605";
  }));
  CHILD_CHECK(sender == L"Tavi");
  CHILD_CHECK(Typed(L"hello Tavi"));
  CHILD_CHECK(PumpUntil([&] {
    RoomStep();
    return s.slots[1].keepAliveTick != guestTick;
  }));
  self.Say("joined");

  // A bystander enters; then the guest leaves and the count stays at the number of slots.
  CHILD_CHECK(self.Hear() == "bystander");
  CHILD_CHECK(PumpUntil([&] { return SteamMatchmaking()->GetNumLobbyMembers(s.lobbyId) == 3; }));
  self.Say("three");
  CHILD_CHECK(PumpUntil([&] {
    RoomStep();
    return g_Departed == 1;
  }));
  CHILD_CHECK(SteamMatchmaking()->GetNumLobbyMembers(s.lobbyId) == 2);
  CHILD_CHECK(s.slots[1].index == -1);
  CHILD_CHECK(s.chat.GetPeers().empty());
  CHILD_CHECK(
      PumpUntil([&] { return std::string(SteamMatchmaking()->GetLobbyData(s.lobbyId, "players")) == "1"; }));
  self.Say("noticed");
  ResetSession();
  SteamAPI_Shutdown();
  return 0;
}

int GuestScript(Child& self) {
  StartGame(L"Tavi");
  CHILD_CHECK(self.Hear() == "go");
  CHILD_CHECK(SteamAPI_Init());
  // The lobby from the browser's list, by its data.
  CSteamLobbyBrowser& browser = *g_Network->GetLobbyBrowser();
  CLobbyEntry found;
  CHILD_CHECK(PumpUntil([&] {
    browser.RequestLobbyList();
    if (!PumpUntil([&] { return browser.GetListState() == LOBBY_LIST_COMPLETE; }, 3000)) return false;
    for (const CLobbyEntry& e : browser.GetLobbies())
      if (e.name == kLobbyName && e.hasMetadata) found = e;
    return found.lobbyId.IsValid();
  }));
  CHILD_CHECK(found.players == L"1");
  CHILD_CHECK(found.isPublic == L"1");
  CHILD_CHECK(found.gameType == L"3");
  CHILD_CHECK(found.cardRarity == L"4");
  CHILD_CHECK(found.hostId.IsValid());
  g_Network->JoinLobby(found.lobbyId);
  CHILD_CHECK(PumpUntil([] { return g_Network->GetJoinState() == LOBBY_JOIN_ENTERED; }));

  CPlayerInfoPacket info{};
  info.version = LOBBY_PROTOCOL_VERSION;
  CPlayerSlot own = MakePlayerSlot(SteamUser()->GetSteamID(), -1, 0, L"Tavi", L"CHR_UDRIK", 1, 0, 0);
  info.player = PlayerSlotToRecord(own);
  uint8_t request[PLAYER_INFO_PACKET_SIZE];
  SerializePlayerInfoPacket(info, request);
  CHILD_CHECK(
      g_Network->SendPacket(found.hostId, request, sizeof request, k_EP2PSendReliable, P2P_JOIN_REQUEST));

  uint8_t replyBytes[JOIN_REPLY_PACKET_SIZE];
  CSteamID from;
  CHILD_CHECK(PumpUntil([&] {
    return ReadSessionMessage(P2P_JOIN_REPLY, replyBytes, sizeof replyBytes, &from) && from == found.hostId;
  }));
  CJoinReplyPacket reply;
  CHILD_CHECK(ParseJoinReplyPacket(replyBytes, &reply));
  CHILD_CHECK(reply.result == 1);
  CLobbySession& s = g_LobbySession;
  s.isHost = false;
  s.ownSlot = 1;
  s.hostSlot = reply.hostSlot;
  s.hostId = found.hostId;
  s.lobbyId = g_Network->GetLobbyId();
  s.gameType = reply.gameType;
  s.cardRarity = reply.cardRarity;
  s.lobbyName = reply.lobbyName;
  SetupLobbyChat();
  s.slots[0] = PlayerSlotFromRecord(reply.slots[0]);
  s.slots[1] = PlayerSlotFromRecord(reply.slots[1]);
  s.chat.AddPeer(s.hostId);
  CHILD_CHECK(std::wstring(s.slots[0].name) == L"Mira");
  CHILD_CHECK(s.lobbyName == kLobbyName);

  const int64_t hostTick = s.slots[0].keepAliveTick, ownTick = s.slots[1].keepAliveTick;
  CHILD_CHECK(Typed(L"hi Mira \u2605"));
  std::wstring sender;
  // Until the host's line and keep-alive came and one of its own went out.
  CHILD_CHECK(PumpUntil([&] {
    RoomStep();
    return LastLine(&sender) == L"hello Tavi" && s.slots[0].keepAliveTick != hostTick &&
           s.slots[1].keepAliveTick != ownTick;
  }));
  CHILD_CHECK(sender == L"Mira");
  self.Say("chatted");
  CHILD_CHECK(self.Hear() == "leave");
  ResetSession();
  PumpUntil([] { return false; }, 200);  // the leave goes out before the connection closes
  SteamAPI_Shutdown();
  return 0;
}

int BystanderScript(Child& self, CSteamID lobby) {
  StartGame(L"Oren");
  CHILD_CHECK(SteamAPI_Init());
  g_Network->JoinLobby(lobby);
  CHILD_CHECK(PumpUntil([] { return g_Network->GetJoinState() == LOBBY_JOIN_ENTERED; }));
  self.Say("in");
  CHILD_CHECK(self.Hear() == "done");
  SteamAPI_Shutdown();
  return 0;
}

TEST_F(LobbydRelayLogTest, TwoGamesMeetChatKeepAliveAndNoticeADepartureWithABystanderPresent) {
  Child host, guest, bystander;
  const uint16_t port = service.Port();
  host.Start(Home("host"), 701, SecretOf('7'), "Mira", port, HostScript);
  guest.Start(Home("guest"), 702, SecretOf('8'), "Tavi", port, GuestScript);
  const std::string ready = host.Hear();
  ASSERT_EQ(ready.rfind("ready ", 0), 0u) << ready;
  const CSteamID lobby(std::stoull(ready.substr(6)));
  guest.Say("go");
  ASSERT_EQ(guest.Hear(), "chatted");
  ASSERT_EQ(host.Hear(), "joined");
  bystander.Start(Home("bystander"), 703, SecretOf('9'), "Oren", port,
                  [lobby](Child& self) { return BystanderScript(self, lobby); });
  ASSERT_EQ(bystander.Hear(), "in");
  host.Say("bystander");
  ASSERT_EQ(host.Hear(), "three");
  guest.Say("leave");
  EXPECT_EQ(guest.Wait(), 0);
  EXPECT_EQ(host.Hear(), "noticed");
  EXPECT_EQ(host.Wait(), 0);
  bystander.Say("done");
  EXPECT_EQ(bystander.Wait(), 0);
  // The chat travelled as 640-byte messages, and nothing of the session reached the log but
  // its frames' sizes and keys.
  const std::string log = Log();
  EXPECT_NE(log.find("relay from=702 to=701 channel=106 size=640"), std::string::npos);
  EXPECT_NE(log.find("relay from=701 to=702 channel=106 size=640"), std::string::npos);
  EXPECT_NE(log.find("relay from=702 to=701 channel=108 size=4"), std::string::npos);
  EXPECT_NE(log.find("relay from=702 to=701 channel=100 size=800"), std::string::npos);
  EXPECT_NE(log.find("relay from=701 to=702 channel=101 size=1592"), std::string::npos);
  EXPECT_EQ(log.find("hi Mira"), std::string::npos);
}

}  // namespace
