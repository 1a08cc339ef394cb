// Conversation scripts: UTF-16 text files under ".\script\" made of acts ("<act>" .. "</act>"),
// each a few "key = value" lines, up to "[EOF]"; the loader turns one into a command list.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum ConversationCommandType {
  CONV_NONE = 0,
  CONV_LINE = 1,
  CONV_CARD = 2,
  CONV_BACKGROUND = 3,
  CONV_SOUND = 4,
  CONV_MUSIC = 5,
  CONV_WHITE_IN = 6,
  CONV_WHITE_OUT = 7,
};

// The longest line the format holds; longer ones are read whole and refused by the content check.
constexpr size_t CONVERSATION_LINE_MAX = 255;
// Script paths are built into 260 characters.
constexpr size_t STORY_SCRIPT_PATH_MAX = 259;

struct CConversationCommand {
  int32_t type = CONV_NONE;
  int32_t side = -1;   // 0 upper box, 1 lower box
  std::wstring text;   // after the line-break and wrapping steps
  std::wstring stand;  // portrait file name; "なし" = none
  std::wstring sound;
  std::wstring bgm;   // empty = fade the music out
  std::wstring bgp;   // background name behind the "\会話用\" prefix
  std::wstring card;  // identifier of the card obtained
};

// Whether a value that becomes part of a data path stays inside its folder: after turning "\"
// into "/", no ".." segment, no leading separator, no drive letter and no NUL.
bool IsSafeScriptPath(const std::wstring& value);

// The script's lines: UTF-16LE with or without a byte-order mark, CR LF or LF; lines are kept
// whole, however long.
std::vector<std::wstring> SplitScriptLines(const uint8_t* bytes, size_t size);
// Appends the commands of a script's lines to out, in file order, up to "[EOF]" or the end.
void ParseConversationLines(const std::vector<std::wstring>& lines, std::vector<CConversationCommand>& out);
// Reads ".\script\<name>" and appends its commands; false only when the file cannot be read.
bool LoadConversationScript(const std::wstring& name, std::vector<CConversationCommand>& out);
// The path a script name is read from.
std::wstring ConversationScriptPath(const std::wstring& name);
