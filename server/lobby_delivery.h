// CDelivery: what the service has to write to each connection, and in what order, without
// sockets; the time is passed in. The daemon (lobbyd_main.cpp) asks it what bytes to write
// next, tells it how many send() took and how many the kernel still holds unsent, and carries
// out what it decides (drop a receiver, tell a sender its messages were lost); the in-process
// hub runs the same rules with limits that never bite.
//
// Each connection has one queue of frames being written. Into it go, in order:
// - the service's own answers to the connection (pongs, lists, stats), at once, up to a cap;
// - lobby state (members entering and leaving, the owner, joinable, lobby and member data):
//   never dropped. While the queue is long, a change waits as a mark of what changed, one per
//   member and key, and is written with the state of the moment it goes out, so a receiver
//   that falls behind still ends with the true state, in an order the game can apply (a
//   member's entry before its data, the new owner before the departure);
// - messages on behalf of other members (relayed messages, session requests, presence), each
//   sender's in order, in shares: a sender has at most `share` bytes queued for a receiver and
//   as much again waiting behind them; past that its messages to that receiver are dropped and
//   the sender is told.
// Bytes count at what they cost: the frame and a fixed bookkeeping overhead per entry.
// A receiver reads when the kernel's send queue drains, never because the service's write
// succeeded. Over the cap for all connections, the waiting messages of the senders (and their
// addresses) holding most are dropped first, the senders told; only then receivers that have
// taken nothing for a while are shed, those idle longest first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace lobby {

typedef uint64_t ConnId;

struct DeliveryLimits {
  size_t maxOwnBytes = 4 * 1024 * 1024;  // the service's own answers queued for one connection
  size_t maxTotal = 256 * 1024 * 1024;   // everything held for all connections together
  size_t share = 512 * 1024;             // one sender's messages queued for one receiver, and again waiting
  uint64_t unreadMs = 5000;              // a receiver holding output that takes none this long goes
};

// One change of a lobby's state for a receiver: what changed, not its value, which is read when
// it is written.
enum StateKind : uint8_t {
  STATE_PRESENCE,  // `about` entered or left
  STATE_OWNER,
  STATE_JOINABLE,
  STATE_DATA,    // key of `about`'s data: a member, or the lobby itself
  STATE_RESYNC,  // the whole lobby, for a receiver whose marks of data passed their bound
};

struct StateItem {
  uint64_t lobby = 0;
  StateKind kind = STATE_DATA;
  uint64_t about = 0;
  std::string key;
  // Presence: whether the receiver knew of the member before this mark (it was told of its
  // entry), and the last departure since (0: none) with the member's name at that time.
  bool known = false;
  uint32_t left = 0;
  std::string persona;
};

// Writes the frames that tell the receiver of a change, with the state of now; nothing when it
// no longer matters (the receiver left the lobby, the member is gone).
class IStateSource {
 public:
  virtual ~IStateSource() = default;
  virtual void RenderState(ConnId receiver, const StateItem& item,
                           std::vector<std::vector<uint8_t>>& frames) = 0;
};

// What the delivery decided, for the socket loop to carry out.
struct DeliveryEvent {
  enum Kind : uint8_t {
    DROP,            // conn is dropped (`why`); its output is already let go
    SHED,            // conn is shed with everything over the cap: held, idleMs, hostBytes, total
    SESSION_FAILED,  // messages of `other` to conn were dropped: tell the sender
    SHARE_FULL,      // `other` sends faster than conn reads: its further messages are dropped
  };
  Kind kind;
  ConnId conn;
  ConnId other;
  std::string why;
  size_t held = 0;
  uint64_t idleMs = 0;
  size_t hostBytes = 0;
  size_t total = 0;
};

class CDelivery {
 public:
  // What one entry (a queued frame, a waiting frame, a mark of state) costs besides its bytes:
  // its record in its container and the allocation of its bytes.
  static constexpr size_t kEntryOverhead = 96;
  // Past this much queued, state changes wait as marks and messages wait in their shares.
  static constexpr size_t kQueueRoom = 64 * 1024;
  // A receiver that took output this recently is not shed.
  static constexpr uint64_t kRecentTakeMs = 1000;

  struct Span {
    const uint8_t* data;
    size_t size;
  };

  CDelivery(const DeliveryLimits& limits, IStateSource* source) : m_limits(limits), m_source(source) {}
  void SetSource(IStateSource* source) { m_source = source; }
  void SetNow(uint64_t nowMs) { m_now = nowMs; }
  const DeliveryLimits& Limits() const { return m_limits; }

  // host: what the peer's address counts as; senders are grouped by it when the cap sheds.
  void Open(ConnId conn, const std::string& host);
  // The connection is gone: what is held for it is let go. Its own messages waiting at others
  // stay and go out.
  void Remove(ConnId conn);
  // Lets go of everything held for the connection; later frames for it are ignored until it is
  // removed.
  void Drop(ConnId conn);

  // The service's own answer. False (and nothing queued) when it would pass the connection's
  // cap of own answers: the caller may write out and try once more.
  bool Own(ConnId conn, const std::vector<uint8_t>& frame);
  // A message on behalf of `from`: false when it was dropped (the sender is to hear the session
  // failed).
  bool Message(ConnId conn, ConnId from, const std::vector<uint8_t>& frame);
  // A change of lobby state on behalf of `from`.
  void State(ConnId conn, ConnId from, const StateItem& change);

