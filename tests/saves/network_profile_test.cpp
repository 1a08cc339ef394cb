// "network.sav" byte for byte, odd profile files, and the settings of "netcfg.ini".
#include <sys/stat.h>
#include <cwchar>

#include "data/match_codes.h"
#include "data/network_profile.h"
#include "saves_fixture.h"

namespace {

// A fixture for the profile tests: SavesTest supplies a fresh save folder and a new game, and this
// class adds a zeroed global profile and the paths of the two files involved. The tests work on
// the global g_NetworkProfile, because that is what SaveNetworkProfile writes and
// LoadNetworkProfile fills, and then compare it or the file with values written out by hand.
class NetworkProfileTest : public SavesTest {
 protected:
  // The base goes first, since it creates the folder that both paths below are built from. The
  // profile is a global that outlives a test, so it is cleared here to keep one test's values out
  // of the next.
  void SetUp() override {
    SavesTest::SetUp();
    std::memset(&g_NetworkProfile, 0, sizeof g_NetworkProfile);
  }
  std::filesystem::path Profile() const { return folder_ / "network.sav"; }
  std::filesystem::path Netcfg() const { return folder_ / "netcfg.ini"; }
};

// The last field, the lobby password, starts at 952 and takes 64 two-byte units: 952 + 128 = 1080.
constexpr size_t kSize = 1080;

// The count is in characters, not bytes. The whole field is zeroed first and at most chars - 1
// characters are copied, so the text ends with a terminator even when the source is too long, and
// no old text stays behind it.
void CopyText(wchar_t* to, size_t chars, const wchar_t* from) {
  std::memset(to, 0, chars * sizeof(wchar_t));
  std::wcsncpy(to, from, chars - 1);
}

// A profile in memory and, written out by hand, the file it must give.
void FillProfile(CNetworkProfile& p, HandBytes& f) {
  // Each value is set twice, once in memory and once at its file offset, so the two sides must be
  // changed together. The version at offset 0 is left to the caller, because the tests want
  // different ones there.
  p.exists = 1;
  CopyText(p.playerName, 256, L"Mira\u00E9");
  // The flag takes one byte. Byte 5 is padding and stays 0, as the name starts on the even offset
  // 6.
  f.U8(4, 1);
  f.Text(6, u"Mira\u00E9");
  for (int i = 0; i < 8; ++i) {
    p.nameGlyphs[i] = 10 + i;
    // The name ends at 6 + 256 * 2 = 518, and two bytes of padding bring the first glyph to 520.
    // Eight glyphs of four bytes then end at 552.
    f.I32(520 + 4 * i, 10 + i);
  }
  p.onlineGames[1] = 12;
  // The three counter tables start 40 bytes apart, room for ten four-byte counters each: games at
  // 552, wins at 592, draws at 632. Index 1 of the first is therefore at 556.
  f.I32(552 + 4, 12);
  p.onlineGames[5] = 3;
  f.I32(552 + 20, 3);
  p.onlineWins[1] = 7;
  f.I32(592 + 4, 7);
  p.onlineDraws[2] = 2;
  f.I32(632 + 8, 2);
  // Three addresses of four single bytes follow each other at 672, 676 and 680. Setting only some
  // of the bytes, at different positions, would show a swapped order or a mixed-up address.
  p.matchAddress[0] = 10;
  p.matchAddress[3] = 1;
  f.U8(672, 10);
  f.U8(675, 1);
  p.serverAddress[1] = 20;
  f.U8(677, 20);
  p.ownAddress[0] = 192;
  p.ownAddress[1] = 168;
  f.U8(680, 192);
  f.U8(681, 168);
  p.matchPort = 14142;
  f.I32(684, 14142);
  p.serverPort = 27015;
  f.I32(688, 27015);
  // From here the texts are 64 units, 128 bytes each: 692 + 128 = 820 for the level, then 824 +
  // 128 = 952 for the password.
  CopyText(p.avatarCardId, 64, L"CHR_ALPHA");
  f.Text(692, u"CHR_ALPHA");
  p.avatarLevel = 17;
  f.I32(820, 17);
  CopyText(p.lobbyName, 64, L"Friday room");
  f.Text(824, u"Friday room");
  CopyText(p.lobbyPassword, 64, L"s3cret");
  f.Text(952, u"s3cret");
}

TEST_F(NetworkProfileTest, ProfileIsWrittenAtItsOffsetsForTheOwnerOnly) {
  HandBytes expected(kSize);
  FillProfile(g_NetworkProfile, expected);
  expected.I32(0, 1105);
  // An old version is put in memory to show that saving stamps the current 1105 into both the file
  // and the global.
  g_NetworkProfile.version = 1000;
  ASSERT_TRUE(SaveNetworkProfile());
  EXPECT_EQ(g_NetworkProfile.version, 1105);
  std::vector<uint8_t> written = ReadWholeFile(Profile());
  ASSERT_EQ(written.size(), kSize);
  // Stops at the first wrong byte and names its offset, which leads straight to the field in
  // FillProfile.
  for (size_t i = 0; i < kSize; ++i) ASSERT_EQ(written[i], expected.b[i]) << "offset " << i;
  struct stat st;
  ASSERT_EQ(stat(Profile().c_str(), &st), 0);
  // The mask drops the file-type bits and leaves the permissions: read and write for the owner,
  // nothing for group or others.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(NetworkProfileTest, HandWrittenProfileLoads) {
  // FillProfile needs a profile to fill, but only its bytes matter here. The global stays zeroed,
  // so the non-zero values checked below can only have come from the file.
  CNetworkProfile ignored{};
  HandBytes f(kSize);
  FillProfile(ignored, f);
  f.I32(0, 1000);  // another version is read as it is
  WriteWholeFile(Profile(), f.b);
  ASSERT_TRUE(LoadNetworkProfile());
  const CNetworkProfile& p = g_NetworkProfile;
  EXPECT_EQ(p.version, 1000);
  EXPECT_EQ(p.exists, 1);
  EXPECT_EQ(std::wstring(p.playerName), L"Mira\u00E9");
  EXPECT_EQ(p.nameGlyphs[7], 17);
  EXPECT_EQ(p.onlineGames[1], 12);
  EXPECT_EQ(p.onlineGames[5], 3);
  EXPECT_EQ(p.onlineWins[1], 7);
  EXPECT_EQ(p.onlineDraws[2], 2);
  EXPECT_EQ(std::wstring(p.avatarCardId), L"CHR_ALPHA");
  EXPECT_EQ(p.avatarLevel, 17);
  EXPECT_EQ(std::wstring(p.lobbyName), L"Friday room");
  EXPECT_EQ(std::wstring(p.lobbyPassword), L"s3cret");
  // Without netcfg.ini the direct-connection fields are 0 whatever the file held.
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(p.matchAddress[i], 0);
    EXPECT_EQ(p.serverAddress[i], 0);
    EXPECT_EQ(p.ownAddress[i], 0);
  }
  EXPECT_EQ(p.matchPort, 0);
  EXPECT_EQ(p.serverPort, 0);

