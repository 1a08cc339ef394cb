/*
 * Limits how often a key is told. Change tells a key at once or queues it in m_due; Due later
 * releases queued keys and restarts their interval. Both finish tellings through Told, whose
 * m_told queue lets Expire forget idle keys.
 */
#include "server/write_pacer.h"

#include <functional>

namespace lobby {

size_t CWritePacer::Hash::operator()(const WriteKey& k) const {
  size_t h = std::hash<std::string>()(k.key);
  h ^= std::hash<uint64_t>()(k.lobby) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
  h ^= std::hash<uint64_t>()(k.member) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
  return h;
}

void CWritePacer::Told(const WriteKey* key, State& s, uint64_t nowMs) {
  s.toldAt = nowMs;
  s.waiting = false;
  m_told.emplace_back(nowMs, key);
}

// Forgets keys told longer ago than the interval that do not wait. Each telling is queued once,
// in order of time, so this visits each only once.
void CWritePacer::Expire(uint64_t nowMs) {
  while (!m_told.empty() && nowMs - m_told.front().first >= m_interval) {
    const auto [at, key] = m_told.front();
    m_told.pop_front();
    ++m_visits;
    auto it = m_keys.find(*key);
    // A waiting key must stay, since m_due points at it; a differing toldAt means a later telling
    // has its own entry.
    if (it != m_keys.end() && !it->second.waiting && it->second.toldAt == at) m_keys.erase(it);
  }
}

bool CWritePacer::Change(const WriteKey& k, uint64_t nowMs) {
  if (m_interval == 0) return true;
  Expire(nowMs);
  auto [it, fresh] = m_keys.try_emplace(k);
  State& s = it->second;
  if (fresh || nowMs - s.toldAt >= m_interval) {
    // An overdue key still waiting is left to Due, so it isn't told twice.
    if (!s.waiting) {
      Told(&it->first, s, nowMs);
      return true;
    }
  }
  if (!s.waiting) {
    s.waiting = true;
    // With interval 1000, told at 5000 and changed at 5400, it falls due at 6000; m_seq breaks
    // ties.
    m_due.push(Due_{s.toldAt + m_interval, m_seq++, &it->first});
  }
  return false;
}

std::vector<WriteKey> CWritePacer::Due(uint64_t nowMs) {
  std::vector<WriteKey> due;
  while (!m_due.empty() && m_due.top().at <= nowMs) {
    const WriteKey* key = m_due.top().key;
    m_due.pop();
    ++m_visits;
    auto it = m_keys.find(*key);
    if (it == m_keys.end()) continue;
    due.push_back(it->first);
    Told(&it->first, it->second, nowMs);
  }
  Expire(nowMs);
  return due;
}

}  // namespace lobby
