// Frames and fields of the lobby protocol.
#include <gtest/gtest.h>

#include "platform/wire/lobby_protocol.h"

namespace {

using namespace lobby;

// Checks the framing and field encoding of the lobby protocol without a network. Writer builds
// messages, FrameDecoder cuts a byte stream back into bodies, and Reader takes the fields out in
// the order they were written. Bad input shows as state the caller has to ask for: a decoder
// becomes Broken and yields nothing more, a reader stops being Ok. The last test covers which text
// is accepted and how it is escaped for logs.
TEST(LobbyProtocol, FramesSurviveAnySplitOfTheStream) {
  std::vector<uint8_t> stream;
  for (int i = 0; i < 5; ++i) {
    Writer w(C_PING);
    w.U64(static_cast<uint64_t>(i) * 0x0102030405060708ull);
    w.Str(std::string(static_cast<size_t>(i) * 100, 'x'));
    std::vector<uint8_t> f = w.Frame();
    stream.insert(stream.end(), f.begin(), f.end());
  }
  // Chunks of one byte cut through each length and field; the whole stream at once makes a single
  // Feed yield five frames.
  for (size_t chunk : {size_t(1), size_t(3), size_t(7), stream.size()}) {
    SCOPED_TRACE(chunk);
    FrameDecoder d;
    std::vector<uint8_t> body;
    int seen = 0;
    for (size_t pos = 0; pos < stream.size(); pos += chunk) {
      d.Feed(stream.data() + pos, std::min(chunk, stream.size() - pos));
      while (d.Next(body)) {
        Reader r(body.data(), body.size());
        EXPECT_EQ(r.Type(), C_PING);
        EXPECT_EQ(r.U64(), static_cast<uint64_t>(seen) * 0x0102030405060708ull);
        EXPECT_EQ(r.Str(kMaxLobbyValueBytes), std::string(static_cast<size_t>(seen) * 100, 'x'));
        EXPECT_TRUE(r.Done());
        ++seen;
      }
    }
    EXPECT_EQ(seen, 5);
    EXPECT_FALSE(d.Broken());
    EXPECT_EQ(d.Buffered(), 0u);
  }
}

TEST(LobbyProtocol, BadLengthsBreakTheStream) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  const uint32_t big = kMaxFrameBody + 1;
  // A body starts with a two-byte type, so lengths 0 and 1 cannot hold one. The lengths are
  // written low byte first.
  const Case cases[] = {
      {"zero length", {0, 0, 0, 0}},
      {"length one", {1, 0, 0, 0, 9}},
      {"over the cap", {uint8_t(big), uint8_t(big >> 8), uint8_t(big >> 16), uint8_t(big >> 24)}},
      {"huge", {0xFF, 0xFF, 0xFF, 0xFF}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FrameDecoder d;
    d.Feed(c.bytes.data(), c.bytes.size());
    std::vector<uint8_t> body;
    EXPECT_FALSE(d.Next(body));
    EXPECT_TRUE(d.Broken());
    // Nothing more is taken once broken.
    Writer w(C_PING);
    w.U64(1);
    std::vector<uint8_t> good = w.Frame();
    d.Feed(good.data(), good.size());
    EXPECT_FALSE(d.Next(body));
  }
}

TEST(LobbyProtocol, ReadsStayInsideTheMessage) {
  Writer w(C_SET_LOBBY_DATA);
  w.U64(5);
  w.Str("key");
  const std::vector<uint8_t>& body = w.Body();
  {
    Reader r(body.data(), body.size());
    EXPECT_EQ(r.U64(), 5u);
    EXPECT_EQ(r.Str(255), "key");
    EXPECT_TRUE(r.Done());
    EXPECT_EQ(r.Str(255), "");  // past the end
    EXPECT_FALSE(r.Ok());
  }
  {
    Reader r(body.data(), body.size());
    r.U64();
    EXPECT_EQ(r.Str(2), "");  // longer than allowed
    EXPECT_FALSE(r.Ok());
  }
  {
    Reader r(body.data(), body.size() - 1);  // cut inside the string
    r.U64();
    r.Str(255);
    EXPECT_FALSE(r.Ok());
  }
  {
    // The type takes two bytes, so the reader has failed before any field is read.
    const uint8_t one = 7;
    Reader r(&one, 1);  // not even a type
    EXPECT_FALSE(r.Ok());
  }
}

TEST(LobbyProtocol, CleanText) {
  struct Case {
    std::string text;
    bool clean;
  };
  // Of the byte rows, \xc3 and \xe2\x82 are cut short, \xc0\xaf is an overlong slash, \xed\xa0\x80
  // a surrogate and \xf4\x90\x80\x80 lies past U+10FFFF. \xc2\x85 is well formed but encodes a
  // control character.
  const Case cases[] = {
      {"lobbyname", true},
      {"Ålice 猫 🎴", true},
      {"", true},
      {"tab\there", false},
      {std::string("nul\0x", 5), false},
      {"\x7f", false},
      {"\xc3", false},
      {"\xc0\xaf", false},
      {"\xed\xa0\x80", false},
      {"\xf4\x90\x80\x80", false},
      {"\xc2\x85", false},
      {"\xe2\x82", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsCleanText(c.text), c.clean) << LogSafe(c.text);
  // The backslash is escaped as well, so an escape in the log cannot be confused with the same
  // characters in the text.
  EXPECT_EQ(LogSafe("a\nb\\"), "a\\x0ab\\x5c");
}

}  // namespace