  // Written back, it carries the current version and otherwise the same bytes.
  ASSERT_TRUE(SaveNetworkProfile());
  std::vector<uint8_t> again = ReadWholeFile(Profile());
  ASSERT_EQ(again.size(), kSize);
  // The two low bytes are enough for the version: 0x51 + (0x04 << 8) = 81 + 1024 = 1105.
  EXPECT_EQ(again[0] | (again[1] << 8), 1105);
  // Bytes 0 to 3 are left out because the version changed, and 672 to 691 because the load set the
  // three addresses and two ports to 0 (3 * 4 + 2 * 4 = 20 bytes).
  EXPECT_TRUE(std::equal(again.begin() + 4, again.begin() + 672, f.b.begin() + 4));
  EXPECT_TRUE(std::equal(again.begin() + 692, again.end(), f.b.begin() + 692));
}

// Each case starts from the same recognisable values in memory and loads one file over them. The
// expected fields then tell apart what was read, what was zeroed and what was left alone.
TEST_F(NetworkProfileTest, OddProfileFiles) {
  struct Case {
    const char* what;
    bool present;
    std::vector<uint8_t> bytes;
    uint8_t exists;
    std::wstring name;
    // The counter at index 1, offset 556 in the file.
    int32_t games1;
    std::wstring password;
  };
  auto base = [] {
    HandBytes f(kSize);
    f.I32(0, 1105);
    f.U8(4, 1);
    f.Text(6, u"Kai");
    f.I32(556, 4);
    f.Text(952, u"pw");
    return f;
  };
  std::vector<Case> cases;
  cases.push_back({"plain", true, base().b, 1, L"Kai", 4, L"pw"});
  // The one case where old values survive: with no file, loading only drops the exists flag and
  // still reports success.
  cases.push_back({"missing: not existing, the rest as it was", false, {}, 0, L"Before", 99, L"old"});
  const std::vector<uint8_t> whole = base().b;
  // The first 100 bytes hold the flag and the short name, but end before the counter at 556 and
  // the password at 952, so those two read as 0 and empty.
  cases.push_back({"short: zeros past the end", true,
                   std::vector<uint8_t>(whole.begin(), whole.begin() + 100), 1, L"Kai", 0, L""});
  // Unlike a missing file, an empty one replaces everything with zeros, so the name \"Before\"
  // goes too.
  cases.push_back({"empty", true, {}, 0, L"", 0, L""});
  {
    std::vector<uint8_t> longer = base().b;
    // The extra bytes are 0xFF rather than 0, so reading any of them into the record would show.
    longer.resize(4000, 0xFF);
    cases.push_back({"long: the record part is read", true, longer, 1, L"Kai", 4, L"pw"});
  }
  {
    HandBytes f = base();
    // 256 units fill the name field to its end and leave no room for a terminator. Loading gives
    // up the last one, hence 255 characters, and likewise 63 of the 64 in the password.
    f.Text(6, std::u16string(256, u'N'));
    f.Text(952, std::u16string(64, u'P'));
    cases.push_back({"unterminated texts end terminated", true, f.b, 1, std::wstring(255, L'N'), 4,
                     std::wstring(63, L'P')});
  }
  for (const Case& c : cases) {
    // The file of the previous case has to go first, or the missing-file case would find it.
    std::filesystem::remove(Profile());
    if (c.present) WriteWholeFile(Profile(), c.bytes);
    std::memset(&g_NetworkProfile, 0, sizeof g_NetworkProfile);
    // These values differ from those in the files, so a field that was not overwritten is
    // recognised by \"Before\", \"old\" or 99.
    g_NetworkProfile.exists = 1;
    CopyText(g_NetworkProfile.playerName, 256, L"Before");
    CopyText(g_NetworkProfile.lobbyPassword, 64, L"old");
    g_NetworkProfile.onlineGames[1] = 99;
    ASSERT_TRUE(LoadNetworkProfile()) << c.what;
    EXPECT_EQ(g_NetworkProfile.exists, c.exists) << c.what;
    EXPECT_EQ(std::wstring(g_NetworkProfile.playerName), c.name) << c.what;
    EXPECT_EQ(g_NetworkProfile.onlineGames[1], c.games1) << c.what;
    EXPECT_EQ(std::wstring(g_NetworkProfile.lobbyPassword), c.password) << c.what;
  }
}

