// The conversation-script reader: a small matcher of "key = value" lines, one act a command.
#include "story/conversation_script.h"

#include <climits>

#include "platform/kit/kit.h"
#include "platform/os/os.h"
#include "shell/draw_helpers.h"

namespace {

const wchar_t* const kNoneWord = L"なし";
// Joined on only after the name has passed the path check, because a value starting with this
// separator would be refused.
const wchar_t* const kBackgroundPrefix = L"\\会話用\\";

struct TypeWord {
  const wchar_t* word;
  int32_t type;
};
const TypeWord kTypeWords[] = {
    {L"台詞", CONV_LINE},
    {L"カード", CONV_CARD},
    {L"背景", CONV_BACKGROUND},
    {L"効果音", CONV_SOUND},
    {L"音楽", CONV_MUSIC},
    {L"ホワイトイン", CONV_WHITE_IN},
    {L"ホワイトアウト", CONV_WHITE_OUT},
};

bool IsBlank(wchar_t c) {
  return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n' || c == L'\v' || c == L'\f';
}

size_t SkipBlanks(const std::wstring& line, size_t pos) {
  while (pos < line.size() && IsBlank(line[pos])) ++pos;
  return pos;
}

// "key", any blanks, "=", any blanks: the position of the value, or npos when the line is not
// this key's.
size_t MatchKey(const std::wstring& line, const wchar_t* key) {
  const std::wstring k = key;
  // The key has to start the line, so an indented line matches nothing. A longer word with the
  // same beginning fails at the "=" test below.
  if (line.compare(0, k.size(), k) != 0) return std::wstring::npos;
  size_t pos = SkipBlanks(line, k.size());
  if (pos >= line.size() || line[pos] != L'=') return std::wstring::npos;
  return SkipBlanks(line, pos + 1);
}

// The first word of the value; false when there is none.
bool MatchWord(const std::wstring& line, const wchar_t* key, std::wstring& word) {
  const size_t pos = MatchKey(line, key);
  // A key with nothing behind its "=" gives a position at the line's end. That counts as no match,
  // so the field keeps its default.
  if (pos == std::wstring::npos || pos >= line.size()) return false;
  size_t end = pos;
  while (end < line.size() && !IsBlank(line[end])) ++end;
  word = line.substr(pos, end - pos);
  return true;
}

// A decimal integer with an optional sign; the digits after it may be followed by anything.
// Values past the int range saturate.
bool MatchNumber(const std::wstring& line, const wchar_t* key, int32_t& value) {
  size_t pos = MatchKey(line, key);
  if (pos == std::wstring::npos || pos >= line.size()) return false;
  bool negative = false;
  if (line[pos] == L'+' || line[pos] == L'-') negative = line[pos++] == L'-';
  if (pos >= line.size() || line[pos] < L'0' || line[pos] > L'9') return false;
  long long n = 0;
  for (; pos < line.size() && line[pos] >= L'0' && line[pos] <= L'9'; ++pos) {
    // Digits stop being added once n has passed INT_MAX, so n stays far inside long long while the
    // loop walks over the rest. "99999999999" stops at 9999999999 and is clamped to 2147483647
    // below.
    if (n <= INT_MAX) n = n * 10 + (line[pos] - L'0');
  }
  if (negative) n = -n;
  value = static_cast<int32_t>(n > INT_MAX ? INT_MAX : n < INT_MIN ? INT_MIN : n);
  return true;
}

// The rest of the line after the blanks behind "="; false when it is empty.
bool MatchRest(const std::wstring& line, const wchar_t* key, std::wstring& rest) {
  const size_t pos = MatchKey(line, key);
  if (pos == std::wstring::npos || pos >= line.size()) return false;
  rest = line.substr(pos);
  return true;
}

// A path value is kept only when it stays inside its folder.
void StorePath(std::wstring& field, const std::wstring& value, const char* key) {
  // A refused value leaves the field as it was; the act itself goes on.
  if (IsSafeScriptPath(value)) {
    field = value;
  } else {
    OsLog("Conversation: %s value \"%s\" leaves its folder and is ignored", key, WideToUtf8(value).c_str());
  }
}

// The keys are tried in turn and the first match takes the line; a line that fits none is ignored.
// When a key comes twice in an act, the later accepted value wins, and an unknown type word leaves
// the type unchanged.
void ParseActLine(const std::wstring& line, CConversationCommand& command) {
  std::wstring word;
  int32_t number = 0;
  if (MatchWord(line, L"type", word)) {
    for (const TypeWord& t : kTypeWords)
      if (word == t.word) command.type = t.type;
  } else if (MatchNumber(line, L"side", number)) {
    command.side = number;
  } else if (MatchWord(line, L"stand", word)) {
    StorePath(command.stand, word, "stand");
  } else if (MatchRest(line, L"text", word)) {
    // The marks become line breaks before the wrapping, so WrapText already sees the breaks the
    // script asks for.
    ReplaceAll(word, L"＠", L"\n");
    command.text = WrapText(word, 436, 14, 4);
  } else if (MatchWord(line, L"bgp", word)) {
    std::wstring safe;
    // Checked in a local first, so that a refused name leaves bgp empty instead of holding the
    // prefix alone.
    StorePath(safe, word, "bgp");
    if (!safe.empty()) command.bgp = kBackgroundPrefix + safe;
  } else if (MatchWord(line, L"sound", word)) {
    StorePath(command.sound, word, "sound");
  } else if (MatchWord(line, L"bgm", word)) {
    // The none word leaves bgm empty, which is the value that fades the music out.
    if (word != kNoneWord) StorePath(command.bgm, word, "bgm");
  } else if (MatchWord(line, L"card", word)) {
    command.card = word;
  }
}

}  // namespace

