// Shared by the hub tests: a hub of four logged-on users and recorders for callbacks and
// call results.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "platform/steam/steam_api.h"
#include "platform/steam_hub/steam_hub.h"

enum { ALICE = 0, BOB = 1, CAROL = 2, DAVE = 3 };

// Every record of kind P delivered to the user that was current when it was made.
template <class P>
struct Recorder {
  std::vector<P> got;
  CCallback<Recorder, P> callback{this, &Recorder::On};
  void On(P* p) { got.push_back(*p); }
};

// The result of one call.
template <class P>
struct Result {
  std::optional<P> got;
  bool ioFailure = false;
  CCallResult<Result, P> slot;
  void Wait(SteamAPICall_t call) {
    got.reset();
    slot.Set(call, this, &Result::On);
  }
  void On(P* p, bool io) {
    got = *p;
    ioFailure = io;
  }
};

class HubTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(hub.LogOnAll()); }

  // Runs the callbacks of one user and leaves that user current.
  void Run(int user) {
    hub.Use(user);
    SteamAPI_RunCallbacks();
  }
  CSteamID Id(int user) const { return hub.UserId(user); }

  // user creates a public lobby of the given size and sees it; the lobby's id.
  CSteamID CreateLobby(int user, int maxMembers = 8, ELobbyType type = k_ELobbyTypePublic) {
    hub.Use(user);
    Result<LobbyCreated_t> created;
    created.Wait(SteamMatchmaking()->CreateLobby(type, maxMembers));
    Run(user);
    EXPECT_TRUE(created.got.has_value());
    if (!created.got || created.got->m_eResult != k_EResultOK) return CSteamID();
    return CSteamID(created.got->m_ulSteamIDLobby);
  }

  // host's public lobby with the members in it, every member's session accepted by the host,
  // who is left current.
  CSteamID LobbyWithAcceptedMembers(int host, std::initializer_list<int> members) {
    const CSteamID lobby = CreateLobby(host);
    for (int u : members) EXPECT_EQ(Join(u, lobby), k_EChatRoomEnterResponseSuccess);
    hub.RunAll();
    hub.Use(host);
    for (int u : members) SteamNetworking()->AcceptP2PSessionWithUser(Id(u));
    return lobby;
  }

  // user asks to join; the enter response (0 when nothing came).
  uint32_t Join(int user, CSteamID lobby) {
    hub.Use(user);
    Result<LobbyEnter_t> entered;
    entered.Wait(SteamMatchmaking()->JoinLobby(lobby));
    Run(user);
    return entered.got ? entered.got->m_EChatRoomEnterResponse : 0;
  }

  bool Send(int from, int to, const std::string& text, int channel) {
    hub.Use(from);
    return SteamNetworking()->SendP2PPacket(Id(to), text.data(), static_cast<uint32_t>(text.size()),
                                            k_EP2PSendReliable, channel);
  }

  // Every message waiting for user on the channel, as (sender, text).
  std::vector<std::pair<CSteamID, std::string>> Drain(int user, int channel) {
    hub.Use(user);
    std::vector<std::pair<CSteamID, std::string>> out;
    uint32_t size = 0;
    while (SteamNetworking()->IsP2PPacketAvailable(&size, channel)) {
      std::string buffer(size, '\0');
      uint32_t read = 0;
      CSteamID from;
      if (!SteamNetworking()->ReadP2PPacket(buffer.data(), size, &read, &from, channel)) break;
      buffer.resize(read);
      out.emplace_back(from, buffer);
    }
    return out;
  }

  CSteamHub hub{4};
};
