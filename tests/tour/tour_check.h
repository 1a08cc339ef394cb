// The tour's reading of vellamor-autoplay's covered-words findings, and the overlays that are
// meant (the table README.md lists).
#pragma once

#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace tour {

// The overlays that are meant: what a finding's context, or the draw over the item, says.
struct CAllowed {
  const char* kind;     // the finding's kind, or "" for any
  const char* context;  // its context, or "" for any
  const char* by;       // a part of the covering draw's description, or "" for any
  const char* reason;
};
inline const CAllowed kAllowed[] = {
    {"", "under-dim", "", "a modal window over a screen its shade dims"},
    {"covered", "hidden-whole", "window",
     "a window opened over words hides them whole (a menu opened from a menu)"},
    {"covered", "whole-screen", "", "a fade, or the next screen drawn over the last"},
    {"covered", "by-cursor", "", "the down cursor over the card it points at"},
    {"covered", "plain", "数字：ダメージ", "a damage number pops up over the card it strikes"},
    {"covered", "plain", "数字：回復", "a healing number pops up over the card it heals"},
    {"covered", "plain", "メッセージ.bmp", "a status word pops up over the card it falls on"},
    {"covered", "plain", "\\オブジェクト\\", "a skill's effect flies over the cards it strikes"},
    {"covered", "plain", "\\戦闘\\カード.bmp",
     "a card turning over as it comes in or goes out: its back, edge-on, crosses its face"},
    {"", "own-card", "",
     "the camera looks over the shoulder of the player's own card, which fills the lower half of the "
     "screen: the command menus and the message window stand in front of it"},
};

struct CFinding {
  std::string kind, context, by, line;
};

inline std::vector<CFinding> Findings(const std::string& out) {
  std::vector<CFinding> found;
  const std::regex line(
      "covered frame=\\d+ scene=\\d+ kind=(\\S+) context=(\\S+) pixels=\\d+ item=.* by=(.*)");
  std::istringstream in(out);
  for (std::string text; std::getline(in, text);) {
    std::smatch m;
    if (std::regex_match(text, m, line)) found.push_back({m[1], m[2], m[3], text});
  }
  return found;
}

inline bool Allowed(const CFinding& f) {
  for (const CAllowed& a : kAllowed)
    if ((!*a.kind || f.kind == a.kind) && (!*a.context || f.context == a.context) &&
        (!*a.by || f.by.find(a.by) != std::string::npos))
      return true;
  return false;
}

// The findings of a run's output that the table does not allow, one line each.
inline std::vector<std::string> NotAllowed(const std::string& out) {
  std::vector<std::string> lines;
  for (const CFinding& f : Findings(out))
    if (!Allowed(f)) lines.push_back(f.line);
  return lines;
}

}  // namespace tour
