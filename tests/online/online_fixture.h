// The online layer on the in-process hub: Alice plays the game (her network object is g_Network,
// her session g_LobbySession), the other users are played with plain Steam calls. The 64-bit
// millisecond clock is the test's.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "message_bytes.h"
#include "online/lobby_session.h"
#include "online/services/steam_network.h"
#include "platform/os/os.h"
#include "platform/steam/steam_api.h"
#include "platform/steam_hub/steam_hub.h"
#include "steam/hub_fixture.h"

enum { ERIN = 4 };

inline uint64_t& FakeMs() {
  static uint64_t now = 0;
  return now;
}
inline uint64_t FakeClock() {
  return FakeMs();
}

class OnlineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    BuildGameTables();
    FakeMs() = 5'000'000;
    OsSetTickSource64(FakeClock);
    BeforeLogOn();
    ASSERT_TRUE(hub.LogOnAll());
    hub.Use(ALICE);
    network = std::make_unique<CQMRSteamNetwork>();
    g_Network = network.get();
    ResetSession();
  }
  void TearDown() override {
    hub.Use(ALICE);
    ResetSession();
    g_Network = nullptr;
    network.reset();
    OsSetTickSource64(nullptr);
  }
  // Friendships are made here, before anyone logs on.
  virtual void BeforeLogOn() {}

  void Run(int user) {
    hub.Use(user);
    SteamAPI_RunCallbacks();
    hub.Use(ALICE);
  }
  void RunAll() {
    hub.RunAll();
    hub.Use(ALICE);
  }
  void Advance(uint64_t ms) {
    FakeMs() += ms;
    hub.AdvanceTime(static_cast<uint32_t>(ms));
  }
  CSteamID Id(int user) const { return hub.UserId(user); }

  // Alice's game creates a lobby; its id.
  CSteamID AliceCreates() {
    hub.Use(ALICE);
    g_Network->ResetLobbyState();
    g_Network->CreateLobby();
    Run(ALICE);
    EXPECT_EQ(g_Network->GetCreateState(), LOBBY_CREATE_DONE);
    return g_Network->GetLobbyId();
  }
  // Another user creates a lobby with plain calls; its id.
  CSteamID Creates(int user, int maxMembers = 8, ELobbyType type = k_ELobbyTypePublic) {
    hub.Use(user);
    Result<LobbyCreated_t> created;
    created.Wait(SteamMatchmaking()->CreateLobby(type, maxMembers));
    Run(user);
    return created.got ? CSteamID(created.got->m_ulSteamIDLobby) : CSteamID();
  }
  // A user joins with plain calls; the enter response.
  uint32_t Joins(int user, CSteamID lobby) {
    hub.Use(user);
    Result<LobbyEnter_t> entered;
    entered.Wait(SteamMatchmaking()->JoinLobby(lobby));
    Run(user);
    return entered.got ? entered.got->m_EChatRoomEnterResponse : 0;
  }
  void SetData(int user, CSteamID lobby, const char* key, const char* value) {
    hub.Use(user);
    SteamMatchmaking()->SetLobbyData(lobby, key, value);
    hub.Use(ALICE);
  }
  bool SendRaw(int from, int to, const std::vector<uint8_t>& bytes, int channel) {
    hub.Use(from);
    const bool ok = SteamNetworking()->SendP2PPacket(
        Id(to), bytes.data(), static_cast<uint32_t>(bytes.size()), k_EP2PSendReliable, channel);
    hub.Use(ALICE);
    return ok;
  }
  // What has come for a user on a channel, as (sender, bytes), after that user's callbacks.
  std::vector<std::pair<CSteamID, std::vector<uint8_t>>> Received(int user, int channel) {
    hub.Use(user);
    SteamAPI_RunCallbacks();
    std::vector<std::pair<CSteamID, std::vector<uint8_t>>> out;
    uint32_t size = 0;
    while (SteamNetworking()->IsP2PPacketAvailable(&size, channel)) {
      std::vector<uint8_t> buffer(size);
      uint32_t read = 0;
      CSteamID from;
      if (!SteamNetworking()->ReadP2PPacket(buffer.data(), size, &read, &from, channel)) break;
      buffer.resize(read);
      out.emplace_back(from, buffer);
    }
    hub.Use(ALICE);
    return out;
  }
  void Accept(int user, int from) {
    hub.Use(user);
    SteamNetworking()->AcceptP2PSessionWithUser(Id(from));
    hub.Use(ALICE);
  }

  // Alice hosts her lobby in slot 0 with the given user in slot 1 (both ready flags as the room
  // keeps them).
  void AliceHosts(CSteamID lobby, int guest) {
    CLobbySession& s = g_LobbySession;
    s.isHost = true;
    s.hostSlot = 0;
    s.ownSlot = 0;
    s.hostId = Id(ALICE);
    s.lobbyId = lobby;
    s.gameType = 2;
    s.cardRarity = 4;
    s.slots[0] = MakePlayerSlot(Id(ALICE), 0, STATUS_READY, L"Alice", CARD_A, 3, 10, 4);
    if (guest >= 0) {
      s.slots[1] = MakePlayerSlot(Id(guest), 1, STATUS_NOT_READY, L"Tavi", CARD_B, 1, 0, 0);
      s.chat.AddPeer(Id(guest));
    }
  }
  // Alice is the client in slot 1 of host's lobby.
  void AliceJoins(CSteamID lobby, int host) {
    CLobbySession& s = g_LobbySession;
    s.isHost = false;
    s.hostSlot = 0;
    s.ownSlot = 1;
    s.hostId = Id(host);
    s.lobbyId = lobby;
    s.slots[0] = MakePlayerSlot(Id(host), 0, STATUS_READY, L"Host", CARD_B, 5, 1, 1);
    s.slots[1] = MakePlayerSlot(Id(ALICE), 1, STATUS_NOT_READY, L"Alice", CARD_A, 3, 10, 4);
    s.chat.AddPeer(Id(host));
  }

  CSteamHub hub{5};
  std::unique_ptr<CQMRSteamNetwork> network;
};