TEST_F(NetworkProfileTest, NoSaveFolderMeansNoProfile) {
  g_NetworkProfile.exists = 1;
  const wchar_t first = g_AppState.saveFolder[0];
  // A zero in the first character makes the folder an empty string while the rest of the path
  // stays in the buffer. Putting that one character back below restores it.
  g_AppState.saveFolder[0] = 0;
  EXPECT_FALSE(SaveNetworkProfile());
  // Having no folder counts as having no profile, not as a failure: the load succeeds and clears
  // the flag. Saving, in contrast, reports false.
  EXPECT_TRUE(LoadNetworkProfile());
  EXPECT_EQ(g_NetworkProfile.exists, 0);
  g_AppState.saveFolder[0] = first;
  EXPECT_FALSE(std::filesystem::exists(Profile()));
}

TEST_F(NetworkProfileTest, CreatingTheProfileClearsTheCounters) {
  for (int i = 0; i < 10; ++i)
    g_NetworkProfile.onlineGames[i] = g_NetworkProfile.onlineWins[i] = g_NetworkProfile.onlineDraws[i] = 5;
  CopyText(g_NetworkProfile.playerName, 256, L"Kai");
  CreateNetworkProfile();
  EXPECT_EQ(g_NetworkProfile.exists, 1);
  for (int type = 1; type <= 5; ++type) {
    EXPECT_EQ(g_NetworkProfile.onlineGames[type], 0);
    EXPECT_EQ(g_NetworkProfile.onlineWins[type], 0);
    EXPECT_EQ(g_NetworkProfile.onlineDraws[type], 0);
  }
  // Creating a profile resets the counters but keeps a name entered beforehand.
  EXPECT_EQ(std::wstring(g_NetworkProfile.playerName), L"Kai");
}

