// CSteamHub: the in-process backend for tests. It runs the lobby service's own rules (with an
// in-memory store and a clock the test moves) and gives it several users, each a full Steam
// client. Use(i) makes SteamAPI_* and the interface accessors act as user i, so a test can
// play both machines of a session; each user's callbacks still run only inside that user's
// SteamAPI_RunCallbacks.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/steam/steam_client.h"

namespace lobby {
class CLobbyService;
class ILobbyStore;
}  // namespace lobby

class CHubTransport;

class CSteamHub {
 public:
  // Users are named "Alice", "Bob", "Carol", "Dave", ... unless names are given.
  explicit CSteamHub(int users = 4, std::vector<std::string> names = {});
  ~CSteamHub();
  CSteamHub(const CSteamHub&) = delete;
  CSteamHub& operator=(const CSteamHub&) = delete;

  void Use(int user);
  CSteamID UserId(int user) const;
  CSteamClient& Client(int user) { return *m_clients.at(static_cast<size_t>(user)); }
  // Before the users log on: each lists the other in its identity.
  void MakeFriends(int a, int b);
  // Every user logs on (SteamAPI_Init as that user); the current user is unchanged.
  bool LogOnAll();
  // Runs SteamAPI_RunCallbacks for every user in turn; the current user is unchanged.
  void RunAll();

  // A service that goes away drops every connection and forgets every lobby; stored stats stay.
  void SetServiceUp(bool up);
  // Moves the service's clock and the users' timers.
  void AdvanceTime(uint32_t ms);
  uint32_t Now() const { return m_now; }
  // Frames the service received from all users since the hub started.
  uint64_t FramesReceived() const { return m_framesReceived; }
  lobby::CLobbyService& Service() { return *m_service; }

 private:
  friend class CHubTransport;
  class COutput;
  void StartService();
  void ConnOpened(uint64_t conn);
  void ConnGone(uint64_t conn);

  std::unique_ptr<lobby::ILobbyStore> m_store;
  std::unique_ptr<COutput> m_output;
  std::unique_ptr<lobby::CLobbyService> m_service;
  std::vector<CSteamIdentity> m_identities;
  std::vector<std::unique_ptr<CSteamClient>> m_clients;
  std::vector<CHubTransport*> m_transports;
  bool m_up = true;
  uint32_t m_now = 1000;
  uint64_t m_nextConn = 1;
  uint64_t m_framesReceived = 0;
};
