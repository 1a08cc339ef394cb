// Any byte stream, split anyhow, into the lobby service (on a logged-on connection and on a
// fresh one) and into the game's Steam client as if the service had sent it. Neither may
// crash, hang or read out of bounds; a broken stream closes its connection only.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/steam/steam_client.h"
#include "platform/wire/lobby_protocol.h"
#include "server/lobby_service.h"
#include "server/lobby_store.h"

namespace {

// Drops what the service sends and notes the connections it closes; the service is judged by
// CheckConsistency instead of by its replies.
class NullOutput : public lobby::IServiceOutput {
 public:
  void Send(lobby::ConnId, const std::vector<uint8_t>&) override {}
  void Close(lobby::ConnId conn) override { closed.push_back(conn); }
  std::vector<lobby::ConnId> closed;
};

// Hands the client a welcome, then the fuzzer's bytes in the given pieces.
class ScriptedTransport : public ISteamTransport {
 public:
  // Copies the input, so the transport does not depend on the fuzzer's buffer while the client
  // owns it.
  ScriptedTransport(std::vector<uint8_t> welcome, const uint8_t* data, size_t size, size_t piece)
      : m_welcome(std::move(welcome)), m_data(data, data + size), m_piece(piece) {}
  int Probe(uint32_t) override { return 1; }
  int Connect(uint32_t) override {
    m_connected = true;
    return 1;
  }
  bool Send(const uint8_t*, size_t) override { return m_connected; }
  bool Flush() override { return m_connected; }
  bool Receive(std::vector<uint8_t>& into, size_t max, uint32_t) override {
    if (!m_connected) return false;
    // The welcome comes whole and alone in the first receive, so the client can log on before any
    // fuzzed byte reaches it.
    if (!m_welcomed) {
      into.insert(into.end(), m_welcome.begin(), m_welcome.end());
      m_welcomed = true;
      return true;
    }
    size_t n = std::min({m_piece, max, m_data.size() - m_pos});
    into.insert(into.end(), m_data.begin() + static_cast<std::ptrdiff_t>(m_pos),
                m_data.begin() + static_cast<std::ptrdiff_t>(m_pos + n));
    m_pos += n;
    // False only once a call finds nothing left: 100 bytes in pieces of 64 give 64, then 36, then
    // a failed receive that ends the connection.
    return m_pos < m_data.size() || n > 0;
  }
  void Close() override { m_connected = false; }
  bool IsConnected() const override { return m_connected; }
  bool NeedsKeepAlive() const override { return false; }

 private:
  std::vector<uint8_t> m_welcome;
  std::vector<uint8_t> m_data;
  size_t m_piece;
  size_t m_pos = 0;
  bool m_connected = false;
  bool m_welcomed = false;
};

void FeedService(const uint8_t* data, size_t size, size_t piece) {
  auto store = lobby::MakeMemoryStore(lobby::GameSchema());
  NullOutput out;
  lobby::CLobbyService service(*store, out, lobby::ServiceConfig(), nullptr);
  // Connection 1 is logged on and in a lobby; connection 2 has just connected.
  service.OnConnect(1, 0);
  lobby::HelloMsg hello;
  hello.appId = k_VellamorAppId;
  hello.user = MakeUserSteamID(42).ConvertToUint64();
  hello.secret = std::string(64, 'f');
  hello.persona = "Fuzz";
  std::vector<uint8_t> frame = lobby::EncodeHello(hello);
  // EncodeHello returns a whole frame while OnFrame takes only the body, hence the four bytes
  // skipped. The create message below uses Body() and needs no offset.
  service.OnFrame(1, frame.data() + 4, frame.size() - 4, 0);
  lobby::Writer create(lobby::C_CREATE_LOBBY);
  create.U64(1);
  create.U8(2);
  create.I32(4);
  service.OnFrame(1, create.Body().data(), create.Body().size(), 0);
  service.OnConnect(2, 0);

  for (lobby::ConnId conn : {lobby::ConnId(1), lobby::ConnId(2)}) {
    // Each connection gets a decoder of its own, so a stream broken on the first does not stop the
    // same bytes from reaching the second.
    lobby::FrameDecoder decoder;
    std::vector<uint8_t> body;
    for (size_t pos = 0; pos < size; pos += piece) {
      decoder.Feed(data + pos, std::min(piece, size - pos));
      while (decoder.Next(body)) service.OnFrame(conn, body.data(), body.size(), pos);
      // Tested after the frames are drained, so complete frames ahead of the damage are still
      // handled.
      if (decoder.Broken()) {
        service.OnDisconnect(conn, pos);
        break;
      }
    }
    service.Tick(100000);
  }
  std::string fault;
  if (!service.CheckConsistency(fault)) __builtin_trap();
}

void FeedClient(const uint8_t* data, size_t size, size_t piece) {
  CSteamIdentity id;
  id.accountId = 42;
  id.secret = std::string(64, 'f');
  id.personaName = "Fuzz";
  lobby::Writer welcome(lobby::S_WELCOME);
  welcome.U32(1);
  welcome.U64(MakeUserSteamID(42).ConvertToUint64());
  CSteamClient client(id, std::make_unique<ScriptedTransport>(welcome.Frame(), data, size, piece));
  // The current client is a local object, so the pointer must be reset to null before this
  // function returns and destroys it.
  SteamClient_SetCurrent(&client);
  if (client.Init()) {
    // The limit of 64 ends the run even if the client stays logged on.
    for (int i = 0; i < 64 && client.IsLoggedOn(); ++i) client.Pump();
    // Whatever arrived, the getters answer.
    ISteamMatchmaking& mm = client.m_matchmaking;
    CSteamID lobbyId = mm.GetLobbyByIndex(0);
    (void)mm.GetNumLobbyMembers(lobbyId);
    (void)mm.GetLobbyData(lobbyId, "lobbyname");
    uint32_t n = 0;
    char buffer[16];
    CSteamID from;
    // Ends when channel 0 reports no packet, which relies on each read removing one.
    while (client.m_networking.IsP2PPacketAvailable(&n, 0))
      client.m_networking.ReadP2PPacket(buffer, sizeof buffer, &n, &from, 0);
  }
  SteamClient_SetCurrent(nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // Gives 1 to 64: a first byte of 0 or 64 gives 1, and 200 gives 9. It must not be 0, or the loop
  // in FeedService would never advance.
  const size_t piece = 1 + data[0] % 64;
  FeedService(data + 1, size - 1, piece);
  FeedClient(data + 1, size - 1, piece);
  return 0;
}
