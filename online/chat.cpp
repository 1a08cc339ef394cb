/*
 * Keeps a bounded list of chat lines, edits the line being typed and exchanges lines with peers.
 * Typed text goes from the input through SubmitInput to AddMessage, which filters, stores and
 * trims it and then calls Broadcast. Received packets enter through ReceiveMessages and use the
 * same AddMessage with broadcasting off. One character check, owned by the chat, serves both the
 * input and the filter.
 */
#include "online/chat.h"

#include <algorithm>
#include <cstring>

#include "online/lobby_messages.h"
#include "online/services/steam_network.h"
#include "platform/os/os.h"

namespace {

// Cuts the text to N - 1 characters and fills the rest with zeros, so the field is always
// terminated: "abcde" in a field of 4 becomes "abc" and a zero.
template <size_t N>
void CopyField(wchar_t (&field)[N], const std::wstring& text) {
  const size_t n = std::min(text.size(), N - 1);
  std::copy(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n), field);
  std::fill(field + n, field + N, L'\0');
}

}  // namespace

// ---- CQMR_ChatMessage ----

CQMR_ChatMessage::CQMR_ChatMessage(const std::wstring& t, const std::wstring& s, int textColour,
                                   int nameColour)
    : text(t), sender(s), textColor(textColour), nameColor(nameColour) {}

// ---- CQMR_ChatInputMessage ----

CQMR_ChatInputMessage::CQMR_ChatInputMessage(CQMR_CharacterCheck* check)
    : CQMR_ChatMessage(L"", L"", CHAT_DEFAULT_COLOR, CHAT_DEFAULT_COLOR), characterCheck(check) {}

// The caret must go back with the text, since InsertChar relies on it lying between 0 and the
// text's length.
void CQMR_ChatInputMessage::ClearText() {
  text.clear();
  caret = 0;
}

// Gives 0 when the character went in, -1 when the check refuses it, -2 without a check and -3
// while the input is inactive.
int CQMR_ChatInputMessage::InsertChar(wchar_t c) {
  if (!active) return -3;
  if (!characterCheck) return -2;
  if (!characterCheck->IsAllowed(c)) return -1;
  text.insert(text.begin() + caret, c);
  ++caret;
  return 0;
}

// The result is that of the last character alone, and -1 for empty text. Refused characters are
// skipped and the rest still go in.
int CQMR_ChatInputMessage::InsertText(const std::wstring& t) {
  if (!active) return -2;
  int result = -1;
  for (wchar_t c : t) result = InsertChar(c);
  return result;
}

void CQMR_ChatInputMessage::Backspace() {
  if (caret <= 0) return;
  // Moved first, so that it points at the character to erase.
  --caret;
  text.erase(text.begin() + caret);
}

void CQMR_ChatInputMessage::DeleteChar() {
  if (caret < static_cast<int>(text.size())) text.erase(text.begin() + caret);
}

void CQMR_ChatInputMessage::SetCaret(int c) {
  caret = std::clamp(c, 0, static_cast<int>(text.size()));
}

void CQMR_ChatInputMessage::CaretLeft() {
  if (caret > 0) --caret;
}

void CQMR_ChatInputMessage::CaretRight() {
  if (caret < static_cast<int>(text.size())) ++caret;
}

// ---- CQMR_Chat ----

CQMR_Chat::CQMR_Chat()
    : characterCheck(true),
      input(&characterCheck),
      prototype(L"", L"", CHAT_DEFAULT_COLOR, CHAT_DEFAULT_COLOR) {}

void CQMR_Chat::FilterText(std::wstring& text) {
  text.erase(
      std::remove_if(text.begin(), text.end(), [&](wchar_t c) { return !characterCheck.IsAllowed(c); }),
      text.end());
}

// Drops the oldest lines: with a maximum of 3 and 5 lines held, the first 2 go. A negative maximum
// counts as 0 and empties the list.
void CQMR_Chat::TrimToMax() {
  const size_t max = static_cast<size_t>(std::max(maxMessages, 0));
  if (messages.size() > max)
    messages.erase(messages.begin(), messages.end() - static_cast<std::ptrdiff_t>(max));
}

