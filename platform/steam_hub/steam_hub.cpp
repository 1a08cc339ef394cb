#include "platform/steam_hub/steam_hub.h"

#include <map>

#include "server/lobby_service.h"
#include "server/lobby_store.h"

// One user's connection to the hub's service: bytes go through the same framing as on a socket.
class CHubTransport : public ISteamTransport {
 public:
  explicit CHubTransport(CSteamHub& hub) : m_hub(hub) {}
  ~CHubTransport() override { Close(); }

  int Probe(uint32_t) override { return m_hub.m_up ? 1 : -1; }

  int Connect(uint32_t) override {
    if (m_connected) return 1;
    if (!m_hub.m_up) return -1;
    m_conn = m_hub.m_nextConn++;
    m_connected = true;
    m_closedByService = false;
    m_broken = false;
    m_decoder = lobby::FrameDecoder();
    m_inbox.clear();
    m_hub.ConnOpened(m_conn);
    m_hub.m_service->OnConnect(m_conn, m_hub.m_now);
    return 1;
  }

  bool Send(const uint8_t* data, size_t size) override {
    if (!m_connected || m_broken) return false;
    if (m_closedByService) return true;  // written into a socket the other side closed
    m_decoder.Feed(data, size);
    std::vector<uint8_t> body;
    while (m_connected && !m_closedByService && m_decoder.Next(body)) {
      ++m_hub.m_framesReceived;
      m_hub.m_service->OnFrame(m_conn, body.data(), body.size(), m_hub.m_now);
    }
    if (m_decoder.Broken() && !m_closedByService) {
      m_hub.m_service->OnDisconnect(m_conn, m_hub.m_now);
      m_hub.ConnGone(m_conn);
      m_closedByService = true;
    }
    return true;
  }

  bool Flush() override { return m_connected && !m_broken; }

  bool Receive(std::vector<uint8_t>& into, size_t, uint32_t) override {
    if (!m_connected || m_broken) return false;
    into.insert(into.end(), m_inbox.begin(), m_inbox.end());
    m_inbox.clear();
    return !m_closedByService;
  }

  void Close() override {
    if (m_connected && !m_closedByService && !m_broken && m_hub.m_service) {
      m_hub.m_service->OnDisconnect(m_conn, m_hub.m_now);
      m_hub.ConnGone(m_conn);
    }
    m_connected = false;
    m_inbox.clear();
  }

  bool IsConnected() const override { return m_connected && !m_broken; }
  bool NeedsKeepAlive() const override { return false; }

  void Deliver(const uint8_t* data, size_t size) { m_inbox.insert(m_inbox.end(), data, data + size); }
  void ClosedByService() { m_closedByService = true; }
  void Break() { m_broken = true; }
  uint64_t Conn() const { return m_connected ? m_conn : 0; }

 private:
  CSteamHub& m_hub;
  uint64_t m_conn = 0;
  bool m_connected = false;
  bool m_closedByService = false;
  bool m_broken = false;
  lobby::FrameDecoder m_decoder;
  std::vector<uint8_t> m_inbox;
};

// The service's output goes through the same delivery rules as the daemon's, with limits a
// test never reaches; each user's client takes everything at once.
class CSteamHub::COutput : public lobby::IServiceOutput {
 public:
  explicit COutput(CSteamHub& hub) : m_hub(hub), m_delivery(HubLimits(), nullptr) {}
  void SetService(lobby::CLobbyService* service) { m_delivery.SetSource(service); }
  void Opened(lobby::ConnId conn) { m_delivery.Open(conn, std::string()); }
  void Gone(lobby::ConnId conn) { m_delivery.Remove(conn); }
  // The service went away with every connection.
  void Reset() { m_delivery = lobby::CDelivery(HubLimits(), nullptr); }
  void Send(lobby::ConnId conn, const std::vector<uint8_t>& frame) override {
    m_delivery.Own(conn, frame);
    Hand(conn);
  }
  bool SendFrom(lobby::ConnId conn, lobby::ConnId from, const std::vector<uint8_t>& frame) override {
    const bool sent =
        from == 0 || from == conn ? m_delivery.Own(conn, frame) : m_delivery.Message(conn, from, frame);
    Hand(conn);
    return sent;
  }
  bool SendState(lobby::ConnId conn, lobby::ConnId from, const lobby::StateItem& change) override {
    m_delivery.State(conn, from, change);
    Hand(conn);
    return true;
  }
  void Close(lobby::ConnId conn) override {
    if (CHubTransport* t = Find(conn)) t->ClosedByService();
    m_delivery.Remove(conn);
  }

