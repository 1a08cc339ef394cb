// Input scripts that play a local battle with the keyboard, shared by the battle runs.
#pragma once

#include <sstream>
#include <string>

// Every 45 frames: Decide (Fight), Down twice to the third skill entry, Decide. Past Defend and
// Evade that entry is the level-30 Fennory's Sword, which costs 1 SP; with one card on the side
// the Down taps in the top menu cannot open Switch, so a stray one only costs a turn.
// The taps start at frame `from`.
inline std::string AttackingInput(int from = 60) {
  std::ostringstream in;
  for (int f = from; f < from + 2940; f += 45) {
    in << f << " key Z down\n" << f + 2 << " key Z up\n";
    in << f + 6 << " key Down down\n" << f + 8 << " key Down up\n";
    in << f + 12 << " key Down down\n" << f + 14 << " key Down up\n";
    in << f + 18 << " key Z down\n" << f + 20 << " key Z up\n";
  }
  return in.str();
}