bool CQMR_Chat::AddSystemText(const std::wstring& t) {
  std::wstring filtered = t;
  FilterText(filtered);
  if (filtered.empty()) return false;
  messages.emplace_back(filtered, L"", presentation.GetSystemColor(), CHAT_DEFAULT_COLOR);
  TrimToMax();
  return true;
}

// The message is taken by value, so filtering does not touch the caller's copy. True means the
// line was stored; the result of Broadcast is not passed on.
bool CQMR_Chat::AddMessage(CQMR_ChatMessage message, bool broadcast) {
  std::wstring filtered = message.GetText();
  FilterText(filtered);
  message.SetText(filtered);
  if (filtered.empty()) return false;
  messages.push_back(message);
  TrimToMax();
  if (broadcast) Broadcast(message);
  return true;
}

bool CQMR_Chat::SubmitInput() {
  CQMR_ChatMessage message(input.GetText(), name, presentation.GetTextColor(), presentation.GetNameColor());
  const bool added = AddMessage(message, true);
  // The input is cleared and closed even when the line was refused as empty.
  input.ClearText();
  input.SetActive(false);
  return added;
}

void CQMR_Chat::SetScroll(int s) {
  const int count = GetMessageCount();
  // An empty list is handled apart because std::clamp needs its lower bound not to exceed the
  // upper, which would be -1.
  scroll = count == 0 ? 0 : std::clamp(s, 0, count - 1);
}

// ---- CQMR_P2PChat ----

CQMR_P2PChat::CQMR_P2PChat() : lastPoll(OsGetTickCount64()) {}

bool CQMR_P2PChat::Broadcast(CQMR_ChatMessage& message) {
  CChatPacket packet{};
  CopyField(packet.senderName, message.GetSender());
  CopyField(packet.text, message.GetText());
  uint8_t bytes[CHAT_PACKET_SIZE];
  SerializeChatPacket(packet, bytes);
  // Every peer is tried even after a refused send; the line counts as sent only when all took it.
  bool allSent = !peers.empty();
  for (const CSteamID& peer : peers) {
    const bool sent =
        g_Network && g_Network->SendPacket(peer, bytes, CHAT_PACKET_SIZE, k_EP2PSendReliable, channel);
    allSent = allSent && sent;
  }
  return allSent;
}

// Takes at most one packet per call. Gives -2 before the poll interval has passed, -1 when there
// is no packet or it is not from a peer, and 0 once a peer's packet is used up, even if its line
// was not shown.
int CQMR_P2PChat::ReceiveMessages() {
  const uint64_t now = OsGetTickCount64();
  if (now - lastPoll < pollInterval) return -2;
  // Set before looking for a packet, so an empty poll also starts a new interval.
  lastPoll = now;
  uint32_t waiting = 0;
  if (!g_Network || !g_Network->IsPacketAvailable(waiting, channel)) return -1;
  uint8_t bytes[CHAT_PACKET_SIZE] = {};
  uint32_t read = 0;
  CSteamID sender;
  if (!g_Network->ReadPacket(bytes, CHAT_PACKET_SIZE, read, sender, channel)) return -1;
  if (std::find(peers.begin(), peers.end(), sender) == peers.end()) {
    OsLog("Chat line from %u dropped: not a peer.", sender.GetAccountID());
    return -1;
  }
  CChatPacket packet;
  ParseChatPacket(bytes, &packet);
  std::wstring senderName;
  // The name shown comes from this source by the sender's ID; the name inside the packet is not
  // used.
  if (!senderNameSource || !senderNameSource(sender, &senderName)) {
    OsLog("Chat line from %u dropped: no name for the sender.", sender.GetAccountID());
    return 0;
  }
  FilterText(senderName);
  AddMessage(
      CQMR_ChatMessage(packet.text, senderName, presentation.GetTextColor(), presentation.GetNameColor()),
      false);
  return 0;
}

// Removes every entry equal to the peer and tells by the change in size whether there was one.
bool CQMR_P2PChat::RemovePeer(CSteamID peer) {
  const size_t before = peers.size();
  peers.erase(std::remove(peers.begin(), peers.end(), peer), peers.end());
  return peers.size() != before;
}
