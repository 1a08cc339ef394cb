// CLobbyService: the lobby service's rules, without sockets. The daemon (lobbyd_main.cpp) and
// the in-process test hub feed it frame bodies from connections and carry its frames back.
//
// Users log on with a user id and a secret; the first contact binds the id to the secret's
// digest, and later logons must present the same secret. A user is in at most one lobby.
// Lobby data is written by the owner only; ownership passes to the longest-standing member
// when the owner leaves; an empty lobby is gone. Peer-to-peer messages go only between members
// of the same lobby, with the sender taken from the connection; the first message to a user
// who has not accepted the sender is held and raises that user's session request, which
// expires after a while with a connect failure for the sender.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/wire/lobby_protocol.h"
#include "server/lobby_delivery.h"
#include "server/lobby_schema.h"
#include "server/lobby_store.h"
#include "server/log_limit.h"
#include "server/write_pacer.h"

namespace lobby {

typedef uint64_t ConnId;

struct ServiceConfig {
  uint32_t sessionRequestTimeoutMs = 10000;
  uint32_t helloTimeoutMs = 10000;
  uint32_t idleTimeoutMs = 60000;
  size_t maxLobbies = 20000;
  size_t maxHeldMessages = 256;  // per receiver and sender while a request waits
  size_t maxHeldBytes = 1024 * 1024;
  // A line for every relayed message: off unless asked for, as it costs a log line a message.
  bool logRelays = false;
  // Lobby lists: entries per reply, the longest value of a listed key (a longer one is left
  // out; a data request reads it), and one answer per connection in this many milliseconds,
  // later requests answered when that time has passed.
  int maxListResults = 100;
  size_t maxListValueBytes = 256;
  uint32_t listIntervalMs = 1000;
  // New accounts one address may make in a window; 0: no limit.
  uint32_t newAccountsPerAddress = 5;
  uint32_t newAccountWindowMs = 60000;
  // New accounts all addresses together may make in that window; 0: no limit. Both count
  // connections that have an address only.
  uint32_t newAccountsTotal = 1000;
  // A user's change of one integer stat counts (is stored and added to its global stat) once
  // in this many milliseconds; a change that comes sooner waits for the interval to pass, and
  // the latest one waiting counts then (the user reads it back meanwhile). 0: no limit.
  uint32_t statIntervalMs = 0;
  // Lobby-data requests: one lobby's data answered to a connection once in this many
  // milliseconds and at most dataReadsPerInterval answers to it in that time; a request that
  // comes sooner waits and is answered when it may be (with the data of that moment), one
  // that asks again for a lobby already waiting joins it. 0: no limit.
  uint32_t dataIntervalMs = 0;
  uint32_t dataReadsPerInterval = 20;
  // Lobby-data and member-data writes: one key of one writer is told to the lobby's members once
  // in this many milliseconds; a write that comes sooner is stored at once and told, with the
  // value of that moment, when the interval has passed. 0: no limit.
  uint32_t dataWriteIntervalMs = 0;
  // Lines of one kind a second: refusals and errors, and other events.
  unsigned refusalLinesPerSecond = 20;
  unsigned eventLinesPerSecond = 1000;
  // Bytes all kinds of line together may add to the log a second, in bursts of two seconds'
  // worth; 0: no limit over all kinds.
  size_t logBytesPerSecond = 0;
};

class IServiceOutput {
 public:
  virtual ~IServiceOutput() = default;
  // A frame of the service's own for the connection: an answer to what it asked, or news of the
  // service itself.
  virtual void Send(ConnId conn, const std::vector<uint8_t>& frame) = 0;
  // A frame sent on behalf of the member on connection `from` (a relayed message, its data, its
  // entry or departure). The socket loop bounds what one member may have waiting for one
  // receiver; past that, the member's further frames to that receiver are delayed and then
  // dropped, never anyone else's: false when this one was dropped.
  virtual bool SendFrom(ConnId conn, ConnId from, const std::vector<uint8_t>& frame) {
    (void)from;
    Send(conn, frame);
    return true;
  }
  // A change of lobby state for the connection, on behalf of `from`: an output that keeps
  // delivery's rules (CDelivery) takes it and asks the service for its frames when it writes
  // them; false when the service is to send its frames now.
  virtual bool SendState(ConnId conn, ConnId from, const StateItem& change) {
    (void)conn;
    (void)from;
    (void)change;
    return false;
  }
  // The service is done with the connection; it will not name it again.
  virtual void Close(ConnId conn) = 0;
};

class CLobbyService : public IStateSource {
 public:
  CLobbyService(ILobbyStore& store, IServiceOutput& output, const ServiceConfig& config,
                std::function<void(const std::string&)> log);
  ~CLobbyService();

