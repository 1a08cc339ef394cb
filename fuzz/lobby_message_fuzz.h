// Shared by the lobby message targets: the fuzzer's bytes read as a message of a channel the
// way every reader of the game reads one (a buffer of the channel's size, zeroed, a longer
// input cut), the tables the readers check identifiers against, and the checks of what passed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <vector>

#include "battle_fixture.h"
#include "online/lobby_messages.h"

inline std::vector<uint8_t> FitToChannel(const uint8_t* data, size_t size, int channel) {
  BuildFuzzTables();
  std::vector<uint8_t> buffer(P2PChannelSize(channel), 0);
  std::memcpy(buffer.data(), data, size < buffer.size() ? size : buffer.size());
  return buffer;
}

// A text field that passed a reader ends inside it.
template <size_t N>
inline void CheckEnded(const wchar_t (&text)[N]) {
  if (wcsnlen(text, N) >= N) std::abort();
}

// An identifier that passed a reader is a card of the table or empty.
inline void CheckCard(const wchar_t* id) {
  if (id[0] != L'\0' && !IsKnownCharacter(id)) std::abort();
}

inline void CheckSlotRecord(const CPlayerSlotRecord& r) {
  CheckEnded(r.name);
  CheckEnded(r.avatarId);
  CheckCard(r.avatarId);
  if (r.readyStatus > STATUS_NOT_READY) std::abort();
}