 private:
  static lobby::DeliveryLimits HubLimits() {
    lobby::DeliveryLimits d;
    d.maxOwnBytes = d.maxTotal = d.share = SIZE_MAX / 4;
    d.unreadMs = UINT64_MAX;
    return d;
  }
  // What is queued for the user goes into its client's inbox at once.
  void Hand(lobby::ConnId conn) {
    CHubTransport* t = Find(conn);
    lobby::CDelivery::Span spans[16];
    for (size_t n; (n = m_delivery.Gather(conn, spans, 16)) != 0;) {
      size_t bytes = 0;
      for (size_t i = 0; i < n; ++i) {
        if (t) t->Deliver(spans[i].data, spans[i].size);
        bytes += spans[i].size;
      }
      m_delivery.Written(conn, bytes);
      m_delivery.Unsent(conn, 0);
    }
  }

  CHubTransport* Find(lobby::ConnId conn) {
    for (CHubTransport* t : m_hub.m_transports)
      if (t->Conn() == conn) return t;
    return nullptr;
  }
  CSteamHub& m_hub;
  lobby::CDelivery m_delivery;
};

CSteamHub::CSteamHub(int users, std::vector<std::string> names) {
  static const char* const kNames[] = {"Alice", "Bob", "Carol", "Dave", "Erin", "Frank", "Grace", "Heidi"};
  m_store = lobby::MakeMemoryStore(lobby::GameSchema());
  m_output = std::make_unique<COutput>(*this);
  StartService();
  for (int i = 0; i < users; ++i) {
    CSteamIdentity id = MakeDefaultIdentity();
    id.accountId = 1001 + static_cast<uint32_t>(i);
    if (static_cast<size_t>(i) < names.size())
      id.personaName = names[static_cast<size_t>(i)];
    else if (i < 8)
      id.personaName = kNames[i];
    else
      id.personaName = "User" + std::to_string(i + 1);
    m_identities.push_back(id);
  }
  for (int i = 0; i < users; ++i) {
    auto transport = std::make_unique<CHubTransport>(*this);
    m_transports.push_back(transport.get());
    m_clients.push_back(
        std::make_unique<CSteamClient>(m_identities[static_cast<size_t>(i)], std::move(transport)));
    m_clients.back()->SetClock(&m_now);
  }
}

CSteamHub::~CSteamHub() {
  SteamClient_SetCurrent(nullptr);
  // The service goes first, so users closing their connections tell nobody.
  m_service.reset();
  m_clients.clear();
  m_transports.clear();
}

void CSteamHub::StartService() {
  lobby::ServiceConfig config;
  // The hub's users are the tests' own players, each asking as often as a test needs: lists
  // are answered at once.
  config.listIntervalMs = 0;
  m_service = std::make_unique<lobby::CLobbyService>(*m_store, *m_output, config, nullptr);
  m_output->SetService(m_service.get());
}

void CSteamHub::ConnOpened(uint64_t conn) {
  m_output->Opened(conn);
}

void CSteamHub::ConnGone(uint64_t conn) {
  if (m_output) m_output->Gone(conn);
}

void CSteamHub::Use(int user) {
  SteamClient_SetCurrent(m_clients.at(static_cast<size_t>(user)).get());
}

CSteamID CSteamHub::UserId(int user) const {
  return MakeUserSteamID(m_identities.at(static_cast<size_t>(user)).accountId);
}

void CSteamHub::MakeFriends(int a, int b) {
  // The identity is read when a client is made: make the two again with the new lists.
  for (auto [x, y] : {std::pair<int, int>{a, b}, std::pair<int, int>{b, a}}) {
    CSteamIdentity& id = m_identities.at(static_cast<size_t>(x));
    id.friends.push_back(m_identities.at(static_cast<size_t>(y)).accountId);
    auto transport = std::make_unique<CHubTransport>(*this);
    CHubTransport* raw = transport.get();
    for (CHubTransport*& t : m_transports)
      if (t == m_transports[static_cast<size_t>(x)]) t = raw;
    m_clients[static_cast<size_t>(x)] = std::make_unique<CSteamClient>(id, std::move(transport));
    m_clients[static_cast<size_t>(x)]->SetClock(&m_now);
  }
}

bool CSteamHub::LogOnAll() {
  CSteamClient* before = SteamClient_Current();
  bool ok = true;
  for (auto& c : m_clients) ok = c->Init() && ok;
  SteamClient_SetCurrent(before);
  return ok;
}

void CSteamHub::RunAll() {
  CSteamClient* before = SteamClient_Current();
  for (auto& c : m_clients) {
    SteamClient_SetCurrent(c.get());
    c->Pump();
  }
  SteamClient_SetCurrent(before);
}

void CSteamHub::SetServiceUp(bool up) {
  if (up == m_up) return;
  m_up = up;
  if (!up) {
    for (CHubTransport* t : m_transports) t->Break();
    m_service.reset();
    m_output->Reset();
  } else {
    StartService();
  }
}

void CSteamHub::AdvanceTime(uint32_t ms) {
  m_now += ms;
  if (m_service) m_service->Tick(m_now);
}
