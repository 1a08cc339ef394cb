// The chat: caret editing of the typed line, the capped list, system lines, submission, and the
// peer-to-peer chat on the hub: what goes to the peers, the 100 ms pacing of reads, who is
// listened to and which name a line shows.
#include "online/chat.h"

#include <gtest/gtest.h>

#include "data/network_profile.h"
#include "online_fixture.h"

namespace {

// A chat that records what it would send.
struct RecordingChat : CQMR_Chat {
  std::vector<std::wstring> sent;
  bool Broadcast(CQMR_ChatMessage& message) override {
    sent.push_back(message.GetText());
    return true;
  }
};

TEST(ChatInput, CaretEditing) {
  CQMR_CharacterCheck check(true);
  CQMR_ChatInputMessage line(&check);
  EXPECT_EQ(line.InsertChar(L'a'), -3);
  EXPECT_EQ(line.InsertText(L"abc"), -2);
  EXPECT_EQ(line.GetText(), L"");
  line.SetActive(true);
  EXPECT_EQ(line.InsertText(L""), -1);
  EXPECT_EQ(line.InsertChar(L'\t'), -1);

  // Each step on the line as it stands; the text and the caret after it.
  struct Step {
    const char* what;
    void (*act)(CQMR_ChatInputMessage&);
    const wchar_t* text;
    int caret;
  } steps[] = {
      {"type a and c", [](CQMR_ChatInputMessage& l) { l.InsertText(L"ac"); }, L"ac", 2},
      {"left, then b",
       [](CQMR_ChatInputMessage& l) {
         l.CaretLeft();
         l.InsertChar(L'b');
       },
       L"abc", 2},
      {"end", [](CQMR_ChatInputMessage& l) { l.CaretEnd(); }, L"abc", 3},
      {"delete at the end", [](CQMR_ChatInputMessage& l) { l.DeleteChar(); }, L"abc", 3},
      {"right at the end", [](CQMR_ChatInputMessage& l) { l.CaretRight(); }, L"abc", 3},
      {"home", [](CQMR_ChatInputMessage& l) { l.CaretHome(); }, L"abc", 0},
      {"backspace at 0", [](CQMR_ChatInputMessage& l) { l.Backspace(); }, L"abc", 0},
      {"left at 0", [](CQMR_ChatInputMessage& l) { l.CaretLeft(); }, L"abc", 0},
      {"delete at 0", [](CQMR_ChatInputMessage& l) { l.DeleteChar(); }, L"bc", 0},
      {"type at 0", [](CQMR_ChatInputMessage& l) { l.InsertChar(L'x'); }, L"xbc", 1},
      {"caret to 99", [](CQMR_ChatInputMessage& l) { l.SetCaret(99); }, L"xbc", 3},
      {"backspace", [](CQMR_ChatInputMessage& l) { l.Backspace(); }, L"xb", 2},
      {"caret to -5", [](CQMR_ChatInputMessage& l) { l.SetCaret(-5); }, L"xb", 0},
      {"a refused character in the middle", [](CQMR_ChatInputMessage& l) { l.InsertText(L"1\n2"); }, L"12xb",
       2},
      {"clear", [](CQMR_ChatInputMessage& l) { l.ClearText(); }, L"", 0},
  };
  for (const Step& s : steps) {
    s.act(line);
    EXPECT_EQ(line.GetText(), s.text) << s.what;
    EXPECT_EQ(line.GetCaret(), s.caret) << s.what;
  }
  CQMR_ChatInputMessage unchecked(nullptr);
  unchecked.SetActive(true);
  EXPECT_EQ(unchecked.InsertChar(L'a'), -2);
}

TEST(Chat, TheListIsCappedAndFiltered) {
  RecordingChat chat;
  chat.GetPresentation().SetSystemColor(0x123456);
  for (int i = 0; i < 101; ++i)
    ASSERT_TRUE(chat.AddMessage(CQMR_ChatMessage(std::to_wstring(i), L"Mira", 1, 2), false));
  ASSERT_EQ(chat.GetMessageCount(), 100);
  EXPECT_EQ(chat.GetMessages().front().GetText(), L"1");
  chat.SetMaxMessages(10);
  EXPECT_EQ(chat.GetMessageCount(), 100);  // the lower maximum takes effect at the next add
  EXPECT_TRUE(chat.AddSystemText(L"Tavi has joined the lobby!"));
  ASSERT_EQ(chat.GetMessageCount(), 10);
  CQMR_ChatMessage& system = chat.GetMessages().back();
  EXPECT_EQ(system.GetSender(), L"");
  EXPECT_EQ(system.GetTextColor(), 0x123456);
  EXPECT_TRUE(chat.sent.empty());  // system lines are never sent

  // Filtering: rejected characters go; a line of nothing else is neither added nor sent.
  EXPECT_TRUE(chat.AddMessage(CQMR_ChatMessage(L"a\tb\u0100c", L"Mira", 1, 2), true));
  EXPECT_EQ(chat.GetMessages().back().GetText(), L"abc");
  EXPECT_EQ(chat.sent, (std::vector<std::wstring>{L"abc"}));
  EXPECT_FALSE(chat.AddMessage(CQMR_ChatMessage(L"\t\n\u0100", L"Mira", 1, 2), true));
  EXPECT_FALSE(chat.AddSystemText(L"\r\n"));
  EXPECT_EQ(chat.sent.size(), 1u);
  EXPECT_EQ(chat.GetMessageCount(), 10);

  struct Scroll {
    int set, want;
  } scrolls[] = {{-1, 0}, {50, 9}, {3, 3}};
  for (const Scroll& s : scrolls) {
    chat.SetScroll(s.set);
    EXPECT_EQ(chat.GetScroll(), s.want) << s.set;
  }
  chat.ClearMessages();
  chat.SetScroll(3);
  EXPECT_EQ(chat.GetScroll(), 0);
}

TEST(Chat, SubmittingTheTypedLine) {
  RecordingChat chat;
  chat.SetName(L"Mira");
  chat.GetPresentation().SetTextColor(7);
  chat.GetPresentation().SetNameColor(8);
  CQMR_ChatInputMessage& line = chat.GetInput();
  line.SetActive(true);
  EXPECT_FALSE(chat.SubmitInput());  // Enter on an empty line only ends typing
  EXPECT_FALSE(line.IsActive());
  EXPECT_TRUE(chat.sent.empty());
  line.SetActive(true);
  line.InsertText(L"hello");
  EXPECT_TRUE(chat.SubmitInput());
  EXPECT_EQ(line.GetText(), L"");
  EXPECT_EQ(line.GetCaret(), 0);
  EXPECT_FALSE(line.IsActive());
  ASSERT_EQ(chat.GetMessageCount(), 1);
  CQMR_ChatMessage& sent = chat.GetMessages()[0];
  EXPECT_EQ(sent.GetSender(), L"Mira");
  EXPECT_EQ(sent.GetTextColor(), 7);
  EXPECT_EQ(sent.GetNameColor(), 8);
  EXPECT_EQ(chat.sent, (std::vector<std::wstring>{L"hello"}));
}

class P2PChatTest : public OnlineTest {
 protected:
  void SetUp() override {
    OnlineTest::SetUp();
    lobby = AliceCreates();
    Joins(BOB, lobby);
    Joins(CAROL, lobby);  // in the lobby, but not in the session
    Run(ALICE);
    AliceHosts(lobby, BOB);
    std::wcscpy(g_NetworkProfile.playerName, L"Alice");
    SetupLobbyChat();
    Accept(BOB, ALICE);
    Accept(CAROL, ALICE);
  }
  CQMR_P2PChat& Chat() { return g_LobbySession.chat; }
  // Alice's callbacks run until what was sent to her has come; the chat's number of lines then.
  int Delivered() {
    Run(ALICE);
    Run(ALICE);
    return Chat().GetMessageCount();
  }
  // One read of the chat once its poll interval has passed.
  int ReadNext() {
    Advance(100);
    return Chat().ReceiveMessages();
  }
  std::vector<uint8_t> Packet(const std::wstring& name, const std::wstring& text) {
    CChatPacket p{};
    std::wcsncpy(p.senderName, name.c_str(), NAME_CHARS - 1);
    std::wcsncpy(p.text, text.c_str(), LONG_TEXT_CHARS - 1);
    std::vector<uint8_t> bytes(CHAT_PACKET_SIZE);
    SerializeChatPacket(p, bytes.data());
    return bytes;
  }
  CSteamID lobby;
};

TEST_F(P2PChatTest, LinesGoToEveryPeerAsChatPackets) {
  Chat().GetInput().SetActive(true);
  Chat().GetInput().InsertText(L"hi \u2605");
  EXPECT_TRUE(Chat().SubmitInput());
  auto got = Received(BOB, P2P_CHAT);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].first, Id(ALICE));
  EXPECT_EQ(got[0].second, Packet(L"Alice", L"hi \u2605"));
  EXPECT_TRUE(Received(CAROL, P2P_CHAT).empty());

  // A peer named twice gets the line twice; without peers nothing is sent.
  Chat().AddPeer(Id(BOB));
  CQMR_ChatMessage line(L"twice", L"Alice", 0, 0);
  EXPECT_TRUE(Chat().Broadcast(line));
  EXPECT_EQ(Received(BOB, P2P_CHAT).size(), 2u);
  EXPECT_TRUE(Chat().RemovePeer(Id(BOB)));
  EXPECT_FALSE(Chat().RemovePeer(Id(BOB)));
  EXPECT_FALSE(Chat().Broadcast(line));
}