  // The bytes to write next, in order: up to maxSpans pieces; 0 when nothing is to be written.
  size_t Gather(ConnId conn, Span* spans, size_t maxSpans) const;
  // send() took this many of them (they are now the kernel's to send).
  void Written(ConnId conn, size_t bytes);
  // The kernel's send queue for the connection holds this many bytes not yet taken by the peer.
  void Unsent(ConnId conn, size_t bytes);

  // Drops receivers that hold output and have taken nothing for the set time.
  void Tick();
  std::vector<DeliveryEvent> TakeEvents() {
    std::vector<DeliveryEvent> e;
    e.swap(m_events);
    return e;
  }

  // Whether the connection's requests may be handled now: not while its own answers queued
  // pass its fair part of the cap (half the cap, shared by all that hold answers of their own),
  // so that answers a client asked for and reads slowly cannot fill the cap and shut out the
  // messages of others. The socket loop stops reading it until they drain.
  bool MayRead(ConnId conn) const;
  bool Holds(ConnId conn) const;     // anything queued, waiting or marked for it
  size_t Queued(ConnId conn) const;  // bytes in its queue, not yet taken by send()
  size_t Total() const { return m_total; }
  // Recounts every count from what is held; false with the first that differs.
  bool CheckCounts(std::string& fault) const;
  // Work done (entries handled) since the start: the socket loop stops reading a connection
  // whose frames made too much of it in one wake-up.
  uint64_t Work() const { return m_work; }
  // The records the overheads stand for, so a test can hold them to their real size.
  static size_t EntryRecordSize();
  static size_t MarkRecordSize();

 private:
  // A frame waiting in its sender's share.
  struct Entry {
    std::vector<uint8_t> bytes;
    ConnId from = 0;
    bool own = false;
    size_t cost = 0;
  };
  // A frame in the queue being written; its bytes are in the connection's `out`.
  struct Record {
    size_t size = 0;
    ConnId from = 0;  // 0: the service's own answer or state
    bool own = false;
    size_t cost = 0;
  };
  struct Waiting {
    std::deque<Entry> frames;
    size_t cost = 0;
    bool dropping = false;  // frames past it are being dropped (told once)
  };
  struct MarkKey {
    uint64_t lobby;
    uint64_t about;
    std::string key;
    uint8_t kind;
    bool operator==(const MarkKey& o) const {
      return lobby == o.lobby && about == o.about && kind == o.kind && key == o.key;
    }
  };
  struct MarkHash {
    size_t operator()(const MarkKey& k) const;
  };
  struct Mark {
    StateItem item;
    uint64_t seq = 0;
    size_t cost = 0;
  };
  struct Conn {
    std::string host;
    bool dropped = false;
    std::deque<Record> queue;
    std::vector<uint8_t> out;  // the queued frames' bytes, in order
    size_t outPos = 0;         // of them, written
    size_t headPos = 0;        // bytes of the first record already written
    size_t queuedCost = 0;
    size_t queuedBytes = 0;  // bytes not yet written
    size_t ownCost = 0;
    std::unordered_map<ConnId, size_t> shares;  // cost of each sender's queued messages
    std::map<ConnId, Waiting> waiting;
    size_t waitingCost = 0;
    std::unordered_map<MarkKey, Mark, MarkHash> marks;
    std::map<uint64_t, const MarkKey*> markOrder;    // seq -> mark (its key in `marks`), oldest first
    std::unordered_map<uint64_t, size_t> dataMarks;  // about -> marks of its data
    size_t markCost = 0;
    ConnId lastRefill = 0;  // the sender whose waiting frames moved last, so the next go first
    uint64_t sentEver = 0;  // bytes send() took
    size_t unsent = 0;      // of them, still in the kernel's queue
    uint64_t lastTakeAt = 0;
    size_t Held() const { return queuedCost + waitingCost + markCost; }
  };

  Conn* Find(ConnId conn);
  const Conn* Find(ConnId conn) const;
  void Push(Conn& c, const std::vector<uint8_t>& bytes, ConnId from, bool own);
  void Began(Conn& c);  // its output begins to be held: the time to take it starts now
  void Pump(ConnId id, Conn& c);
  bool RenderMarks(ConnId id, Conn& c);
  void AddMark(Conn& c, const StateItem& change);
  void EraseMark(Conn& c, std::unordered_map<MarkKey, Mark, MarkHash>::iterator it);
  void Release(ConnId id, Conn& c);
  void OverCap(bool refused = false);
  void DropWaitingOf(ConnId sender);

  DeliveryLimits m_limits;
  IStateSource* m_source;
  uint64_t m_now = 0;
  uint64_t m_nextSeq = 1;
  uint64_t m_work = 0;
  size_t m_total = 0;
  size_t m_ownHolders = 0;  // connections with answers of their own queued
  bool m_shedding = false;
  bool m_refused = false;  // a message was refused at the cap since the last tick
  std::unordered_map<ConnId, Conn> m_conns;
  // Sender -> receivers where its messages wait, for dropping them at the cap.
  std::unordered_map<ConnId, std::unordered_set<ConnId>> m_waitingAt;
  std::vector<DeliveryEvent> m_events;
};

}  // namespace lobby
