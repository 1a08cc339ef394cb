// Steam for a test on the in-process hub: one logged-on user and a running Steam manager that
// the game's code reaches through g_SteamManager. Only for test programs that link the hub.
#pragma once

#include <memory>

#include "online/services/steam_ach_stats.h"
#include "online/services/steam_manager.h"
#include "platform/steam/steam_api.h"
#include "platform/steam_hub/steam_hub.h"

struct CHubSteamSession {
  std::unique_ptr<CSteamHub> hub;
  std::unique_ptr<CSteamManager> manager;

  // False when the hub or the manager cannot start.
  bool Start() {
    ResetSteamTables();
    hub = std::make_unique<CSteamHub>(1);
    if (!hub->LogOnAll()) return false;
    hub->Use(0);
    manager = std::make_unique<CSteamManager>();
    if (!manager->Initialize()) return false;
    g_SteamManager = manager.get();
    for (int i = 0; i < 5; ++i) manager->RunCallbacks();
    return true;
  }
  void Stop() {
    g_SteamManager = nullptr;
    manager.reset();
    hub.reset();
    ResetSteamTables();
  }
  static bool Achieved(const char* name) {
    bool achieved = false;
    return SteamUserStats()->GetAchievement(name, &achieved) && achieved;
  }
};
