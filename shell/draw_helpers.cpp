#include "shell/draw_helpers.h"

#include <algorithm>
#include <cwchar>

#include "platform/kit/kit.h"

std::map<std::wstring, CCharacterTextureEntry> g_CharacterTextures;
bool (*g_KnownCharacterLookup)(const wchar_t* id) = nullptr;

int32_t g_AttributeIcons[4] = {-1, -1, -1, -1};
int32_t g_AttributeIconsSmall[4] = {-1, -1, -1, -1};
int32_t g_SkillKindIcons[13] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
int32_t g_SkillKindIconsSmall[13] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
int32_t g_CursorImages[7] = {-1, -1, -1, -1, -1, -1, -1};
const wchar_t* const g_DigitTexts[10] = {L"0", L"1", L"2", L"3", L"4", L"5", L"6", L"7", L"8", L"9"};

// Every character counts charWidth pixels; a character fits on a line while the line stays
// narrower than maxWidth. Words are broken at blanks, a word too long for a line is cut, and
// the text's own line breaks are kept.
std::wstring WrapText(std::wstring text, int32_t maxWidth, int32_t charWidth, int32_t maxLines) {
  std::wstring out;
  std::wstring word;  // text since the last blank, the blank included
  int32_t wordWidth = 0;
  int32_t lineWidth = 0;  // width of the current line without the word
  int32_t lines = 1;
  bool broke = false;
  out.reserve(text.size() + 8);

  for (wchar_t c : text) {
    if (c == L'\n') {
      out += word;
      out += L'\n';
      lineWidth = 0;
      word.clear();
      wordWidth = 0;
      broke = true;
    } else if (c == L' ') {
      out += word;
      lineWidth += wordWidth;
      word.clear();
      wordWidth = 0;
    }
    // The word alone no longer fits on a line: cut it here.
    if (!word.empty() && wordWidth + charWidth >= maxWidth) {
      out += word;
      out += L'\n';
      lineWidth = 0;
      word.clear();
      wordWidth = 0;
      broke = true;
    }
    // The word no longer fits behind what the line holds: it moves to the next line.
    if (lineWidth > 0 && lineWidth + wordWidth + charWidth >= maxWidth) {
      out += L'\n';
      lineWidth = 0;
      broke = true;
    }
    word += c;
    wordWidth += charWidth;
    if (broke) {
      if (++lines > maxLines) return out;
      if (word[0] == L' ' || word[0] == L'\n') {
        word.erase(0, 1);
        wordWidth -= charWidth;
      }
      broke = false;
    }
  }
  // Every step above keeps the line narrower than maxWidth, so the last word fits where it is.
  out += word;
  return out;
}

int32_t GetCharacterTexture(std::wstring id, int32_t variant) {
  if (variant < 0 || variant > 1) return -1;
  auto it = g_CharacterTextures.find(id);
  if (it == g_CharacterTextures.end()) {
    // Identifiers come from save files and from the other player: only a card of the table
    // names a picture file.
    if (!g_KnownCharacterLookup || !g_KnownCharacterLookup(id.c_str())) return -1;
    const std::wstring base = L".\\texture\\キャラクター\\" + id;
    CCharacterTextureEntry entry;
    entry.images[0] = LoadImageFile((base + L"_00.bmp").c_str(), 0);
    entry.images[1] = LoadImageFile((base + L"_01.bmp").c_str(), 0);
    for (int32_t image : entry.images) KitTagImage(image, KIT_TAG_CARD, id.c_str());
    it = g_CharacterTextures.emplace(id, entry).first;
  }
  return it->second.images[variant];
}

void ReleaseCharacterTextures() {
  for (auto& [id, entry] : g_CharacterTextures) {
    FreeGraphic(entry.images[0]);
    FreeGraphic(entry.images[1]);
  }
  g_CharacterTextures.clear();
}

