// CWritePacer: one key of one writer's data (a lobby's own, or a member's) is told to the
// lobby once in an interval; a change that comes sooner waits, and is told once the interval
// has passed, with the value of that moment. Keys are hashed and the waiting ones kept in order
// of their time, so a wake-up costs only the keys that are due, however many a writer makes.
#pragma once

#include <cstdint>
#include <deque>
#include <queue>
#include <string>
#include <unordered_map>
#include <vector>

namespace lobby {

struct WriteKey {
  uint64_t lobby = 0;
  uint64_t member = 0;  // 0: the lobby's own data
  std::string key;
  bool operator==(const WriteKey& o) const { return lobby == o.lobby && member == o.member && key == o.key; }
};

class CWritePacer {
 public:
  explicit CWritePacer(uint32_t intervalMs = 0) : m_interval(intervalMs) {}
  // A change of the key: true when it is to be told now; otherwise Due returns it once its
  // interval has passed (further changes meanwhile join it).
  bool Change(const WriteKey& k, uint64_t nowMs);
  // The waiting keys whose time has come, oldest first; they count as told now.
  std::vector<WriteKey> Due(uint64_t nowMs);
  // Keys remembered (told within the interval, or waiting).
  size_t Size() const { return m_keys.size(); }
  size_t Waiting() const { return m_due.size(); }
  // Keys looked at since the start, by Due and the forgetting of old ones.
  uint64_t Visits() const { return m_visits; }

 private:
  struct Hash {
    size_t operator()(const WriteKey& k) const;
  };
  struct State {
    uint64_t toldAt = 0;
    bool waiting = false;
  };
  struct Due_ {
    uint64_t at;
    uint64_t seq;
    const WriteKey* key;
    bool operator>(const Due_& o) const { return at != o.at ? at > o.at : seq > o.seq; }
  };
  void Told(const WriteKey* key, State& s, uint64_t nowMs);
  void Expire(uint64_t nowMs);

  uint32_t m_interval;
  uint64_t m_seq = 0;
  uint64_t m_visits = 0;
  std::unordered_map<WriteKey, State, Hash> m_keys;         // nodes stay put, so the queues point at keys
  std::deque<std::pair<uint64_t, const WriteKey*>> m_told;  // in order of telling
  std::priority_queue<Due_, std::vector<Due_>, std::greater<Due_>> m_due;
};

}  // namespace lobby
