// The player's identity file: made once, private, never overwritten when it cannot be read.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/os/os.h"
#include "platform/steam/steam_identity.h"
#include "platform/wire/lobby_protocol.h"

namespace fs = std::filesystem;

namespace {

// Exercises the text form of a player identity and the file that holds it. The parser is driven
// with strings alone, by a round trip through FormatIdentity and by tables of accepted and refused
// input; the file tests then call LoadOrCreateIdentity against a temporary data directory. Their
// fixture redirects XDG_DATA_HOME, which belongs to the whole process, so the old value is put
// back after each test. Parser cases that need a valid secret share this one.
const std::string kSecret(64, 'c');

TEST(Identity, ParsesWhatItWritesAndRefusesWhatItCannotTrust) {
  CSteamIdentity id;
  id.accountId = 4242;
  id.secret = kSecret;
  id.personaName = "Mira";
  id.serviceHost = "192.168.1.20";
  id.servicePort = 5000;
  id.friends = {7, 8};
  CSteamIdentity back;
  std::string error;
  ASSERT_TRUE(ParseIdentity(FormatIdentity(id), back, error)) << error;
  EXPECT_EQ(back.accountId, 4242u);
  EXPECT_EQ(back.secret, kSecret);
  EXPECT_EQ(back.personaName, "Mira");
  EXPECT_EQ(back.serviceHost, "192.168.1.20");
  EXPECT_EQ(back.servicePort, 5000);
  EXPECT_EQ(back.friends, (std::vector<uint32_t>{7, 8}));

  struct Case {
    const char* what;
    std::string text;
    bool ok;
  };
  const std::string good = "user_id=9\nsecret=" + kSecret + "\n";
  // 4294967296 is 2^32, one more than a 32-bit account id can hold. 'C' is a hex digit too, so its
  // row pins that the secret must be lower case.
  const Case cases[] = {
      {"minimal", good, true},
      {"no id", "secret=" + kSecret + "\n", false},
      {"id zero", "user_id=0\nsecret=" + kSecret + "\n", false},
      {"id too large", "user_id=4294967296\nsecret=" + kSecret + "\n", false},
      {"short secret", "user_id=9\nsecret=abc\n", false},
      {"upper-case secret", "user_id=9\nsecret=" + std::string(64, 'C') + "\n", false},
      {"no secret", "user_id=9\n", false},
      {"CR LF and comments", "# hi\r\nuser_id=9\r\nsecret=" + kSecret + "\r\n", true},
  };
  for (const Case& c : cases) {
    CSteamIdentity out;
    EXPECT_EQ(ParseIdentity(c.text, out, error), c.ok) << c.what;
  }
  // Names and addresses that cannot be used fall back to the defaults.
  CSteamIdentity fallback;
  // The required lines are valid, so the parse must succeed although the name holds a control
  // byte, the port is above 65535 and two friend entries are no numbers.
  ASSERT_TRUE(ParseIdentity(good + "persona_name=bad\x01name\nservice=host:99999\nfriends=1,x,,3\n", fallback,
                            error));
  // The default name comes from the account id: 9 padded to four digits.
  EXPECT_EQ(fallback.personaName, "Player0009");
  // A bad port discards the whole address; "host" is not kept with a default port.
  EXPECT_EQ(fallback.serviceHost, "127.0.0.1");
  EXPECT_EQ(fallback.servicePort, lobby::kDefaultPort);
  EXPECT_EQ(fallback.friends, (std::vector<uint32_t>{1, 3}));
}

TEST(Identity, ServiceAddresses) {
  struct Case {
    const char* text;
    bool ok;
    const char* host;
    uint16_t port;
  };
  const Case cases[] = {
      {"127.0.0.1", true, "127.0.0.1", lobby::kDefaultPort},
      {"10.0.0.5:7000", true, "10.0.0.5", 7000},
      {"lobby-host.lan:80", true, "lobby-host.lan", 80},
      {"[::1]:9000", true, "::1", 9000},
      {"host:0", false, "", 0},
      {"host:65536", false, "", 0},
      {":5000", false, "", 0},
      {"a b:1", false, "", 0},
      {"host;rm:1", false, "", 0},
  };
  for (const Case& c : cases) {
    std::string host;
    uint16_t port = 0;
    // Host and port are compared for accepted rows only, so what a refused parse leaves in them is
    // not pinned.
    ASSERT_EQ(ParseServiceAddress(c.text, host, port), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(host, c.host);
      EXPECT_EQ(port, c.port);
    }
  }
}

class IdentityFile : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/vellamor-identity-XXXXXX";
    // mkdtemp writes the real name over the X's, so the pattern has to be a writable array.
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    const char* old = std::getenv("XDG_DATA_HOME");
    // Copied because setenv below may invalidate the pointer. hadHome_ tells an unset variable
    // from an empty one.
    if (old) oldHome_ = old;
    hadHome_ = old != nullptr;
    setenv("XDG_DATA_HOME", dir_.c_str(), 1);
  }
  void TearDown() override {
    if (hadHome_)
      setenv("XDG_DATA_HOME", oldHome_.c_str(), 1);
    else
      unsetenv("XDG_DATA_HOME");
    fs::remove_all(dir_);
  }
  std::string Path() const { return dir_ + "/Quillmoor/Vellamor!/online_identity.txt"; }
  std::string dir_, oldHome_;
  bool hadHome_ = false;
};

TEST_F(IdentityFile, MadeOnceWithDefaultsAndPrivate) {
  CSteamIdentity first;
  ASSERT_TRUE(LoadOrCreateIdentity(first));
  EXPECT_NE(first.accountId, 0u);
  EXPECT_EQ(first.secret.size(), 64u);
  EXPECT_EQ(first.personaName.rfind("Player", 0), 0u);
  EXPECT_EQ(first.serviceHost, "127.0.0.1");
  EXPECT_EQ(first.servicePort, lobby::kDefaultPort);
  struct stat st;
  ASSERT_EQ(stat(Path().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  CSteamIdentity second;
  ASSERT_TRUE(LoadOrCreateIdentity(second));
  // Equal id and secret show that the second load read the file instead of making a new identity.
  EXPECT_EQ(second.accountId, first.accountId);
  EXPECT_EQ(second.secret, first.secret);

  // A file made readable by others is made private again.
  chmod(Path().c_str(), 0644);
  ASSERT_TRUE(LoadOrCreateIdentity(second));
  ASSERT_EQ(stat(Path().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(IdentityFile, AnUnusableFileIsLeftAsItIs) {
  fs::create_directories(dir_ + "/Quillmoor/Vellamor!");
  const std::string broken = "user_id=12\nsecret=tooshort\n";
  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // load.
  std::ofstream(Path()) << broken;
  CSteamIdentity id;
  EXPECT_FALSE(LoadOrCreateIdentity(id));
  std::ifstream in(Path());
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), broken);
}

}  // namespace