void LoadSystemImages() {
  for (int32_t& h : g_AttributeIcons) h = -1;
  for (int32_t& h : g_AttributeIconsSmall) h = -1;
  for (int32_t& h : g_SkillKindIcons) h = -1;
  for (int32_t& h : g_SkillKindIconsSmall) h = -1;
  for (int32_t& h : g_CursorImages) h = -1;
  g_AttributeIcons[1] = LoadImageFile(L".\\texture\\システム\\属性：パワー.bmp", 0);
  g_AttributeIcons[2] = LoadImageFile(L".\\texture\\システム\\属性：スピード.bmp", 0);
  g_AttributeIcons[3] = LoadImageFile(L".\\texture\\システム\\属性：テクニック.bmp", 0);
  g_AttributeIconsSmall[1] = LoadImageFile(L".\\texture\\システム\\属性：パワー（小）.bmp", 0);
  g_AttributeIconsSmall[2] = LoadImageFile(L".\\texture\\システム\\属性：スピード（小）.bmp", 0);
  g_AttributeIconsSmall[3] = LoadImageFile(L".\\texture\\システム\\属性：テクニック（小）.bmp", 0);
  g_SkillKindIcons[12] = LoadImageFile(L".\\texture\\システム\\属性：近接.bmp", 0);
  g_SkillKindIcons[10] = LoadImageFile(L".\\texture\\システム\\属性：一撃.bmp", 0);
  g_SkillKindIcons[11] = LoadImageFile(L".\\texture\\システム\\属性：弾幕.bmp", 0);
  g_SkillKindIconsSmall[12] = LoadImageFile(L".\\texture\\システム\\属性：近接（小）.bmp", 0);
  g_SkillKindIconsSmall[10] = LoadImageFile(L".\\texture\\システム\\属性：一撃（小）.bmp", 0);
  g_SkillKindIconsSmall[11] = LoadImageFile(L".\\texture\\システム\\属性：弾幕（小）.bmp", 0);
  g_CursorImages[1] = LoadImageFile(L".\\texture\\システム\\カーソル右大.bmp", 0);
  g_CursorImages[2] = LoadImageFile(L".\\texture\\システム\\カーソル右小.bmp", 0);
  g_CursorImages[3] = LoadImageFile(L".\\texture\\システム\\カーソル下大.bmp", 0);
  // What a check of the layout reads each of them as.
  KitTagImage(g_CursorImages[1], KIT_TAG_CURSOR, L"cursor");
  KitTagImage(g_CursorImages[2], KIT_TAG_CURSOR, L"small cursor");
  KitTagImage(g_CursorImages[3], KIT_TAG_POINTER, L"down cursor");
  for (int32_t image : g_AttributeIcons) KitTagImage(image, KIT_TAG_BADGE, L"attribute icon");
  for (int32_t image : g_AttributeIconsSmall) KitTagImage(image, KIT_TAG_BADGE, L"small attribute icon");
  for (int32_t image : g_SkillKindIcons) KitTagImage(image, KIT_TAG_BADGE, L"skill kind icon");
  for (int32_t image : g_SkillKindIconsSmall) KitTagImage(image, KIT_TAG_BADGE, L"small skill kind icon");
}

void ReleaseSystemImages() {
  for (int i = 1; i <= 3; ++i) {
    FreeGraphic(g_AttributeIcons[i]);
    FreeGraphic(g_AttributeIconsSmall[i]);
    g_AttributeIcons[i] = g_AttributeIconsSmall[i] = -1;
    FreeGraphic(g_CursorImages[i]);
    g_CursorImages[i] = -1;
  }
  for (int i = 10; i <= 12; ++i) {
    FreeGraphic(g_SkillKindIcons[i]);
    FreeGraphic(g_SkillKindIconsSmall[i]);
    g_SkillKindIcons[i] = g_SkillKindIconsSmall[i] = -1;
  }
}

void DrawBlinkingCursor(int32_t index, int32_t x, int32_t y, int32_t frame) {
  if (index < 1 || index > 3) return;
  if ((frame / 16) % 2 == 0) DrawImage(x, y, g_CursorImages[index], 1);
}

