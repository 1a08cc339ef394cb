// The lobby chat: a chat line (CQMR_ChatMessage), the line being typed with its caret
// (CQMR_ChatInputMessage), the chat with its capped list, system lines and submission
// (CQMR_Chat), and the chat that sends typed lines to its peers and reads theirs over the
// peer-to-peer channel (CQMR_P2PChat). Times are milliseconds of the 64-bit monotonic clock.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "online/character_check.h"
#include "online/chat_presentation.h"
#include "platform/wire/steam_id.h"

class CQMR_ChatMessage {
 public:
  CQMR_ChatMessage(const std::wstring& text, const std::wstring& sender, int textColor, int nameColor);
  virtual ~CQMR_ChatMessage() = default;
  CQMR_ChatMessage(const CQMR_ChatMessage&) = default;
  CQMR_ChatMessage& operator=(const CQMR_ChatMessage&) = default;

  virtual const std::wstring& GetText() { return text; }
  virtual void SetText(const std::wstring& t) { text = t; }
  virtual void ClearText() { text.clear(); }
  virtual const std::wstring& GetSender() { return sender; }
  virtual int GetTextColor() { return textColor; }
  virtual void SetTextColor(int c) { textColor = c; }
  virtual int GetNameColor() { return nameColor; }
  virtual void SetNameColor(int c) { nameColor = c; }

 protected:
  std::wstring text;
  std::wstring sender;  // empty for system lines
  int textColor;
  int nameColor;  // the sender's name and the ": " after it
};

class CQMR_ChatInputMessage : public CQMR_ChatMessage {
 public:
  explicit CQMR_ChatInputMessage(CQMR_CharacterCheck* check);

  void ClearText() override;
  // -3 while inactive, -2 without a check, -1 when the check refuses c, 0 when taken.
  virtual int InsertChar(wchar_t c);
  // -2 while inactive, -1 for an empty text, else the last character's InsertChar.
  virtual int InsertText(const std::wstring& t);
  virtual void Backspace();
  virtual void DeleteChar();
  virtual bool IsActive() { return active; }
  virtual void SetActive(bool on) { active = on; }
  virtual int GetCaret() { return caret; }
  virtual void SetCaret(int c);
  virtual void CaretLeft();
  virtual void CaretRight();
  virtual void CaretHome() { caret = 0; }
  virtual void CaretEnd() { caret = static_cast<int>(text.size()); }

 protected:
  CQMR_CharacterCheck* characterCheck;  // not owned
  bool active = false;
  int caret = 0;  // 0..length of text
};

class CQMR_Chat {
 public:
  CQMR_Chat();
  virtual ~CQMR_Chat() = default;
  CQMR_Chat(const CQMR_Chat&) = delete;
  CQMR_Chat& operator=(const CQMR_Chat&) = delete;

  // Removes every character the character check refuses.
  virtual void FilterText(std::wstring& text);
  virtual CQMR_Chat_Presentation& GetPresentation() { return presentation; }
  virtual CQMR_CharacterCheck& GetCharacterCheck() { return characterCheck; }
  virtual CQMR_ChatInputMessage& GetInput() { return input; }
  virtual std::vector<CQMR_ChatMessage>& GetMessages() { return messages; }
  virtual CQMR_ChatMessage& GetPrototype() { return prototype; }
  virtual void SetPrototype(const CQMR_ChatMessage& message) { prototype = message; }
  // A line without a sender in the system colour, never sent; false when nothing is left of it.
  virtual bool AddSystemText(const std::wstring& text);
  // The line filtered, appended (the oldest dropped past the maximum) and, with broadcast, sent;
  // false when nothing is left of it.
  virtual bool AddMessage(CQMR_ChatMessage message, bool broadcast);
  // The typed line as a sent message; the line is then emptied and typing ends.
  virtual bool SubmitInput();
  virtual void ClearMessages() { messages.clear(); }
  virtual void SetMaxMessages(int max) { maxMessages = max; }
  virtual int GetMessageCount() { return static_cast<int>(messages.size()); }
  virtual const std::wstring& GetName() { return name; }
  virtual void SetName(const std::wstring& n) { name = n; }
  virtual int GetScroll() { return scroll; }
  virtual void SetScroll(int s);  // into 0..count - 1
  virtual bool Broadcast(CQMR_ChatMessage& message) = 0;

 protected:
  void TrimToMax();

  CQMR_Chat_Presentation presentation;
  CQMR_CharacterCheck characterCheck;
  CQMR_ChatInputMessage input;
  CQMR_ChatMessage prototype;
  std::vector<CQMR_ChatMessage> messages;  // oldest first
  int maxMessages = 100;
  std::wstring name;  // the local player, the sender of typed lines
  int scroll = 0;     // newest lines scrolled past
};

// Who a peer is, for the lines read from it: the name the session holds for that user. False
// when the user has none, and the line is not shown.
typedef bool (*ChatSenderNameSource)(CSteamID sender, std::wstring* name);

class CQMR_P2PChat : public CQMR_Chat {
 public:
  CQMR_P2PChat();

  // One CChatPacket to every peer, in order; true only when every send succeeded, false without
  // peers.
  bool Broadcast(CQMR_ChatMessage& message) override;
  // At most one line per poll interval: -2 before the interval has passed, -1 when no line was
  // read (nothing waits, the read failed, or the sender is not a peer: that message is consumed),
  // 0 when a line was read. The line shows the name the sender source gives for its sender,
  // never the name the message carries.
  virtual int ReceiveMessages();
  virtual std::vector<CSteamID> GetPeers() { return peers; }
  virtual void SetPeers(const std::vector<CSteamID>& p) { peers = p; }
  virtual void AddPeer(CSteamID peer) { peers.push_back(peer); }
  virtual bool RemovePeer(CSteamID peer);
  virtual void ClearPeers() { peers.clear(); }
  virtual void SetPollInterval(uint64_t ms) { pollInterval = ms; }
  virtual void SetChannel(int c) { channel = c; }
  void SetSenderNameSource(ChatSenderNameSource source) { senderNameSource = source; }

 protected:
  std::vector<CSteamID> peers;  // duplicates possible
  int channel = 0;
  uint64_t pollInterval = 100;
  uint64_t lastPoll;
  ChatSenderNameSource senderNameSource = nullptr;
};