  // address: the peer's network address without its port ("" when there is none, as in the
  // in-process hub); the limits on new accounts count by it.
  void OnConnect(ConnId conn, uint64_t nowMs, const std::string& address = std::string());
  // True once the connection has logged on; before that it may send only small frames.
  bool IsLoggedOn(ConnId conn) const;
  // One frame body. A malformed or unexpected one closes the connection.
  void OnFrame(ConnId conn, const uint8_t* body, size_t size, uint64_t nowMs);
  void OnDisconnect(ConnId conn, uint64_t nowMs);
  // Expires session requests, silent connections and unfinished logons.
  void Tick(uint64_t nowMs);
  // The frames that tell the receiver of a change of its lobby, with the state of now.
  void RenderState(ConnId receiver, const StateItem& item,
                   std::vector<std::vector<uint8_t>>& frames) override;
  // The output dropped messages of `sender` waiting for `receiver`: the sender hears that its
  // session to that user failed.
  void OnMessagesDropped(ConnId sender, ConnId receiver);

  // For tests and the load check.
  struct LobbyView {
    uint64_t id;
    uint64_t owner;
    bool joinable;
    std::vector<uint64_t> members;
  };
  std::vector<LobbyView> Lobbies() const;
  // Lobby-data requests waiting for their turn, over all connections.
  size_t WaitingDataRequests() const;
  size_t OnlineUsers() const { return m_online.size(); }
  size_t Connections() const { return m_conns.size(); }
  // The limits of the log, which the daemon's own lines share.
  CLogLimiter& LogLimiter() { return m_logLimit; }
  // Every lobby has members and an owner among them, every member is online and in that
  // lobby, and every user's lobby lists them. False with the first fault found.
  bool CheckConsistency(std::string& fault) const;

 private:
  struct Conn {
    ConnId id = 0;
    bool welcomed = false;
    uint64_t user = 0;
    std::string persona;
    std::vector<uint64_t> friends;
    uint64_t lobby = 0;
    uint64_t connectedAt = 0;
    uint64_t lastSeen = 0;
    std::string address;
    uint64_t lastListAt = 0;
    bool listed = false;       // a list was answered at lastListAt
    bool listWaiting = false;  // a request waits for the interval to pass
    LobbyListRequest waitingList;
    uint64_t dataWindowStart = 0;                 // lobby-data answers: the current interval
    uint32_t dataInWindow = 0;                    // and how many it has had
    std::map<uint64_t, uint64_t> dataAnsweredAt;  // lobby -> when its data was last answered
    std::vector<uint64_t> dataWaiting;            // lobbies asked for too soon, in order of asking
    bool statsLoaded = false;
    std::map<std::string, StoredStat> stats;
    std::map<std::string, uint32_t> achievements;
  };
  struct Lobby {
    uint64_t id = 0;
    uint64_t seq = 0;  // order of creation: lists show the newest first
    uint64_t owner = 0;
    uint8_t type = 0;
    int32_t maxMembers = 0;
    bool joinable = true;
    std::vector<uint64_t> members;  // in order of entry
    std::map<std::string, std::string> data;
    std::map<uint64_t, std::map<std::string, std::string>> memberData;
  };
  struct Session {
    bool accepted = false;  // the receiver accepts the sender
    bool requested = false;
    uint64_t requestedAt = 0;
    std::deque<std::vector<uint8_t>> held;
    size_t heldBytes = 0;
  };
  typedef std::pair<uint64_t, uint64_t> SessionKey;  // (receiver, sender)
  struct HeldStat {
    int32_t value = 0;  // the latest change, checked against base
    int32_t base = 0;   // the stored value it changes
    uint64_t dueAt = 0;
  };

  // Each kind of line (a literal naming it) is written at most so many times a second:
  // events (logons, lobbies) at eventLinesPerSecond, refusals and errors at
  // refusalLinesPerSecond; what is held back is counted in a later line.
  void Log(const char* kind, const std::string& line) { Limited(kind, m_config.eventLinesPerSecond, line); }
  // A refusal names the peer's address, and is counted by it (and by the account it tried,
  // when it names one) when held back.
  void LogRefusal(const char* kind, const Conn& c, const std::string& line,
                  const std::string& account = std::string()) {
    Limited(kind, m_config.refusalLinesPerSecond,
            c.address.empty() ? line : line + " [from " + c.address + "]", c.address, account);
  }
  void Limited(const char* kind, unsigned perSecond, const std::string& line,
               const std::string& address = std::string(), const std::string& account = std::string()) {
    if (m_log) m_logLimit.Write(kind, perSecond, m_now, line, m_log, address, account);
  }
  void Send(const Conn& c, const std::vector<uint8_t>& frame) { m_output.Send(c.id, frame); }
  // A frame on behalf of the user on connection `from` (0: the service's own).
  bool SendToUser(uint64_t user, const std::vector<uint8_t>& frame, ConnId from = 0);
  void Drop(ConnId conn, const char* why, uint64_t nowMs);
  Conn* UserConn(uint64_t user);

