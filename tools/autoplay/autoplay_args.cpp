/*
 * Turns the tool's command line, its input script and its card lists from text into filled
 * structures, reporting bad input as false plus a message in `error`. The command-line parser
 * reads left to right into the options and checks combinations at the end. It runs the battle spec
 * parser just to validate the text, which stays a string in the options and is parsed again when
 * the battle is set up. That parser hands each half to the party parser. Numbers pass through one
 * strict count reader, and outputs may be partly filled when a parse fails.
 */
#include "autoplay_args.h"

#include <cerrno>
#include <cstdlib>
#include <sstream>

namespace {

// Accepts a whole decimal number from `minimum` to 1000000000, a cap that keeps the cast to int
// lossless. strtol reports overflow through errno, hence the reset before it; `*end` catches
// trailing characters, so "12x" is refused. `out` is left alone on failure.
bool ParseCount(const std::string& text, int minimum, int& out) {
  if (text.empty()) return false;
  char* end = nullptr;
  errno = 0;
  long value = std::strtol(text.c_str(), &end, 10);
  if (errno != 0 || *end != '\0' || value < minimum || value > 1000000000L) return false;
  out = static_cast<int>(value);
  return true;
}

// Runs of whitespace count as one separator, so no word is ever empty and a blank line gives an
// empty list. Callers may read a word's first character without a check.
std::vector<std::string> SplitBlanks(const std::string& line) {
  std::vector<std::string> words;
  std::istringstream in(line);
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

}  // namespace

// Options are written as they are met: a repeated one overrides the earlier value, while captures
// add up. Rules between options wait until after the loop, so their order on the command line does
// not matter.
bool ParseAutoplayArguments(const std::vector<std::string>& args, CAutoplayOptions& options,
                            std::string& error) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Takes the next argument as the value, whatever it looks like, and moves `i` past it so the
    // loop does not read it as an option. `arg` still refers to the option's own name for later
    // messages.
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) {
        error = arg + " needs a value";
        return false;
      }
      out = args[++i];
      return true;
    };
    std::string text;
    if (arg == "--data-home") {
      if (!value(options.dataHome)) return false;
      if (options.dataHome.empty()) {
        error = "--data-home needs a folder";
        return false;
      }
    } else if (arg == "--frames") {
      if (!value(text)) return false;
      if (!ParseCount(text, 0, options.frames)) {
        error = "--frames needs a count of 0 or more, not '" + text + "'";
        return false;
      }
    } else if (arg == "--input") {
      if (!value(options.inputFile)) return false;
    } else if (arg == "--capture") {
      if (!value(text)) return false;
      const size_t colon = text.find(':');
      int frame = 0;
      // The first colon splits, so the path may hold more of them: "12:a:b.png" is frame 12 and
      // path "a:b.png". "12:" is refused for its empty path.
      if (colon == std::string::npos || !ParseCount(text.substr(0, colon), 0, frame) ||
          colon + 1 >= text.size()) {
        error = "--capture needs FRAME:PATH.png, not '" + text + "'";
        return false;
      }
      options.captures.emplace(frame, text.substr(colon + 1));
    } else if (arg == "--capture-every") {
      if (!value(text)) return false;
      if (!ParseCount(text, 1, options.captureEvery)) {
        error = "--capture-every needs a count of 1 or more, not '" + text + "'";
        return false;
      }
    } else if (arg == "--capture-dir") {
      if (!value(options.captureDir)) return false;
    } else if (arg == "--local-battle") {
      if (!value(options.localBattle)) return false;
      // These lists are dropped; parsing here reports a bad spec before the game starts. An empty
      // spec fails too, so a non-empty `localBattle` means the option was given.
      std::vector<CAutoplayCard> a, b;
      if (!ParseLocalBattleSpec(options.localBattle, a, b, error)) return false;
    } else if (arg == "--report-effects") {
      options.reportEffects = true;
    } else if (arg == "--story-battle") {
      if (!value(options.storyBattle)) return false;
      if (options.storyBattle.empty() || options.storyBattle.find_first_of("/\\") != std::string::npos) {
        error = "--story-battle needs the name of a battle script, not '" + options.storyBattle + "'";
        return false;
      }
    } else if (arg == "--scene") {
      // Only the developer's screens start without a screen leading to them: the script test
      // (6) and the battle test (7).
      if (!value(text)) return false;
      if (text != "6" && text != "7") {
        error = "--scene takes 6 (the script-test scene) or 7 (the battle-test scene), not '" + text + "'";
        return false;
      }
      options.scene = text == "6" ? 6 : 7;
    } else if (arg == "--window") {
      options.window = true;
    } else if (arg == "--present") {
      if (!value(text)) return false;
      if (text != "renderer" && text != "surface") {
        error = "--present takes renderer or surface, not '" + text + "'";
        return false;
      }
      options.present = text == "renderer" ? KIT_PRESENT_RENDERER : KIT_PRESENT_SURFACE;
    } else if (arg == "--check-covered") {
      options.checkCovered = true;
    } else if (arg == "--report-turns") {
      options.reportTurns = true;
    } else if (arg == "--pace") {
      if (!value(text)) return false;
      // The minimum of 1 keeps 0 free to mean no pacing. ParseCount has no upper limit of this
      // size, so 1000 is checked on the value it stored.
      if (!ParseCount(text, 1, options.paceMs) || options.paceMs > 1000) {
        error = "--pace needs milliseconds a frame, 1 to 1000, not '" + text + "'";
        return false;
      }
    } else if (arg == "--battle-log") {
      if (!value(options.battleLog)) return false;
      if (options.battleLog.empty()) {
        error = "--battle-log needs a file";
        return false;
      }
    } else {
      error = "unknown argument '" + arg + "'";
      return false;
    }
  }
  // Each term adds 0 or 1, so a sum above 1 means two or more starting points were asked for.
  if (!options.localBattle.empty() + !options.storyBattle.empty() + (options.scene != 0) > 1) {
    error = "--local-battle, --story-battle and --scene exclude each other";
    return false;
  }
  if (options.reportEffects && !options.battleLog.empty()) {
    // Both watch the battle's actions through the one observer it has.
    error = "--report-effects and --battle-log exclude each other";
    return false;
  }
  // The covered-words check keeps the frames of its findings in the capture folder.
  if ((options.captureEvery > 0) != !options.captureDir.empty() &&
      !(options.checkCovered && options.captureEvery == 0)) {
    // Reached when one of the two is given without the other, except for a folder alone with
    // --check-covered. An interval without a folder is refused even then.
    error = "--capture-every and --capture-dir go together";
    return false;
  }
  return true;
}

