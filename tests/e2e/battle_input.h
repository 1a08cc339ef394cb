// Input scripts that play a local battle with the keyboard, shared by the battle runs.
#pragma once

#include <sstream>
#include <string>

// Every 45 frames: Decide (Fight), Down twice to the third skill entry, Decide. Past Defend and
// Evade that entry is the level-30 Fennory's Sword, which costs 1 SP. The taps start at frame
// `from`. The top menu has two rows, so the two Down taps of a cycle bring its cursor back to
// where it was: when the menu opens between the first Decide and the first Down, every later
// Decide in it lands on Switch, which a one-card side cannot open, and the side never chooses.
// A local battle's frames are the same on every run, so its tests either meet that or never do.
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

// An attack that every battle's command menu takes, whenever it opens: every 45 frames Cancel,
// Up, Decide, Down, Down, Decide, from frame `from` until `until`. Three cursor taps a cycle
// over the two-row top menu, so when a Decide there lands on Switch the next cycle's lands on
// Fight; Cancel leaves a switch list that offers no card to switch to, or a skill that cannot be
// paid for. For battles whose frames depend on the other machine's timing.
inline std::string SteadyAttackingInput(int from, int until) {
  std::ostringstream in;
  const auto tap = [&in](int frame, const char* key) {
    in << frame << " key " << key << " down\n" << frame + 2 << " key " << key << " up\n";
  };
  for (int f = from; f < until; f += 45) {
    tap(f, "X");
    tap(f + 6, "Up");
    tap(f + 12, "Z");
    tap(f + 18, "Down");
    tap(f + 24, "Down");
    tap(f + 30, "Z");
  }
  return in.str();
}