  void OnHello(Conn& c, Reader& r, uint64_t nowMs);
  void OnCreateLobby(Conn& c, Reader& r);
  void OnJoinLobby(Conn& c, Reader& r);
  void OnSetLobbyData(Conn& c, Reader& r, uint64_t nowMs);
  void OnSetMemberData(Conn& c, Reader& r, uint64_t nowMs);
  void AnswerUnchangedWrite(Conn& c, uint64_t lobbyId, uint64_t about, const std::string& key,
                            const std::string& value);
  void OnSetJoinable(Conn& c, Reader& r);
  void OnSetOwner(Conn& c, Reader& r);
  void OnLobbyList(Conn& c, Reader& r, uint64_t nowMs);
  void AnswerLobbyList(Conn& c, const LobbyListRequest& q, uint64_t nowMs);
  // The lobby types' rules: who may read a lobby's data and who may join it.
  bool MayRead(const Conn& c, const Lobby& l) const;
  bool MayJoin(const Conn& c, const Lobby& l) const;
  bool NewAccountAllowed(const std::string& address, uint64_t nowMs);
  void OnLobbyData(Conn& c, Reader& r, uint64_t nowMs);
  // True when the connection may have one more lobby-data answer, of this lobby, now.
  bool MayAnswerData(Conn& c, uint64_t lobbyId, uint64_t nowMs);
  void AnswerLobbyData(Conn& c, uint64_t lobbyId, uint64_t nowMs);
  void AnswerWaitingData(Conn& c, uint64_t nowMs);
  void OnP2PSend(Conn& c, Reader& r, uint64_t nowMs);
  void OnStats(Conn& c);
  void OnStoreStats(Conn& c, Reader& r, uint64_t nowMs);
  void OnGlobalStats(Conn& c, Reader& r);
  void OnFindLeaderboard(Conn& c, Reader& r);

  void LeaveLobby(Conn& c, uint32_t change);
  // A change of the lobby's state, to every member but `except`, on behalf of the member on
  // connection `from`.
  void TellState(const Lobby& l, const StateItem& change, ConnId from, uint64_t except = 0);
  std::vector<uint8_t> MemberFrame(uint64_t lobbyId, uint64_t user, const std::string& persona,
                                   uint32_t change) const;
  // A lobby-data (member 0) or member-data write that changed the stored value: told to the
  // members now, or once its key's interval has passed.
  void TellDataWrite(Lobby& l, uint64_t member, const std::string& key, uint64_t nowMs);
  void BroadcastData(const Lobby& l, uint64_t member, const std::string& key);
  void TellWaitingWrites(uint64_t nowMs);
  LobbySnapshot Snapshot(const Lobby& l, bool withMembers);
  void SendStats(Conn& c, uint16_t type, uint32_t result, const std::vector<std::string>* unlocked);
  bool EnsureStats(Conn& c);
  const HeldStat* HeldStatOf(uint64_t user, const std::string& stat) const;
  void ForgetHeldStat(uint64_t user, const std::string& stat);
  // Stores the held changes whose interval is over (all: every one).
  void CountHeldStats(uint64_t nowMs, bool all);

  void Accept(uint64_t receiver, uint64_t sender);
  void EndSessionsOf(uint64_t user, bool notifySenders);
  void ForgetIdleSessions(uint64_t user, const std::vector<uint64_t>& others);
  void UnlinkPeersIfUnused(uint64_t a, uint64_t b);
  void NotifyPresence(const Conn& c);
  bool MutualFriends(const Conn& a, uint64_t b) const;
  std::vector<uint8_t> PresenceFrame(const Conn& about) const;

  ILobbyStore& m_store;
  IServiceOutput& m_output;
  ServiceConfig m_config;
  std::function<void(const std::string&)> m_log;
  const AppSchema& m_schema;

  std::unordered_map<ConnId, Conn> m_conns;
  std::unordered_map<uint64_t, ConnId> m_online;
  std::map<uint64_t, Lobby> m_lobbies;
  std::map<uint64_t, uint64_t> m_lobbyOrder;  // seq -> lobby id
  uint64_t m_nextSeq = 1;
  std::unordered_map<std::string, std::deque<uint64_t>> m_newAccounts;  // address -> times
  std::deque<uint64_t> m_allNewAccounts;                                // times, all addresses
  // user -> stat -> when a change of it last counted; kept across the user's connections.
  std::unordered_map<uint64_t, std::map<std::string, uint64_t>> m_statChanges;
  std::unordered_map<uint64_t, std::map<std::string, HeldStat>> m_heldStats;  // user -> stat -> change
  std::map<SessionKey, Session> m_sessions;
  std::unordered_map<uint64_t, std::set<uint64_t>> m_sessionPeers;
  std::set<SessionKey> m_requests;
  // Data writes by (lobby, member or 0 for the lobby's own data, key), told once an interval.
  CWritePacer m_pacer;
  uint64_t m_lastSweep = 0;
  uint64_t m_now = 0;  // the time of the event being handled, for the log's limits
  CLogLimiter m_logLimit;
};

}  // namespace lobby