// The bytes are passed on unchanged and without a byte-order mark, unlike in the UTF-16 helper
// below.
std::vector<uint8_t> Utf8(const std::string& text) {
  return std::vector<uint8_t>(text.begin(), text.end());
}

// Puts the little-endian mark FF FE first and then each unit with its low byte first, so '['
// becomes 5B 00.
std::vector<uint8_t> Utf16WithMark(const std::u16string& text) {
  std::vector<uint8_t> bytes = {0xFF, 0xFE};
  for (char16_t u : text) {
    bytes.push_back(u & 0xFF);
    bytes.push_back(u >> 8);
  }
  return bytes;
}

// The parts are int rather than uint8_t so that a failed comparison prints numbers and not
// characters.
struct Address {
  int a, b, c, d;
  bool operator==(const Address&) const = default;
};
Address Of(const uint8_t bytes[4]) {
  return {bytes[0], bytes[1], bytes[2], bytes[3]};
}
// Found by the test framework through the type's namespace, so a mismatch reads as a dotted
// address.
std::ostream& operator<<(std::ostream& os, const Address& a) {
  return os << a.a << '.' << a.b << '.' << a.c << '.' << a.d;
}

TEST_F(NetworkProfileTest, NetcfgSettings) {
  struct Case {
    const char* what;
    bool present;
    std::vector<uint8_t> file;
    Address own, match, server;
    // Ports are read as signed numbers without a range check: text that is no number gives 0, and
    // -1 stays -1.
    int32_t matchPort, serverPort;
  } cases[] = {
      {"all keys",
       true,
       Utf8("[BODY]\r\nMY IP=192.168.0.5\r\nMATCH CODE=baaaaa\r\nSERVER CODE=aaaaaq\r\nMATCH "
            "PORT=14142\r\nSERVER "
            "PORT=27015\r\n"),
       {192, 168, 0, 5},
       {4, 0, 0, 0},
       {0, 0, 0, 1},
       14142,
       27015},
      {"lower-case section and keys, spaces around",
       true,
       Utf8("[body]\nmy ip = 10.0.0.1 \n match code = ?????? \nmatch port=  80\n"),
       {10, 0, 0, 1},
       {255, 255, 255, 255},
       {0, 0, 0, 0},
       80,
       0},
      {"missing file", false, {}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, 0, 0},
      {"other section only",
       true,
       Utf8("[HEAD]\nMY IP=1.2.3.4\nMATCH PORT=9\n"),
       {0, 0, 0, 0},
       {0, 0, 0, 0},
       {0, 0, 0, 0},
       0,
       0},
      {"six a and six slashes",
       true,
       Utf8("[BODY]\nMATCH CODE=aaaaaa\nSERVER CODE=//////\n"),
       {0, 0, 0, 0},
       {0, 0, 0, 0},
       {0, 0, 0, 0},
       0,
       0},
      {"short code and longer code",
       true,
       Utf8("[BODY]\nMATCH CODE=abc\nSERVER CODE=baaaaaZZZZ\n"),
       {0, 0, 0, 0},
       {0, 16, 128, 0},
       {4, 0, 0, 0},
       0,
       0},
      {"quoted values and a bad port",
       true,
       Utf8("[BODY]\nMY IP=\"172.16.4.2\"\nMATCH PORT=abc\nSERVER PORT=-1\n"),
       {172, 16, 4, 2},
       {0, 0, 0, 0},
       {0, 0, 0, 0},
       0,
       -1},
      {"empty address", true, Utf8("[BODY]\nMY IP=\n"), {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, 0, 0},
      {"UTF-16 file",
       true,
       Utf16WithMark(u"[BODY]\r\nMY IP=8.8.4.4\r\nMATCH CODE=?aaaaa\r\nSERVER PORT=5\r\n"),
       {8, 8, 4, 4},
       {252, 0, 0, 0},
       {0, 0, 0, 0},
       0,
       5},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(Netcfg());
    if (c.present) WriteWholeFile(Netcfg(), c.file);
    // Fills every address byte with 51 and the ports with 0x33333333, so the zeros expected for
    // absent keys must be written by the load.
    std::memset(&g_NetworkProfile, 0x33, sizeof g_NetworkProfile);
    // No network.sav exists in this test, which shows that the settings are taken from netcfg.ini
    // even without a profile.
    ASSERT_TRUE(LoadNetworkProfile());
    EXPECT_EQ(Of(g_NetworkProfile.ownAddress), c.own) << c.what;
    EXPECT_EQ(Of(g_NetworkProfile.matchAddress), c.match) << c.what;
    EXPECT_EQ(Of(g_NetworkProfile.serverAddress), c.server) << c.what;
    EXPECT_EQ(g_NetworkProfile.matchPort, c.matchPort) << c.what;
    EXPECT_EQ(g_NetworkProfile.serverPort, c.serverPort) << c.what;
  }
}

TEST(MatchCodes, IndicesOfTheAlphabet) {
  // The edges of each group fix the order of the alphabet: lower-case letters from 0, capitals
  // from 26, digits from 52 to 61, then '!' at 62 and '?' at 63. The terminator counts as 64.
  const wchar_t code[6] = {L'a', L'z', L'A', L'9', L'?', 0};
  int32_t indices[6] = {7, 7, 7, 7, 7, 7};
  EXPECT_TRUE(MatchCodeToIndices(code, indices));
  EXPECT_EQ(std::vector<int32_t>(indices, indices + 6), (std::vector<int32_t>{0, 25, 26, 61, 63, 64}));
  const wchar_t odd[6] = {L'/', L'b', L' ', L'!', L'\u00E9', L'0'};
  // Slash, space and the accented letter have no index, so the 0, 5 and 9 already in their places
  // remain. A caller has to fill the array before the call.
  int32_t kept[6] = {0, 0, 5, 0, 9, 0};
  MatchCodeToIndices(odd, kept);
  EXPECT_EQ(std::vector<int32_t>(kept, kept + 6), (std::vector<int32_t>{0, 1, 5, 62, 9, 52}));
}

TEST(MatchCodes, TheLastCharacterGivesTwoBits) {
  // The address takes 32 bits, but six characters carry 36, so the low four bits of the last one
  // are dropped. With last = 37 the result is 37 / 16 = 2, or 0.0.0.2.
  for (int last = 0; last < 64; ++last) {
    int32_t indices[6] = {0, 0, 0, 0, 0, last};
    wchar_t text[16];
    DecodeMatchCode(indices, text);
    const std::wstring expected = L"0.0.0." + std::to_wstring(last / 16);
    EXPECT_EQ(std::wstring(text), expected) << last;
  }
  // The index 64 of a terminator does not fit in six bits and must add nothing, not spill into the
  // character before it.
  int32_t terminatorOnly[6] = {64, 64, 64, 64, 64, 64};
  wchar_t text[16];
  DecodeMatchCode(terminatorOnly, text);
  EXPECT_EQ(std::wstring(text), L"0.0.0.0");
}

TEST(MatchCodes, DottedText) {
  struct Case {
    // The highest byte comes first and has no leading zeros: 0x64096300 splits into 0x64, 0x09,
    // 0x63 and 0x00, which is 100.9.99.0.
    uint32_t value;
    const wchar_t* text;
  } cases[] = {{0xFFFFFFFFu, L"255.255.255.255"},
               {0x0A000001u, L"10.0.0.1"},
               {0, L"0.0.0.0"},
               {0x64096300u, L"100.9.99.0"}};
  for (const Case& c : cases) {
    wchar_t text[16];
    // The buffer just fits the longest text, 15 characters and a terminator. Filling it with '#'
    // means the terminator has to be written by FormatIPv4.
    std::wmemset(text, L'#', 16);
    EXPECT_TRUE(FormatIPv4(c.value, text));
    EXPECT_EQ(std::wstring(text), c.text);
  }
}

// The code of an address with a chosen last character (any of the 16 that give its two low bits).
void EncodeAddress(uint32_t value, int lastVariant, wchar_t code[6]) {
  // The shifts 26, 20, 14, 8 and 2 take the upper 30 bits, six at a time. For 0xC0A80001 the
  // indices are 48, 10, 32, 0 and 0.
  for (int i = 0; i < 5; ++i) code[i] = kMatchCodeAlphabet[(value >> (26 - 6 * i)) & 63u];
  // The two bits left over become the top of the last index. lastVariant must be 0 to 15, or it
  // would change those bits or run past the alphabet; 0xC0A80001 with variant 3 gives 1 * 16 + 3 =
  // 19.
  code[5] = kMatchCodeAlphabet[(value & 3u) * 16 + static_cast<uint32_t>(lastVariant)];
}

TEST(MatchCodes, AddressesRoundTripThroughCodeTextAndBytes) {
  // A stride that is odd and not a power of two reaches every bit pattern of every byte; the
  // edges and each single bit are added.
  std::vector<uint32_t> values = {0u, 0xFFFFFFFFu, 0x7F000001u, 0xC0A80001u};
  for (int bit = 0; bit < 32; ++bit) values.push_back(1u << bit);
  // The counter is 64 bits wide because a 32-bit one would wrap round before passing 0xFFFFFFFF
  // and the loop would not end.
  for (uint64_t v = 0; v <= 0xFFFFFFFFull; v += 40'009) values.push_back(static_cast<uint32_t>(v));
  int variant = 0;
  for (uint32_t value : values) {
    wchar_t code[6];
    EncodeAddress(value, variant, code);
    // 7 and 16 share no factor, so the variants run 0, 7, 14, 5 and so on through all 16 before
    // they repeat.
    variant = (variant + 7) % 16;
    int32_t indices[6] = {-1, -1, -1, -1, -1, -1};
    MatchCodeToIndices(code, indices);
    uint32_t packed = 0;
    // The number is checked on its own before the text, so a failure shows whether packing or
    // formatting is at fault.
    ASSERT_TRUE(PackMatchCode(indices, packed));
    ASSERT_EQ(packed, value);
    wchar_t text[16];
    ASSERT_TRUE(DecodeMatchCode(indices, text));
    uint8_t bytes[4] = {};
    ParseIPv4(bytes, text);
    ASSERT_EQ(Of(bytes), (Address{static_cast<uint8_t>(value >> 24), static_cast<uint8_t>(value >> 16),
                                  static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)}))
        << std::string(text, text + std::wcslen(text));
  }
}

TEST(MatchCodes, OnlyTheAlphabetAndThePaddingAreTakenAsCodeCharacters) {
  // Every character of the basic plane and a few beyond: none outside the 64 symbols (and the
  // padding 0) gets an index, so the caller's value stands.
  int taken = 0;
  for (uint32_t c = 0; c < 0x10400; ++c) {
    // The character under test stands first and the rest are 'a', so only indices[0] depends on
    // it.
    const wchar_t code[6] = {static_cast<wchar_t>(c), L'a', L'a', L'a', L'a', L'a'};
    // -7 cannot be an index, so finding it afterwards proves that nothing was written.
    int32_t indices[6] = {-7, -7, -7, -7, -7, -7};
    MatchCodeToIndices(code, indices);
    // The expected index is the position in the alphabet itself. For the character 0 that is the
    // terminator behind the 64 symbols, position 64.
    const wchar_t* at =
        c == 0 ? kMatchCodeAlphabet + 64 : std::wcschr(kMatchCodeAlphabet, static_cast<wchar_t>(c));
    if (at) {
      ++taken;
      EXPECT_EQ(indices[0], at - kMatchCodeAlphabet) << c;
    } else {
      EXPECT_EQ(indices[0], -7) << c;
    }
  }
  // Counts different characters, so a symbol appearing twice in the alphabet would bring the total
  // below 65.
  EXPECT_EQ(taken, 65) << "64 distinct symbols and the terminator";
}

TEST(MatchCodes, ParseDottedAddress) {
  struct Case {
    const wchar_t* text;
    // Empty parts are skipped, so \"1..2\" puts 2 in the second byte. Bytes with no part keep
    // their old value, except that a text with no parts at all clears all four. A number keeps its
    // low eight bits: 300 - 256 = 44, and -1 becomes 255. A part that is no number gives 0, and a
    // fifth part is ignored.
    Address result;  // starting from 9.9.9.9
  } cases[] = {
      {L"192.168.0.1", {192, 168, 0, 1}},
      {L"1..2", {1, 2, 9, 9}},
      {L"", {0, 0, 0, 0}},
      {L"...", {0, 0, 0, 0}},
      {L"300.1.2.3", {44, 1, 2, 3}},
      {L"1.2.3.4.5", {1, 2, 3, 4}},
      {L" 7.x.-1", {7, 0, 255, 9}},
      {L"99999999999.1", {255, 1, 9, 9}},
  };
  for (const Case& c : cases) {
    // Starting from 9 makes the bytes that ParseIPv4 leaves alone visible in the result.
    uint8_t out[4] = {9, 9, 9, 9};
    ParseIPv4(out, c.text);
    EXPECT_EQ(Of(out), c.result) << std::string(c.text, c.text + std::wcslen(c.text));
  }
}

}  // namespace