TEST_F(P2PChatTest, ABroadcastFailsWhenAnyPeerRefusesTheLineYetReachesEveryOtherPeer) {
  // Dave shares no lobby with Alice, so a send to him is refused wherever he stands in the list.
  CQMR_ChatMessage line(L"to all", L"Alice", 0, 0);
  const std::vector<CSteamID> orders[] = {{Id(DAVE), Id(BOB)}, {Id(BOB), Id(DAVE)}};
  for (const std::vector<CSteamID>& peers : orders) {
    Chat().SetPeers(peers);
    EXPECT_FALSE(Chat().Broadcast(line));
    EXPECT_EQ(Received(BOB, P2P_CHAT).size(), 1u);
  }
  Chat().SetPeers({Id(BOB)});
  EXPECT_TRUE(Chat().Broadcast(line));
  EXPECT_EQ(Received(BOB, P2P_CHAT).size(), 1u);
}

TEST_F(P2PChatTest, ReadsArePacedAndTakeOneLineFromPeersOnly) {
  // Bob's line carries another name; the chat shows the name of Bob's slot.
  // Steam takes the senders of a channel in turn: Bob's first line, Carol's, Bob's second.
  SendRaw(BOB, ALICE, Packet(L"Admin", L"first"), P2P_CHAT);
  SendRaw(BOB, ALICE, Packet(L"Admin", L"second\t!"), P2P_CHAT);
  SendRaw(CAROL, ALICE, Packet(L"Carol", L"from a stranger"), P2P_CHAT);
  const int base = Delivered();
  EXPECT_EQ(ReadNext(), 0);
  ASSERT_EQ(Chat().GetMessageCount(), base + 1);
  EXPECT_EQ(Chat().GetMessages().back().GetSender(), L"Tavi");
  EXPECT_EQ(Chat().GetMessages().back().GetText(), L"first");
  EXPECT_EQ(Chat().GetMessages().back().GetTextColor(), static_cast<int>(PackScreenColor(255, 255, 255)));
  Advance(50);
  EXPECT_EQ(Chat().ReceiveMessages(), -2);
  Advance(50);
  EXPECT_EQ(Chat().ReceiveMessages(), -1);  // Carol's: consumed, not shown
  EXPECT_EQ(ReadNext(), 0);
  EXPECT_EQ(Chat().GetMessages().back().GetText(), L"second!");
  EXPECT_EQ(Chat().GetMessageCount(), base + 2);
  EXPECT_EQ(ReadNext(), -1);  // nothing waits
}

// The name shown is the slot's, filtered like any text; a peer that holds no slot has no name
// to show, and its line is read but not shown.
TEST_F(P2PChatTest, TheSendersNameComesFromItsSlotFiltered) {
  std::wcscpy(g_LobbySession.slots[1].name, L"T\ta\u0100vi\n");
  Chat().AddPeer(Id(CAROL));
  SendRaw(BOB, ALICE, Packet(L"Admin", L"one"), P2P_CHAT);
  SendRaw(CAROL, ALICE, Packet(L"Carol", L"two"), P2P_CHAT);
  const int base = Delivered();
  EXPECT_EQ(ReadNext(), 0);
  ASSERT_EQ(Chat().GetMessageCount(), base + 1);
  EXPECT_EQ(Chat().GetMessages().back().GetSender(), L"Tavi");
  EXPECT_EQ(ReadNext(), 0);  // read, but Carol has no slot
  EXPECT_EQ(Chat().GetMessageCount(), base + 1);
}

}  // namespace
