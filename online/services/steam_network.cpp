#include "online/services/steam_network.h"

CQMRSteamNetwork* g_Network = nullptr;

CQMRSteamNetwork::CQMRSteamNetwork() {}
CQMRSteamNetwork::~CQMRSteamNetwork() {}
