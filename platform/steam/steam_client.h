// CSteamClient: one user's side of the lobby service. It owns the connection (through a
// transport: a TCP socket, or the in-process hub), the copy of the service's state the getters
// answer from, the incoming peer-to-peer queues, the registered callbacks and the pending calls.
// Everything it receives is applied and delivered inside Pump, which SteamAPI_RunCallbacks runs.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/steam/steam_api.h"
#include "platform/steam/steam_identity.h"
#include "platform/wire/lobby_protocol.h"

// A byte stream to the service.
class ISteamTransport {
 public:
  virtual ~ISteamTransport() = default;
  // Is the service there? 1 yes, -1 no, 0 not known yet (a probe is under way). Waits up to
  // waitMs for the answer.
  virtual int Probe(uint32_t waitMs) = 0;
  // Starts a connection when none is open or under way and waits up to waitMs: 1 connected,
  // 0 still connecting, -1 failed.
  virtual int Connect(uint32_t waitMs) = 0;
  // Queues bytes and writes what the connection takes now; false once it is broken.
  virtual bool Send(const uint8_t* data, size_t size) = 0;
  virtual bool Flush() = 0;
  // Appends up to max bytes that arrived, waiting up to waitMs for the first; false when the
  // connection closed or failed.
  virtual bool Receive(std::vector<uint8_t>& into, size_t max, uint32_t waitMs) = 0;
  virtual void Close() = 0;
  virtual bool IsConnected() const = 0;
  // A real network needs keep-alives to notice a service that vanished without a word.
  virtual bool NeedsKeepAlive() const { return true; }
};

// Milliseconds of a monotonic clock.
uint32_t SteamMonotonicMs();

std::unique_ptr<ISteamTransport> MakeSocketTransport(const std::string& host, uint16_t port);

class CSteamClient {
 public:
  CSteamClient(const CSteamIdentity& identity, std::unique_ptr<ISteamTransport> transport);
  ~CSteamClient();
  CSteamClient(const CSteamClient&) = delete;
  CSteamClient& operator=(const CSteamClient&) = delete;

  // SteamAPI_* for this user.
  bool IsRunning();
  bool Init();
  void Pump();
  void Shutdown();
  bool IsInitialized() const { return m_initialized; }
  bool IsLoggedOn() const { return m_state == STATE_LOGGED_ON; }
  CSteamID GetSteamID() const { return MakeUserSteamID(m_identity.accountId); }
  const CSteamIdentity& Identity() const { return m_identity; }
  // Milliseconds for the connection's timers (keep-alive, reconnect); a monotonic clock unless
  // a test hub gives its own.
  void SetClock(const uint32_t* nowMs) { m_clock = nowMs; }

  // Registration (steam_callbacks.h).
  void RegisterCallback(CCallbackBase* callback, int iCallback);
  void UnregisterCallback(CCallbackBase* callback);
  void RegisterCallResult(CCallbackBase* callback, SteamAPICall_t call);
  void UnregisterCallResult(CCallbackBase* callback, SteamAPICall_t call);
  static void UnregisterCallbackAnywhere(CCallbackBase* callback);
  static void UnregisterCallResultAnywhere(CCallbackBase* callback, SteamAPICall_t call);

  ISteamUser m_user;
  ISteamFriends m_friends;
  ISteamMatchmaking m_matchmaking;
  ISteamNetworking m_networking;
  ISteamUserStats m_userStats;
  ISteamUtils m_utils;

 private:
  friend class ISteamUser;
  friend class ISteamFriends;
  friend class ISteamMatchmaking;
  friend class ISteamNetworking;
  friend class ISteamUserStats;
  friend class ISteamUtils;

  enum State { STATE_OFFLINE, STATE_CONNECTING, STATE_HELLO_SENT, STATE_LOGGED_ON };
  enum CallKind {
    CALL_LOBBY_CREATED,
    CALL_LOBBY_ENTER,
    CALL_LOBBY_LIST,
    CALL_GLOBAL_STATS,
    CALL_LEADERBOARD
  };

  struct Member {
    CSteamID id;
    std::map<std::string, std::string> data;
  };
  struct Lobby {
    CSteamID id;
    CSteamID owner;
    uint8_t type = 0;
    int maxMembers = 0;
    bool joinable = true;
    bool isMember = false;
    int memberCount = 0;
    std::map<std::string, std::string> data;
    std::vector<Member> members;
  };
  struct Packet {
    CSteamID from;
    std::vector<uint8_t> data;
  };
  struct Stat {
    uint8_t type = lobby::STAT_TYPE_INT;
    int32_t ivalue = 0;
    float fvalue = 0.0f;
  };
  struct Achievement {
    bool achieved = false;
    std::string displayName;
    std::string description;
    std::string hidden;
  };
  struct FriendInfo {
    CSteamID id;
    bool online = false;
    AppId_t app = 0;
    CSteamID lobby;
  };
  struct Event {
    int iCallback = 0;
    SteamAPICall_t call = k_uAPICallInvalid;  // a call result when set
    bool ioFailure = false;
    std::vector<uint8_t> record;
  };

