/*
 * Decides from the arguments alone whether the game starts, printing nothing itself: the exit
 * status and the text for each stream go back to the caller. One usage text serves both outcomes,
 * as output when help is asked for and after the error line when the arguments are refused.
 */
#include "app/command_line.h"

#include "shell/settings.h"

namespace {

std::string UsageText() {
  // The first literal is wrapped in a std::string because GAME_VERSION_TEXT is a plain pointer,
  // and two character pointers cannot be added.
  return std::string(
             "usage: vellamor [--help | --version]\n"
             "\n"
             "Vellamor! ") +
         GAME_VERSION_TEXT +
         ", a card-battle game: the story mode and online versus battles, in a window.\n"
         "\n"
         "  -h, --help     show this text and exit\n"
         "      --version  show the game's version and exit\n"
         "\n"
         "Settings, save slots and the online identity live in\n"
         "$XDG_DATA_HOME/Quillmoor/Vellamor!/ (~/.local/share/Quillmoor/Vellamor!/ by default).\n"
         "VELLAMOR_HEADLESS=1 runs the game without a window, as the tests do.\n"
         "\n"
         "Built with the game: vellamor-lobbyd (the lobby service online play talks to),\n"
         "vellamor-autoplay (the game without a window, scripted input, captures) and\n"
         "vellamor-simulate (whole battles played by the CPU, without drawing).\n";
}

}  // namespace

CCommandLineAnswer AnswerCommandLine(const std::vector<std::string>& args) {
  if (args.empty()) return {true, 0, "", ""};
  // The first argument decides: the game never takes more than one.
  const std::string& arg = args[0];
  // The size test makes "--help extra" fall through to the refusal with status 2.
  if (args.size() == 1 && (arg == "--help" || arg == "-h")) return {false, 0, UsageText(), ""};
  if (args.size() == 1 && arg == "--version") {
    return {false, 0,
            std::string("vellamor ") + GAME_VERSION_TEXT + " (files and online play of version " +
                std::to_string(GAME_CONFIG_VERSION) + ")\n",
            ""};
  }
  const std::string what = args.size() == 1 ? "unknown argument " + arg : "too many arguments";
  return {false, 2, "", "vellamor: " + what + "\n" + UsageText()};
}
