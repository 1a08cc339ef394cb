// Shared drawing and text helpers: the word wrapper, card pictures and the small card face
// beside its labels, system images, the blinking cursor and small string helpers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct CCharacterTextureEntry {
  int32_t images[2];  // variant 0 and 1 of the card picture
};

extern std::map<std::wstring, CCharacterTextureEntry> g_CharacterTextures;

extern int32_t g_AttributeIcons[4];  // by CharacterType
extern int32_t g_AttributeIconsSmall[4];
extern int32_t g_SkillKindIcons[13];  // by SkillKind
extern int32_t g_SkillKindIconsSmall[13];
extern int32_t g_CursorImages[7];  // 1 large right, 2 small right, 3 large down
extern const wchar_t* const g_DigitTexts[10];

// Inserts line breaks so that lines fit maxWidth when every character counts charWidth pixels;
// lines past maxLines are dropped.
std::wstring WrapText(std::wstring text, int32_t maxWidth, int32_t charWidth, int32_t maxLines);

// Card picture of a known character or item identifier, variant 0 or 1; -1 otherwise.
int32_t GetCharacterTexture(std::wstring id, int32_t variant);
// Whether an identifier is a card of the character table. Identifiers come from save files and
// from the other player, and only a card of the table names a picture file. The table lives
// above the shell, so the entry installs its lookup at start-up; until then no identifier
// names a picture.
extern bool (*g_KnownCharacterLookup)(const wchar_t* id);
void ReleaseCharacterTextures();

void LoadSystemImages();
void ReleaseSystemImages();
// Draws cursor image 1..3 at (x, y) when (frame / 16) is even.
void DrawBlinkingCursor(int32_t index, int32_t x, int32_t y, int32_t frame);
// The same cursor beside a line of text written at textY in the font: its image centred on the
// line's height, so that it points at the line rather than above it.
void DrawBlinkingCursorOnLine(int32_t index, int32_t x, int32_t textY, int32_t font, int32_t frame);

// A small card face under its labels, whole: a square as tall as the room in (x1, y1)-(x2, y2)
// below the labels (lines of the font written from labelY, one every lineStep, with two rows of
// room under their edge), as wide at most as the box, centred on it. Nothing of the picture lies
// behind a label, and the labels hide nothing of the picture.
struct CFaceBox {
  int x1, y1, x2, y2;  // end-exclusive
};
CFaceBox CardFaceUnderLabels(int x1, int y1, int x2, int y2, int labelY, int lines, int lineStep, int font);
void DrawCardFaceUnderLabels(int x1, int y1, int x2, int y2, int texture, int labelY, int lines, int lineStep,
                             int font);
// Replaces the first occurrence of find; false when find is empty or absent.
bool ReplaceFirst(std::wstring& text, const std::wstring& find, const std::wstring& repl);
// The same in a terminated buffer of capacity characters; false when the result would not fit.
bool ReplaceFirst(wchar_t* text, size_t capacity, const wchar_t* find, const wchar_t* repl);
// The same in a character array, whose size bounds the result.
template <size_t N>
bool ReplaceFirst(wchar_t (&text)[N], const wchar_t* find, const wchar_t* repl) {
  return ReplaceFirst(static_cast<wchar_t*>(text), N, find, repl);
}
// Every occurrence, scanning on after each replacement; the number replaced.
int ReplaceAll(std::wstring& text, const std::wstring& find, const std::wstring& repl);

std::wstring IntToWString(int32_t value);
int32_t CountDigits(int32_t value);                // digits of the magnitude, 1 for 0..9
int32_t DigitAt(int32_t value, int32_t position);  // position 1 = ones
bool ContainsString(const std::vector<std::wstring>& list, const std::wstring& s);