  // Connection.
  bool Advance(uint32_t waitMs);
  bool SendFrame(const std::vector<uint8_t>& frame);
  void SendHello();
  void OnConnectionLost(const char* why);
  void ForgetServiceState();
  uint32_t Now() const;

  // Incoming messages.
  void Process(const std::vector<uint8_t>& body);
  void ApplySnapshot(const lobby::LobbySnapshot& s, bool member);
  void ApplyStats(const std::vector<lobby::StatValue>& stats);
  Lobby* FindLobby(CSteamID id);
  Lobby* FindMemberLobby(CSteamID id);
  bool SharesLobbyWith(CSteamID user) const;

  // Delivery.
  template <class T>
  void Post(const T& record) {
    PostRaw(T::k_iCallback, k_uAPICallInvalid, false, &record, sizeof record);
  }
  template <class T>
  void PostResult(SteamAPICall_t call, bool ioFailure, const T& record) {
    PostRaw(T::k_iCallback, call, ioFailure, &record, sizeof record);
  }
  void PostRaw(int iCallback, SteamAPICall_t call, bool ioFailure, const void* data, size_t size);
  void Deliver();
  SteamAPICall_t NewCall(CallKind kind);

  CSteamIdentity m_identity;
  std::unique_ptr<ISteamTransport> m_transport;
  const uint32_t* m_clock = nullptr;
  State m_state = STATE_OFFLINE;
  bool m_initialized = false;
  bool m_refused = false;
  bool m_inPump = false;
  int m_probeResult = 0;
  uint32_t m_lastProbe = 0;
  uint32_t m_lastConnectAttempt = 0;
  uint32_t m_lastSend = 0;
  uint32_t m_lastReceive = 0;
  lobby::FrameDecoder m_decoder;
  std::vector<uint8_t> m_readBuffer;

  std::vector<CCallbackBase*> m_callbacks;
  std::map<SteamAPICall_t, CCallbackBase*> m_callResults;
  std::map<SteamAPICall_t, CallKind> m_pendingCalls;
  SteamAPICall_t m_nextCall = 1;
  std::deque<Event> m_events;

  // The copy of the service's state.
  std::map<uint64_t, Lobby> m_lobbies;
  std::vector<CSteamID> m_lastList;
  std::map<uint64_t, std::string> m_names;
  std::vector<FriendInfo> m_friendList;
  lobby::LobbyListRequest m_listFilters;

  // Peer-to-peer. Each channel keeps one queue per sender and reads take the senders in turn,
  // so what one sender queues bounds only its own share and delays nobody else's messages.
  struct SenderQueue {
    std::deque<Packet> packets;
    size_t bytes = 0;
  };
  struct ChannelQueue {
    std::map<uint64_t, SenderQueue> senders;
    uint64_t lastServed = 0;  // the sender of the last message read
  };
  void QueueIncoming(CSteamID from, int channel, std::vector<uint8_t> data);
  // The sender whose message the channel's next read takes; null when nothing waits.
  SenderQueue* NextSender(int channel, uint64_t* sender);
  Packet TakeFrom(int channel, uint64_t sender);  // the sender's next message on the channel
  // Drops every waiting message for which drop(channel, sender) holds.
  void DropIncoming(const std::function<bool(int, uint64_t)>& drop);
  // Whether a message from the sender on the channel is taken: a session this user opened and
  // a channel it reads, from the channel's one peer where it has one.
  bool TakesFrom(int channel, uint64_t sender) const;

  std::map<int, ChannelQueue> m_incoming;
  std::map<uint64_t, size_t> m_incomingBytesBySender;
  std::set<uint64_t> m_sessionRequests;  // users whose request this user has not answered
  std::set<uint64_t> m_openSessions;     // users whose messages this user takes
  std::set<int> m_readChannels;          // empty: every channel is read
  CSteamID m_channelPeer;                // when valid, the only sender of m_peerChannels
  std::set<int> m_peerChannels;

  // Stats of this user.
  bool m_statsReceived = false;
  std::map<std::string, Stat> m_stats;
  std::map<std::string, Achievement> m_achievements;
  bool m_globalStatsReceived = false;
  std::map<std::string, int64_t> m_globalStats;
  std::map<SteamLeaderboard_t, std::pair<std::string, int>> m_leaderboards;
};

// The user SteamAPI_* and the interface accessors act for. Normally the player (made on first
// use from the identity file); a test hub switches it between its users.
CSteamClient* SteamClient_Current();
void SteamClient_SetCurrent(CSteamClient* client);  // null: back to the player
