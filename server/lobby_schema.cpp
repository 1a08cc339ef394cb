#include "server/lobby_schema.h"

#include "platform/wire/lobby_protocol.h"
#include "platform/wire/wire_types.h"

namespace lobby {

namespace {

constexpr int32_t kCountMax = 1000000000;

AppSchema MakeSchema() {
  AppSchema s;
  s.appId = k_VellamorAppId;
  // A new player starts at level 1: the online level-up counts from there.
  // clang-format off
  // The largest change of one store: a game stores after every battle, and a few stores may
  // have failed while the service was out of reach. Counts of games played alone are kept
  // by the game even while it is offline, so they may jump further.
  s.stats = {
      {"STAT_LEVEL",               STAT_TYPE_INT, 1, 1, 999,       true, nullptr,                    998},
      {"STAT_EXP",                 STAT_TYPE_INT, 0, 0, kCountMax, true, nullptr,                    10000000},
      {"STAT_ONLINE_GAMES",        STAT_TYPE_INT, 0, 0, kCountMax, true, "GSTAT_ONLINE_GAMES_TOTAL", 100},
      {"STAT_ONLINE_GAMES_WINS",   STAT_TYPE_INT, 0, 0, kCountMax, true, nullptr,                    100},
      {"STAT_ONLINE_GAMES_DRAWS",  STAT_TYPE_INT, 0, 0, kCountMax, true, nullptr,                    100},
      {"STAT_GAMES",               STAT_TYPE_INT, 0, 0, kCountMax, true, nullptr,                    100000},
      {"STAT_GAMES_WINS",          STAT_TYPE_INT, 0, 0, kCountMax, true, nullptr,                    100000},
      {"STAT_GAMES_DRAWS",         STAT_TYPE_INT, 0, 0, kCountMax, true, nullptr,                    100000},
      {"STAT_UNIQUE_CHARACTERS",   STAT_TYPE_INT, 0, 0, kCountMax, true, nullptr,                    100000},
      {"STAT_HIGHEST_CARDS_OWNED", STAT_TYPE_INT, 0, 0, kCountMax, true, nullptr,                    100000},
  };
  s.achievements = {
      {"ACH_VLMR",           "Vellamor!",                   ""},
      {"ACH_THROWGONKO",     "Who Threw the First Gonko?",  ""},
      {"ACH_PHANTOMCARD",    "The Phantom Card",            ""},
      {"ACH_MIX",            "Mix Us",                      ""},
      {"ACH_TRADER",         "Trader",                      ""},
      {"ACH_COLLECTOR",      "Collector",                   ""},
      {"ACH_HOARDER",        "Hoarder",                     ""},
      {"ACH_CHAINFUSION",    "Chain Fusion",                ""},
      {"ACH_SHIELDCOUNTER",  "Shield Counter!",             ""},
      {"ACH_FIRSTFRIEND",    "The First Friend",            ""},
      {"ACH_FLYINGFRIEND",   "A Flying Friend",             ""},
      {"ACH_COMEDYTRIO",     "Comedy Trio",                 ""},
      {"ACH_UNBREAKABLE",    "Unbreakable",                 ""},
      {"ACH_NEWWINDS",       "New Winds",                   ""},
      {"ACH_SANTA",          "Santa of Miracles",           ""},
      {"ACH_FEATHERSFLIGHT", "Feather's Flight",            ""},
      {"ACH_FULLYGROWN",     "Fully Grown",                 ""},
      {"ACH_MADEOFSTEEL",    "Made of Steel",               ""},
      {"ACH_PARTYOFONE",     "Party of One",                ""},
      {"ACH_PARITY",         "Parity",                      ""},
      {"ACH_REVERSAL",       "Reversal",                    ""},
      {"ACH_CHAMPION",       "Champion",                    ""},
      {"ACH_STRONGEST",      "Mark of the Strongest",       ""},
  };
  // clang-format on
  s.globalStats = {"GSTAT_ONLINE_GAMES_TOTAL"};
  s.leaderboards = {"LEADERBOARD_GAMES_PLAYED"};
  s.listKeys = {"hostid", "lobbyname", "ispublic", "players", "gametype", "cardrarity"};
  return s;
}

}  // namespace

const AppSchema& GameSchema() {
  static const AppSchema schema = MakeSchema();
  return schema;
}

const StatSchema* FindStatSchema(const AppSchema& schema, const std::string& name) {
  for (const StatSchema& s : schema.stats)
    if (name == s.name) return &s;
  return nullptr;
}

const AchievementSchema* FindAchievementSchema(const AppSchema& schema, const std::string& name) {
  for (const AchievementSchema& a : schema.achievements)
    if (name == a.name) return &a;
  return nullptr;
}

}  // namespace lobby