bool IsSafeScriptPath(const std::wstring& value) {
  // A path handed on as a C string would end at the NUL, so the checked text and the opened path
  // would differ.
  if (value.find(L'\0') != std::wstring::npos) return false;
  std::wstring p = value;
  for (wchar_t& c : p)
    if (c == L'\\') c = L'/';
  if (!p.empty() && p[0] == L'/') return false;
  if (p.size() >= 2 && p[1] == L':' && ((p[0] >= L'a' && p[0] <= L'z') || (p[0] >= L'A' && p[0] <= L'Z')))
    return false;
  size_t start = 0;
  // Whole segments are compared: "a/../b" fails at its second segment, while "a..b" passes. The
  // last segment ends at the string's end, after which start is size + 1 and the loop stops.
  while (start <= p.size()) {
    size_t end = p.find(L'/', start);
    if (end == std::wstring::npos) end = p.size();
    if (p.compare(start, end - start, L"..") == 0) return false;
    start = end + 1;
  }
  return true;
}

std::vector<std::wstring> SplitScriptLines(const uint8_t* bytes, size_t size) {
  // An odd last byte is dropped by the division.
  std::vector<uint16_t> units(size / 2);
  for (size_t i = 0; i < units.size(); ++i)
    units[i] = static_cast<uint16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
  std::wstring text = Utf16ToWide(units.data(), units.size());
  // A mark left in place would become part of the first line and keep it from matching a tag.
  size_t pos = !text.empty() && text[0] == 0xFEFF ? 1 : 0;
  std::vector<std::wstring> lines;
  while (pos < text.size()) {
    size_t end = text.find(L'\n', pos);
    // Taken before end is moved back over a CR. For "A\r\nB" end is 2 and next is 3; end then
    // drops to 1, giving "A", and the next round gives "B".
    const size_t next = end == std::wstring::npos ? text.size() : end + 1;
    if (end == std::wstring::npos) end = text.size();
    if (end > pos && text[end - 1] == L'\r') --end;
    lines.push_back(text.substr(pos, end - pos));
    pos = next;
  }
  return lines;
}

void ParseConversationLines(const std::vector<std::wstring>& lines, std::vector<CConversationCommand>& out) {
  size_t i = 0;
  // Tags must fill their line exactly. "[EOF]" is looked for only between acts; inside one it is
  // just a line that matches no key.
  while (i < lines.size() && lines[i] != L"[EOF]") {
    if (lines[i] != L"<act>") {
      ++i;
      continue;
    }
    // An act cut off by the end of the file ends there and keeps its command.
    CConversationCommand command;
    for (++i; i < lines.size() && lines[i] != L"</act>"; ++i) ParseActLine(lines[i], command);
    out.push_back(std::move(command));
    // Steps over "</act>". After a cut-off act i goes one past the size, which still ends the
    // loop.
    ++i;
  }
}

std::wstring ConversationScriptPath(const std::wstring& name) {
  std::wstring path = L".\\script\\" + name;
  if (path.size() > STORY_SCRIPT_PATH_MAX) path.resize(STORY_SCRIPT_PATH_MAX);
  return path;
}

bool LoadConversationScript(const std::wstring& name, std::vector<CConversationCommand>& out) {
  std::vector<uint8_t> bytes;
  // On failure out is untouched. A readable file without acts returns true and adds nothing, so
  // callers have to check the list as well.
  if (!ReadDataFile(ConversationScriptPath(name).c_str(), bytes)) return false;
  ParseConversationLines(SplitScriptLines(bytes.data(), bytes.size()), out);
  return true;
}