bool ParseInputScript(const std::string& text, std::vector<CInputSection>& sections, std::string& error) {
  std::istringstream in(text);
  int lineNumber = 0;
  // Section 0 exists even for an empty script, so `sections.back()` below is always valid.
  sections.assign(1, {});
  for (std::string line; std::getline(in, line);) {
    ++lineNumber;
    // Files with CRLF line ends would otherwise carry the '\r' into a text event.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::vector<std::string> words = SplitBlanks(line);
    if (words.empty() || words[0][0] == '#') continue;
    if (words.size() == 2 && words[0] == "after" && (words[1] == "battle" || words[1] == "party")) {
      sections.push_back(
          CInputSection{words[1] == "battle" ? SECTION_AFTER_BATTLE : SECTION_AFTER_PARTY, {}});
      continue;
    }
    // Returns false so that a caller can set the message and leave in one statement.
    auto fail = [&](const std::string& why) {
      error = "input line " + std::to_string(lineNumber) + ": " + why + ": " + line;
      return false;
    };
    KitScriptEvent event{};
    if (!ParseCount(words[0], 0, event.frame)) return fail("a frame number comes first");
    if (words.size() < 2) return fail("an event kind follows the frame");
    const std::string& kind = words[1];
    if (kind == "key" || kind == "pad") {
      // Names may hold blanks ("Left Shift"): everything between the kind and the last word.
      if (words.size() < 4) return fail("a name and down or up follow '" + kind + "'");
      const std::string& state = words.back();
      if (state != "down" && state != "up") return fail("the last word is down or up");
      std::string name = words[2];
      // For "10 key Left Shift down" this joins words 2 and 3 and stops before "down". Several
      // blanks inside a name become one.
      for (size_t w = 3; w + 1 < words.size(); ++w) name += " " + words[w];
      event.kind = kind == "key" ? KitScriptEvent::KEY : KitScriptEvent::PAD;
      event.code = kind == "key" ? KitScancodeFromName(name.c_str()) : KitPadButtonFromName(name.c_str());
      if (event.code < 0)
        return fail("unknown " + std::string(kind == "key" ? "key" : "pad button") + " '" + name + "'");
      event.down = state == "down";
    } else if (kind == "text") {
      // The text is the rest of the line after "text" and one blank, blanks included.
      const size_t at = line.find("text");
      event.kind = KitScriptEvent::TEXT;
      // The frame word is a number, so the first "text" found is the kind itself. In "30 text  hi"
      // it is at 3, and the event gets " hi" from position 8 on. The size test keeps substr from
      // throwing on a bare "30 text", where 8 is past the length of 7.
      event.text = at + 5 <= line.size() ? line.substr(at + 5) : "";
      if (event.text.empty()) return fail("'text' needs the text to type");
    } else if (kind == "close") {
      if (words.size() != 2) return fail("'close' takes nothing more");
      event.kind = KitScriptEvent::CLOSE;
    } else {
      return fail("unknown event '" + kind + "'");
    }
    // Events keep the file's order, with frames still relative to their section's start.
    sections.back().events.push_back(event);
  }
  return true;
}

bool ParsePartyList(const std::string& text, std::vector<CAutoplayCard>& party, std::string& error) {
  party.clear();
  std::stringstream in(text);
  for (std::string item; std::getline(in, item, ',');) {
    const size_t colon = item.find(':');
    int level = 0;
    if (colon == std::string::npos || colon == 0 || !ParseCount(item.substr(colon + 1), 1, level) ||
        level > 30) {
      error = "a party is CHR_ID:LEVEL[,CHR_ID:LEVEL...] with levels 1..30, not '" + text + "'";
      return false;
    }
    party.push_back({std::wstring(item.begin(), item.begin() + static_cast<long>(colon)), level});
  }
  // Empty text yields no items and is caught here rather than in the loop.
  if (party.empty() || party.size() > 6) {
    error = "a party holds 1 to 6 cards, not '" + text + "'";
    return false;
  }
  return true;
}

bool ParseLocalBattleSpec(const std::string& text, std::vector<CAutoplayCard>& side0,
                          std::vector<CAutoplayCard>& side1, std::string& error) {
  const std::vector<std::string> words = SplitBlanks(text);
  if (words.size() != 3 || words[1] != "vs") {
    error = "--local-battle needs 'LIST vs LIST', not '" + text + "'";
    return false;
  }
  // The second list is not parsed when the first fails, so `error` describes the first bad one.
  return ParsePartyList(words[0], side0, error) && ParsePartyList(words[2], side1, error);
}
