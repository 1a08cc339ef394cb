// CQMRSteamNetwork: the lobby and peer-to-peer manager that owns the lobby and the lobby
// browser objects and registers the lobby callbacks.
#pragma once

class CQMRSteamNetwork {
 public:
  CQMRSteamNetwork();
  ~CQMRSteamNetwork();
  CQMRSteamNetwork(const CQMRSteamNetwork&) = delete;
  CQMRSteamNetwork& operator=(const CQMRSteamNetwork&) = delete;
};

extern CQMRSteamNetwork* g_Network;
