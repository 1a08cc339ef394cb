/*
 * Holds each connection's output until it is written, and decides what to delay, fold, refuse or
 * shed when receivers are slow. Own answers go straight to a connection's queue, messages from
 * other connections go there while there is room and otherwise wait per sender, and state changes
 * are rendered at once or kept as marks to render later. The caller takes bytes with Gather and
 * reports them with Written, which refills the queue through Pump. Whatever is held has a cost,
 * counted both in its connection and in m_total, and the two must change together. Past the cap,
 * OverCap drops waiting messages first, then idle receivers, and reports this through m_events.
 */
#include "server/lobby_delivery.h"

#include <algorithm>
#include <functional>
#include <utility>

#include "platform/wire/lobby_protocol.h"

namespace lobby {

namespace {

// What the allocator adds to each block it hands out, and what a node-based container keeps
// beside each element (links, a cached hash).
constexpr size_t kAllocation = 16;
constexpr size_t kNodeLinks = 4 * sizeof(void*);

// Marks of one member's (or the lobby's) data that a receiver may have waiting before they are
// folded into one mark for the whole lobby: twice the keys it may hold, so a stream of removed
// keys cannot grow them without bound.
size_t DataMarkBound(uint64_t lobbyId, uint64_t about) {
  // That is 128 marks for the lobby's own data and 32 for one member's.
  return 2 * (about == lobbyId ? kMaxLobbyKeys : kMaxMemberKeys);
}

// Text of up to 15 bytes is taken to fit inside the string object and costs nothing extra; 20
// bytes count as 20 + 1 + 16 = 37.
size_t TextCost(const std::string& s) {
  return s.size() > 15 ? s.size() + 1 + kAllocation : 0;
}

}  // namespace

// A message is an Entry while it waits and a Record once queued, so the larger of the two covers
// both.
size_t CDelivery::EntryRecordSize() {
  return std::max(sizeof(Entry) + kAllocation, sizeof(Record) + kAllocation);
}

// A mark takes two nodes, one in the map of marks and one in the order that points back at its
// key.
size_t CDelivery::MarkRecordSize() {
  return sizeof(std::pair<const MarkKey, Mark>) + kNodeLinks + kAllocation +
         sizeof(std::pair<const uint64_t, const MarkKey*>) + kNodeLinks + kAllocation;
}

size_t CDelivery::MarkHash::operator()(const MarkKey& k) const {
  size_t h = std::hash<std::string>()(k.key);
  h ^= std::hash<uint64_t>()(k.lobby) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
  h ^= std::hash<uint64_t>()(k.about * 31 + k.kind) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
  return h;
}

CDelivery::Conn* CDelivery::Find(ConnId conn) {
  auto it = m_conns.find(conn);
  return it == m_conns.end() ? nullptr : &it->second;
}

const CDelivery::Conn* CDelivery::Find(ConnId conn) const {
  auto it = m_conns.find(conn);
  return it == m_conns.end() ? nullptr : &it->second;
}

void CDelivery::Open(ConnId conn, const std::string& host) {
  Conn& c = m_conns[conn];
  c.host = host;
  c.lastTakeAt = m_now;
}

// Gives back everything held for this connection. Held() has to be read before the counters are
// cleared, and ownCost tested before it is zeroed, or m_total and m_ownHolders would drift.
// Messages this connection sent that wait at other receivers are not touched; DropWaitingOf
// removes those.
void CDelivery::Release(ConnId id, Conn& c) {
  m_total -= c.Held();
  for (const auto& [sender, w] : c.waiting) {
    auto at = m_waitingAt.find(sender);
    if (at == m_waitingAt.end()) continue;
    at->second.erase(id);
    if (at->second.empty()) m_waitingAt.erase(at);
  }
  c.queue.clear();
  c.out.clear();
  c.out.shrink_to_fit();
  c.outPos = 0;
  c.headPos = 0;
  if (c.ownCost != 0) --m_ownHolders;
  c.queuedCost = c.queuedBytes = c.ownCost = 0;
  c.shares.clear();
  c.waiting.clear();
  c.waitingCost = 0;
  c.markOrder.clear();
  c.marks.clear();
  c.dataMarks.clear();
  c.markCost = 0;
}

void CDelivery::Remove(ConnId conn) {
  auto it = m_conns.find(conn);
  if (it == m_conns.end()) return;
  Release(conn, it->second);
  m_conns.erase(it);
}

// Unlike Remove, this keeps the connection's entry, marked dropped, so later output for it is
// quietly discarded until Remove is called.
void CDelivery::Drop(ConnId conn) {
  Conn* c = Find(conn);
  if (!c) return;
  Release(conn, *c);
  c->dropped = true;
}

// Restarts the idle clock when output arrives for a connection that held none, so time with
// nothing to read does not count as not reading. It must run before the new cost is added, as
// Held() would no longer be 0.
void CDelivery::Began(Conn& c) {
  if (c.Held() == 0) c.lastTakeAt = m_now;
}

// Appends a whole frame to the byte buffer and a Record of its size and cost to the queue. A from
// of 0 means that no sender's share is charged.
void CDelivery::Push(Conn& c, const std::vector<uint8_t>& bytes, ConnId from, bool own) {
  Began(c);
  Record r;
  r.size = bytes.size();
  r.from = from;
  r.own = own;
  r.cost = bytes.size() + kEntryOverhead;
  c.queuedCost += r.cost;
  c.queuedBytes += r.size;
  if (own) {
    if (c.ownCost == 0) ++m_ownHolders;
    c.ownCost += r.cost;
  }
  if (from != 0) c.shares[from] += r.cost;
  m_total += r.cost;
  ++m_work;
  c.out.insert(c.out.end(), bytes.begin(), bytes.end());
  c.queue.push_back(r);
}

bool CDelivery::Own(ConnId conn, const std::vector<uint8_t>& frame) {
  Conn* c = Find(conn);
  if (!c || c->dropped) return true;
  const size_t cost = frame.size() + kEntryOverhead;
  // A first own answer is accepted whatever its size; the limit applies only when others are still
  // queued. On false nothing was queued.
  if (c->ownCost != 0 && c->ownCost + cost > m_limits.maxOwnBytes) return false;
  Push(*c, frame, 0, true);
  if (m_total > m_limits.maxTotal) OverCap();
  return true;
}

// Queues a message, or lets it wait under its sender. False means it was refused, at the total cap
// or at the sender's share; a missing or dropped receiver gives true, and the frame is discarded.
bool CDelivery::Message(ConnId conn, ConnId from, const std::vector<uint8_t>& frame) {
  Conn* c = Find(conn);
  if (!c || c->dropped) return true;  // one that is going is no longer a reader to share
  const size_t cost = frame.size() + kEntryOverhead;
  if (m_total + cost > m_limits.maxTotal) {
    OverCap();
    // Shedding may have dropped this very receiver, so its state is looked up again before the
    // frame is placed.
    c = Find(conn);
    if (!c || c->dropped) return true;
    if (m_total + cost > m_limits.maxTotal) {
      // Remembered until the next Tick, which then sheds idle receivers even if the total has
      // fallen just under the cap.
      m_refused = true;
      return false;
    }
  }
  // The queue is open only if nothing from this sender waits already, which keeps its messages in
  // order, and no marks are pending, so that state goes out first.
  if (!c->waiting.count(from) && c->marks.empty()) {
    auto share = c->shares.find(from);
    const size_t mine = share == c->shares.end() ? 0 : share->second;
    // A sender with nothing queued here may pass one frame larger than its share, and an empty
    // queue may take one larger than maxOwnBytes; otherwise such a frame could never move.
    if ((mine == 0 || mine + cost <= m_limits.share) &&
        (c->queuedCost == 0 || c->queuedCost + cost <= m_limits.maxOwnBytes)) {
      Push(*c, frame, from, false);
      return true;
    }
  }
  Waiting& w = c->waiting[from];
  if (w.cost != 0 && w.cost + cost > m_limits.share) {
    // The event is raised once per backlog: the flag goes away with the Waiting record, when Pump
    // empties it or DropWaitingOf erases it.
    if (!w.dropping) {
      w.dropping = true;
      m_events.push_back({DeliveryEvent::SHARE_FULL, conn, from, std::string()});
    }
    return false;
  }
  Began(*c);
  Entry e;
  e.bytes = frame;
  e.from = from;
  e.cost = cost;
  w.frames.push_back(std::move(e));
  w.cost += cost;
  c->waitingCost += cost;
  m_total += cost;
  ++m_work;
  // Index from sender to receivers, so the waiting messages of one sender can be found without
  // going through all connections.
  m_waitingAt[from].insert(conn);
  return true;
}

void CDelivery::State(ConnId conn, ConnId from, const StateItem& change) {
  (void)from;
  Conn* c = Find(conn);
  if (!c || c->dropped || !m_source) return;
  ++m_work;
  // Rendering at once is allowed only when no older mark is pending, or this change would overtake
  // it. With kQueueRoom bytes or more queued, a mark is kept instead of frames, so repeated
  // changes to a slow receiver fold together.
  if (c->marks.empty() && c->queuedBytes < kQueueRoom) {
    std::vector<std::vector<uint8_t>> frames;
    m_source->RenderState(conn, change, frames);
    for (const std::vector<uint8_t>& f : frames) Push(*c, f, 0, false);
  } else {
    AddMark(*c, change);
  }
  if (m_total > m_limits.maxTotal) OverCap();
}

// Takes the mark's cost out of both counters, and its order entry out before the map node, because
// the order entry points at the key stored in that node. A data count that reaches zero is
// removed, as CheckCounts compares the maps exactly.
void CDelivery::EraseMark(Conn& c, std::unordered_map<MarkKey, Mark, MarkHash>::iterator it) {
  c.markCost -= it->second.cost;
  m_total -= it->second.cost;
  if (it->first.kind == STATE_DATA) {
    auto d = c.dataMarks.find(it->first.about);
    if (d != c.dataMarks.end() && --d->second == 0) c.dataMarks.erase(d);
  }
  c.markOrder.erase(it->second.seq);
  c.marks.erase(it);
}

// Records a change to be rendered later, keeping at most one mark for each key. A repeated change
// merges into the existing mark, and too many data marks fold into one resync of the lobby.
void CDelivery::AddMark(Conn& c, const StateItem& change) {
  if (change.kind == STATE_DATA &&
      c.marks.count(MarkKey{change.lobby, change.lobby, std::string(), STATE_RESYNC}))
    return;  // the whole lobby goes out anyway, as it is then
  Began(c);
  // Owner and joinable marks use 0 for about, so a lobby has at most one of each, whoever the
  // change concerns. Only data marks carry a key name.
  MarkKey key{change.lobby, change.kind == STATE_OWNER || change.kind == STATE_JOINABLE ? 0 : change.about,
              change.kind == STATE_DATA ? change.key : std::string(), change.kind};
  if (change.kind == STATE_PRESENCE && change.left != 0) {
    // A member that left took its data along: marks of it are moot.
    for (auto it = c.marks.begin(); it != c.marks.end();) {
      // The next position is taken first because EraseMark invalidates the iterator it is given.
      auto next = std::next(it);
      if (it->first.kind == STATE_DATA && it->first.lobby == change.lobby && it->first.about == change.about)
        EraseMark(c, it);
      it = next;
    }
  }
  auto it = c.marks.find(key);
  if (it != c.marks.end()) {
    Mark& m = it->second;
    // For other kinds the first mark stays as it is and keeps its place; nothing of the newer
    // change is stored.
    if (change.kind != STATE_PRESENCE) return;
    // Leaving replaces the stored left and persona values, and the cost is worked out again
    // because the persona's length may differ. With left at 0 the stored values stay and the mark
    // only moves to the back.
    if (change.left != 0) {
      c.markCost -= m.cost;
      m_total -= m.cost;
      m.item.left = change.left;
      m.item.persona = change.persona;
      m.cost = MarkRecordSize() + TextCost(m.item.key) + TextCost(m.item.persona);
      c.markCost += m.cost;
      m_total += m.cost;
    }
    // Told after whatever changed before it: an owner handed over on leaving goes first.
    c.markOrder.erase(m.seq);
    m.seq = m_nextSeq++;
    c.markOrder[m.seq] = &it->first;
    return;
  }
  auto count = c.dataMarks.find(change.about);
  // For example, with 32 data marks held for a member, a change to a further key erases the data
  // marks of the lobby and of its members and adds a single resync mark. The inner AddMark call
  // cannot come back here, since its kind is not STATE_DATA.
  if (change.kind == STATE_DATA && count != c.dataMarks.end() &&
      count->second >= DataMarkBound(change.lobby, change.about)) {
    for (auto d = c.marks.begin(); d != c.marks.end();) {
      auto next = std::next(d);
      if (d->first.kind == STATE_DATA && d->first.lobby == change.lobby) EraseMark(c, d);
      d = next;
    }
    StateItem whole;
    whole.lobby = change.lobby;
    whole.kind = STATE_RESYNC;
    whole.about = change.lobby;
    AddMark(c, whole);
    return;
  }
  Mark m;
  m.item = change;
  if (change.kind != STATE_DATA) m.item.key.clear();
  m.seq = m_nextSeq++;
  m.cost = MarkRecordSize() + TextCost(m.item.key) + TextCost(m.item.persona);
  if (change.kind == STATE_DATA) ++c.dataMarks[change.about];
  auto placed = c.marks.emplace(std::move(key), std::move(m)).first;
  // The order keeps a pointer to the key inside the map; an unordered_map does not move its
  // elements on a rehash, so it holds until the mark is erased.
  c.markOrder[placed->second.seq] = &placed->first;
  c.markCost += placed->second.cost;
  m_total += placed->second.cost;
}

bool CDelivery::RenderMarks(ConnId id, Conn& c) {
  bool moved = false;
  std::vector<std::vector<uint8_t>> frames;
  // The room is tested before each mark, not each frame, so the frames of one mark stay together
  // even if they go past kQueueRoom.
  while (!c.markOrder.empty() && c.queuedBytes < kQueueRoom && !c.dropped) {
    auto it = c.marks.find(*c.markOrder.begin()->second);
    // Copied because EraseMark destroys the mark that holds the item.
    const StateItem item = it->second.item;
    EraseMark(c, it);
    frames.clear();
    if (m_source) m_source->RenderState(id, item, frames);
    for (const std::vector<uint8_t>& f : frames) Push(c, f, 0, false);
    moved = true;
  }
  return moved;
}

// Moves what may go now into the queue: marks of state first, then waiting messages, a sender
// at a time from the one after the last that moved, each while its share has room.
void CDelivery::Pump(ConnId id, Conn& c) {
  RenderMarks(id, c);
  // Messages stay back while a mark is left, so a receiver does not get them ahead of state
  // changes still pending.
  if (!c.marks.empty() || c.waiting.empty()) return;
  auto start = c.waiting.upper_bound(c.lastRefill);
  // The count is fixed at the start, so each sender gets at most one turn per call although
  // emptied ones are erased on the way. With senders 3, 5 and 9 and lastRefill 5, the turns go 9,
  // 3, 5.
  for (size_t visited = 0, n = c.waiting.size(); visited < n && !c.waiting.empty(); ++visited) {
    if (start == c.waiting.end()) start = c.waiting.begin();
    const ConnId sender = start->first;
    Waiting& w = start->second;
    bool moved = false;
    while (!w.frames.empty()) {
      Entry& e = w.frames.front();
      auto share = c.shares.find(sender);
      const size_t mine = share == c.shares.end() ? 0 : share->second;
      if (!(mine == 0 || mine + e.cost <= m_limits.share) ||
          !(c.queuedCost == 0 || c.queuedCost + e.cost <= m_limits.maxOwnBytes))
        break;
      // The cost moves from waiting to queued: it is taken off here and Push adds it again,
      // leaving m_total as it was. The entry is popped only after Push, which still reads its
      // bytes.
      w.cost -= e.cost;
      c.waitingCost -= e.cost;
      m_total -= e.cost;
      Push(c, e.bytes, sender, false);
      w.frames.pop_front();
      moved = true;
    }
    if (moved) c.lastRefill = sender;
    if (w.frames.empty()) {
      auto at = m_waitingAt.find(sender);
      if (at != m_waitingAt.end()) {
        at->second.erase(id);
        if (at->second.empty()) m_waitingAt.erase(at);
      }
      start = c.waiting.erase(start);
    } else {
      ++start;
    }
  }
}

// Offers all unwritten bytes as one span into the connection's own buffer. Adding or releasing
// output may move or free that memory, so the span must be used before any such call.
size_t CDelivery::Gather(ConnId conn, Span* spans, size_t maxSpans) const {
  const Conn* c = Find(conn);
  if (!c || c->dropped || maxSpans == 0 || c->outPos >= c->out.size()) return 0;
  spans[0] = Span{c->out.data() + c->outPos, c->out.size() - c->outPos};
  return 1;
}

// Accounts for bytes written from the span and then refills the queue. Costs are freed a whole
// frame at a time: with frames of 10 and 20 bytes and headPos 4, writing 16 finishes the first and
// leaves headPos at 10 in the second, whose full cost still counts.
void CDelivery::Written(ConnId conn, size_t bytes) {
  Conn* c = Find(conn);
  if (!c || c->dropped) return;
  bytes = std::min(bytes, c->queuedBytes);
  c->sentEver += bytes;
  c->unsent += bytes;
  c->queuedBytes -= bytes;
  c->outPos += bytes;
  while (!c->queue.empty()) {
    const Record& r = c->queue.front();
    const size_t take = std::min(bytes, r.size - c->headPos);
    c->headPos += take;
    bytes -= take;
    if (c->headPos < r.size) break;
    c->headPos = 0;
    c->queuedCost -= r.cost;
    if (r.own && (c->ownCost -= r.cost) == 0) --m_ownHolders;
    if (r.from != 0) {
      auto share = c->shares.find(r.from);
      if (share != c->shares.end() && (share->second -= r.cost) == 0) c->shares.erase(share);
    }
    m_total -= r.cost;
    c->queue.pop_front();
  }
  // The written bytes' room is used again: at once when all is written, else once it is large.
  if (c->outPos == c->out.size()) {
    c->out.clear();
    c->outPos = 0;
  } else if (c->outPos > kQueueRoom * 16) {
    // Erasing moves the remaining bytes to the front, so it waits until the written part is large
    // instead of running after each partial write.
    c->out.erase(c->out.begin(), c->out.begin() + static_cast<std::ptrdiff_t>(c->outPos));
    c->outPos = 0;
  }
  Pump(conn, *c);
}

// A figure lower than the last one known shows that the receiver took something, and restarts its
// idle clock. Written does not do this, so handing bytes over is not by itself a sign of reading.
void CDelivery::Unsent(ConnId conn, size_t bytes) {
  Conn* c = Find(conn);
  if (!c) return;
  if (bytes < c->unsent) {
    c->unsent = bytes;
    c->lastTakeAt = m_now;
  }
}

void CDelivery::Tick() {
  // Receivers idle long enough to be shed may have become so since the cap was passed.
  if (m_total > m_limits.maxTotal || m_refused) OverCap(m_refused);
  m_refused = false;
  std::vector<ConnId> unread;
  for (const auto& [id, c] : m_conns)
    if (!c.dropped && c.Held() > 0 && m_now - std::min(m_now, c.lastTakeAt) >= m_limits.unreadMs)
      unread.push_back(id);
  // Sorted so that the drops and their events come in id order, not in the map's arbitrary order.
  std::sort(unread.begin(), unread.end());
  for (ConnId id : unread) {
    Drop(id);
    m_events.push_back({DeliveryEvent::DROP, id, 0,
                        "left its output unread for " + std::to_string(m_limits.unreadMs) + " ms"});
  }
}

// Discards what one sender has waiting at each receiver and reports a failed session for each.
// Frames already in a queue still go out. The receivers are copied first because erasing the index
// entry destroys the set.
void CDelivery::DropWaitingOf(ConnId sender) {
  auto at = m_waitingAt.find(sender);
  if (at == m_waitingAt.end()) return;
  std::vector<ConnId> receivers(at->second.begin(), at->second.end());
  m_waitingAt.erase(at);
  std::sort(receivers.begin(), receivers.end());
  for (ConnId r : receivers) {
    Conn* c = Find(r);
    if (!c) continue;
    auto w = c->waiting.find(sender);
    if (w == c->waiting.end()) continue;
    c->waitingCost -= w->second.cost;
    m_total -= w->second.cost;
    c->waiting.erase(w);
    m_events.push_back({DeliveryEvent::SESSION_FAILED, r, sender, std::string()});
  }
}

// Over the cap for all: first the waiting messages of the senders holding most, by address and
// then by sender; then receivers that have taken nothing lately, idle longest first, those of
// the address holding most first among equals. A receiver that reads is never shed for what
// others sent it. Each pass goes a little below the cap, so a flood does not pay for one on
// every frame. refused: messages were refused at the cap since the last pass, so receivers
// idle long enough are shed even when what is held is just under it.
void CDelivery::OverCap(bool refused) {
  if (m_shedding) return;
  m_shedding = true;
  // With a cap of 1600, a pass aims for 1500.
  const size_t target = m_limits.maxTotal - m_limits.maxTotal / 16;
  while (m_total > target && !m_waitingAt.empty()) {
    std::unordered_map<std::string, size_t> byHost;
    std::unordered_map<ConnId, size_t> bySender;
    // The sums are rebuilt each round, since dropping one sender changes what its address holds.
    // Each round removes a sender from the index, so the loop ends.
    for (const auto& [sender, receivers] : m_waitingAt) {
      size_t held = 0;
      for (ConnId r : receivers) {
        const Conn* c = Find(r);
        if (!c) continue;
        auto w = c->waiting.find(sender);
        if (w != c->waiting.end()) held += w->second.cost;
      }
      const Conn* s = Find(sender);
      byHost[s ? s->host : std::string()] += held;
      bySender[sender] = held;
    }
    ConnId worst = 0;
    size_t worstHost = 0, worstHeld = 0;
    for (const auto& [sender, held] : bySender) {
      const Conn* s = Find(sender);
      const size_t host = byHost[s ? s->host : std::string()];
      // Ties go to the lowest id, so the choice does not depend on the map's order.
      if (worst == 0 || host > worstHost || (host == worstHost && held > worstHeld) ||
          (host == worstHost && held == worstHeld && sender < worst)) {
        worst = sender;
        worstHost = host;
        worstHeld = held;
      }
    }
    DropWaitingOf(worst);
  }
  if (m_total > m_limits.maxTotal || (refused && m_total > target)) {
    std::unordered_map<std::string, size_t> byHost;
    for (const auto& [id, c] : m_conns)
      if (!c.dropped) byHost[c.host] += c.Held();
    struct Candidate {
      uint64_t idle;
      size_t hostBytes;
      size_t held;
      ConnId id;
    };
    std::vector<Candidate> order;
    for (const auto& [id, c] : m_conns) {
      if (c.dropped || c.Held() == 0) continue;
      const uint64_t idle = m_now - std::min(m_now, c.lastTakeAt);
      // Idle time is compared in whole seconds: 7100 and 7900 ms both count as 7, and the load of
      // the address then decides between them.
      if (idle >= kRecentTakeMs) order.push_back({idle / 1000, byHost[c.host], c.Held(), id});
    }
    std::sort(order.begin(), order.end(), [](const Candidate& a, const Candidate& b) {
      if (a.idle != b.idle) return a.idle > b.idle;
      if (a.hostBytes != b.hostBytes) return a.hostBytes > b.hostBytes;
      if (a.held != b.held) return a.held > b.held;
      return a.id < b.id;
    });
    for (const Candidate& k : order) {
      if (m_total <= target) break;
      Conn& c = m_conns[k.id];
      // The event is filled in before Drop, which clears the connection's counters; its total is
      // therefore the one before this receiver was shed.
      DeliveryEvent e{DeliveryEvent::SHED, k.id, 0, "shed with the output of all connections over the cap"};
      e.held = k.held;
      e.idleMs = m_now - std::min(m_now, c.lastTakeAt);
      e.hostBytes = k.hostBytes;
      e.total = m_total;
      m_events.push_back(e);
      Drop(k.id);
    }
  }
  m_shedding = false;
}

// Tells whether more may be read from a connection, judged by the own answers it has not yet
// taken. Up to kQueueRoom it always may; beyond that, half the cap is split among the connections
// holding own answers, so a cap of 1600 and 4 holders allow 200 each. An unknown or dropped
// connection gives true.
bool CDelivery::MayRead(ConnId conn) const {
  const Conn* c = Find(conn);
  if (!c || c->dropped || c->ownCost <= kQueueRoom) return true;
  return c->ownCost <= m_limits.maxTotal / 2 / std::max<size_t>(1, m_ownHolders);
}

bool CDelivery::Holds(ConnId conn) const {
  const Conn* c = Find(conn);
  return c && c->Held() > 0;
}

// Counts only unwritten bytes in the queue, without overhead, waiting messages or marks, so it can
// be 0 while Holds is true.
size_t CDelivery::Queued(ConnId conn) const {
  const Conn* c = Find(conn);
  return c ? c->queuedBytes : 0;
}

// Recomputes the counters from the containers and compares them with the kept ones, putting the
// first mismatch into fault. It changes nothing else, and code that adds a new kind of held output
// must keep these sums in step.
bool CDelivery::CheckCounts(std::string& fault) const {
  size_t total = 0, ownHolders = 0;
  for (const auto& [id, c] : m_conns) {
    ownHolders += c.ownCost != 0;
    const std::string who = "connection " + std::to_string(id) + ": ";
    size_t queuedCost = 0, queuedBytes = 0, ownCost = 0;
    std::unordered_map<ConnId, size_t> shares;
    for (size_t i = 0; i < c.queue.size(); ++i) {
      const Record& e = c.queue[i];
      queuedCost += e.cost;
      // Only the first frame can be partly written, so headPos is taken off that one alone.
      queuedBytes += e.size - (i == 0 ? c.headPos : 0);
      if (e.own) ownCost += e.cost;
      if (e.from != 0) shares[e.from] += e.cost;
      if (e.cost != e.size + kEntryOverhead) return fault = who + "an entry's cost is not its bytes", false;
    }
    if (!c.queue.empty() && c.headPos >= c.queue.front().size)
      return fault = who + "the first entry is written past its end", false;
    if (c.out.size() - c.outPos != c.queuedBytes) return fault = who + "the queued bytes differ", false;
    if (queuedCost != c.queuedCost || queuedBytes != c.queuedBytes || ownCost != c.ownCost)
      return fault = who + "queued counts differ", false;
    if (shares != c.shares) return fault = who + "shares differ", false;
    size_t waitingCost = 0;
    for (const auto& [sender, w] : c.waiting) {
      size_t cost = 0;
      for (const Entry& e : w.frames) cost += e.cost;
      if (cost != w.cost || w.frames.empty()) return fault = who + "a sender's waiting count differs", false;
      if (cost > m_limits.share) return fault = who + "a sender waits past its share", false;
      auto at = m_waitingAt.find(sender);
      if (at == m_waitingAt.end() || !at->second.count(id))
        return fault = who + "a waiting sender is not indexed", false;
      waitingCost += cost;
    }
    if (waitingCost != c.waitingCost) return fault = who + "waiting counts differ", false;
    size_t markCost = 0;
    std::unordered_map<uint64_t, size_t> dataMarks;
    for (const auto& [key, m] : c.marks) {
      markCost += m.cost;
      if (key.kind == STATE_DATA) ++dataMarks[key.about];
      auto o = c.markOrder.find(m.seq);
      if (o == c.markOrder.end() || o->second != &key)
        return fault = who + "a mark is out of its order", false;
    }
    if (markCost != c.markCost || c.markOrder.size() != c.marks.size() || dataMarks != c.dataMarks)
      return fault = who + "mark counts differ", false;
    if (c.dropped && c.Held() != 0) return fault = who + "a dropped connection holds output", false;
    if (c.unsent > c.sentEver) return fault = who + "more unsent than was sent", false;
    total += c.Held();
  }
  // The reverse check: each index entry must lead to a receiver that really has messages of that
  // sender waiting.
  for (const auto& [sender, receivers] : m_waitingAt) {
    if (receivers.empty()) return fault = "an empty waiting index", false;
    for (ConnId r : receivers) {
      const Conn* c = Find(r);
      if (!c || !c->waiting.count(sender)) return fault = "a waiting index names nothing", false;
    }
  }
  if (total != m_total) return fault = "the total differs", false;
  if (ownHolders != m_ownHolders) return fault = "the count of connections with own answers differs", false;
  return true;
}

}  // namespace lobby