void DrawBlinkingCursorOnLine(int32_t index, int32_t x, int32_t textY, int32_t font, int32_t frame) {
  if (index < 1 || index > 3) return;
  int width = 0, height = 0;
  if (QueryImageSize(g_CursorImages[index], &width, &height) != 0) height = 0;
  DrawBlinkingCursor(index, x, textY + (GetFontLineHeight(font) - height) / 2, frame);
}

bool ReplaceFirst(std::wstring& text, const std::wstring& find, const std::wstring& repl) {
  if (find.empty()) return false;
  const size_t at = text.find(find);
  if (at == std::wstring::npos) return false;
  text.replace(at, find.size(), repl);
  return true;
}

bool ReplaceFirst(wchar_t* text, size_t capacity, const wchar_t* find, const wchar_t* repl) {
  if (!text || !find || !repl || capacity == 0 || find[0] == L'\0') return false;
  const size_t length = wcsnlen(text, capacity);
  if (length == capacity) return false;  // not terminated within its buffer
  wchar_t* hit = std::wcsstr(text, find);
  if (!hit) return false;
  const size_t findLength = std::wcslen(find);
  const size_t replLength = std::wcslen(repl);
  if (length - findLength + replLength + 1 > capacity) return false;
  const size_t tail = length - static_cast<size_t>(hit - text) - findLength + 1;  // terminator included
  std::wmemmove(hit + replLength, hit + findLength, tail);
  std::wmemcpy(hit, repl, replLength);
  return true;
}

int ReplaceAll(std::wstring& text, const std::wstring& find, const std::wstring& repl) {
  if (find.empty()) return 0;
  int count = 0;
  size_t at = 0;
  // The search goes on behind each replacement, so a replacement that contains the searched
  // text is not replaced again.
  while ((at = text.find(find, at)) != std::wstring::npos) {
    text.replace(at, find.size(), repl);
    at += repl.size();
    ++count;
  }
  return count;
}

namespace {
int64_t Magnitude(int32_t value) {
  return value < 0 ? -static_cast<int64_t>(value) : value;
}
}  // namespace

int32_t CountDigits(int32_t value) {
  int64_t v = Magnitude(value);
  int32_t digits = 1;
  while (v > 9) {
    v /= 10;
    ++digits;
  }
  return digits;
}

int32_t DigitAt(int32_t value, int32_t position) {
  if (position < 1) return 0;
  int64_t v = Magnitude(value);
  for (int32_t p = 1; p < position && v > 0; ++p) v /= 10;
  return static_cast<int32_t>(v % 10);
}

std::wstring IntToWString(int32_t value) {
  std::wstring out;
  if (value < 0) out += L'-';
  for (int32_t position = CountDigits(value); position >= 1; --position) {
    out += g_DigitTexts[DigitAt(value, position)];
  }
  return out;
}

bool ContainsString(const std::vector<std::wstring>& list, const std::wstring& s) {
  for (const std::wstring& item : list) {
    if (item == s) return true;
  }
  return false;
}

CFaceBox CardFaceUnderLabels(int x1, int y1, int x2, int y2, int labelY, int lines, int lineStep, int font) {
  // The labels' last line with its edge, then two rows of room above the face.
  const int labelsBottom = labelY + lineStep * std::max(lines - 1, 0) + GetFontLineHeight(font);
  const int top = std::clamp(labelsBottom + 3, y1, y2);
  const int side = std::min(y2 - top, x2 - x1);
  const int left = (x1 + x2 - side) / 2;
  return {left, top, left + side, top + side};
}

void DrawCardFaceUnderLabels(int x1, int y1, int x2, int y2, int texture, int labelY, int lines, int lineStep,
                             int font) {
  const CFaceBox box = CardFaceUnderLabels(x1, y1, x2, y2, labelY, lines, lineStep, font);
  if (box.x2 > box.x1) DrawImageStretched(box.x1, box.y1, box.x2, box.y2, texture, 1);
}
