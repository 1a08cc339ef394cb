/*
 * Runs two overlays on file-level state: g_LobbyTalk holds the talk box, and g_AvatarSelectHost
 * points at the fields the avatar list works on. Each has an open, an update and a draw step, and
 * update and draw return at once while the overlay is closed. A greeting goes from the owned cards
 * through kGreetings to OpenLobbyTalk, and then one character per update into the rows that are
 * drawn. The avatar list runs over g_SaveData.cards and puts the chosen card's id and level into
 * g_NetworkProfile.
 */
#include "online/talk_box.h"

#include <algorithm>
#include <cstdlib>
#include <cwchar>

#include "data/character_table.h"
#include "data/network_profile.h"
#include "data/save_data.h"
#include "platform/kit/kit.h"
#include "shell/audio.h"
#include "shell/draw_helpers.h"
#include "shell/fades_screenshots.h"
#include "shell/game_sounds.h"

CLobbyTalkState g_LobbyTalk;

namespace {

struct CTalkCharacterRow {
  const wchar_t* label;
  const wchar_t* portrait;
};

// The position in this table is the talkCharacter number, and the speaker numbers in kGreetings
// index it too, so moving a row here means renumbering the greetings.
const CTalkCharacterRow kTalkCharacters[TALK_CHARACTER_COUNT] = {
    {L"【ZUBBI】", L".\\texture\\会話\\ずっびー.bmp"},
    {L"【Prosk】", L".\\texture\\会話\\プロスク.bmp"},
    {L"【Juvessa】", L".\\texture\\会話\\ジュベッサ.bmp"},
    {L"【Dolbern】", L".\\texture\\会話\\ドルベルン.bmp"},
    {L"【NoName】", L".\\texture\\会話\\ＮＯＮＡＭＥ.bmp"},
    {L"【Zenk】", L".\\texture\\会話\\ゼンク.bmp"},
    {L"【Fennory】", L".\\texture\\会話\\フェノリー（４６０億年）.bmp"},
    {L"【Gonko】", L".\\texture\\会話\\ごんこ.bmp"},
    {L"【Odek】", L".\\texture\\会話\\オデク.bmp"},
    {L"【Umbek】", L".\\texture\\会話\\ウンベック.bmp"},
    {L"【Pemmelosa】", L".\\texture\\会話\\ペメリサ.bmp"},
    {L"【Hazzelind】", L".\\texture\\会話\\ハッゼリンド（４６０億年）.bmp"},
    {L"【Fizzani】", L".\\texture\\会話\\フィッザニ.bmp"},
    {L"【Tarvik】", L".\\texture\\会話\\たるびく.bmp"},
    {L"【Ikkadu】", L".\\texture\\会話\\イッカドゥ.bmp"},
    {L"【Ivra Vondrel】", L".\\texture\\会話\\イブド.bmp"},
};

struct CGreetingRow {
  const wchar_t* cardId;
  // Must stay within 0 to TALK_CHARACTER_COUNT - 1, because CollectLobbyGreetings uses it as an
  // index into an array of that size.
  int32_t speaker;
  const wchar_t* text;
};

// One row a line, in the table's order: a speaker's lines are adjacent.
const CGreetingRow kGreetings[] = {
    {L"CHR_ZUBBI", 0, L"I'm having pudding for a snack today. Tomorrow, the day after, every single day."},
    {L"CHR_ZUBBI", 0, L"Today's snack is gonna be pudding!"},
    {L"CHR_ZUBBI", 0, L"Let's visit the school store! Their pudding's the best!"},
    {L"CHR_ZUBBI", 0, L"I wonder if we can meet someone who has pudding... "},
    {L"CHR_ZUBBI", 0, L"Let's win and celebrate it with pudding!"},
    {L"CHR_ZUBBI", 0, L"Don't worry! I'll share my pudding with you if we lose!"},
    {L"CHR_PROSK", 1, L"It's a beautiful weather for a test flight."},
    {L"CHR_PROSK", 1, L"Ossic Zummet's looking great again today."},
    {L"CHR_PROSK", 1, L"With Ossic Zummet, we can't lose!"},
    {L"CHR_JUVESSA", 2, L"For the peace of the world..."},
    {L"CHR_JUVESSA", 2, L"It's a lonely struggle..."},
    {L"CHR_JUVESSA", 2, L"Let's fight... together..."},
    {L"CHR_JUVESSA", 2, L"Together we can save the world!"},
    {L"CHR_JUVESSA", 2, L"I wonder if we can meet new friends today..."},
    {L"CHR_DOLBERN_D", 3, L"O Oxamber, Oxamber, wherefore art thou Oxamber?"},
    {L"CHR_NONAME", 4, L"We'll win, and I'll get a glimpse of those thighs!"},
    {L"CHR_ZENK", 5, L"Ahahahaha! I'm on fire today!"},
    {L"CHR_FENNORY_FP", 6, L"Let's all play together."},
    {L"ITM_TULVIGONKO", 7, L"Go..."},
    {L"ITM_TULVIGONKO", 7, L"Gonko smells new prey."},
    {L"CHR_ODEK", 8, L"Are there any good kids here?"},
    {L"CHR_UMBEK", 9, L"Today I'll finally be victorious!"},
    {L"CHR_PEMMERISA", 10, L"My dark god demands a victory..."},
    {L"CHR_HAZZELIND", 11, L"Isn't it great to have so many friends?"},
    {L"CHR_FIZZANI_MC", 12, L"I guess I don't mind helping if you need me so badly."},
    {L"CHR_FIZZANI_MC", 12, L"I pity the enemy unfortunate enough to meet us."},
    {L"CHR_TARVIK", 13, L"The deadline is looming... Let's get this over with fast."},
    {L"CHR_IKKADU", 14, L"The tea is served, everyone."},
    {L"CHR_IVRAVONDREL", 15, L"Which world should I destroy next...?"},
};

CAvatarSelectFields s_OwnFields;
CActionStates s_OwnActions{};
int32_t s_OwnStateTimer = 0;
int32_t s_OwnFrameCounter = 0;
int32_t s_OwnMenuFont = -1;
int32_t s_OwnSmallFont = -1;

int32_t CardCount() {
  return static_cast<int32_t>(g_SaveData.cards.size());
}

bool Pressed(int32_t state) {
  return state == AS_PRESSED;
}

// Copies at most 63 characters and then writes the terminator, so a longer id is cut and out is a
// valid string either way.
void CopyId(wchar_t (&out)[64], const wchar_t* id) {
  size_t i = 0;
  for (; id[i] != 0 && i < 63; ++i) out[i] = id[i];
  out[i] = 0;
}

}  // namespace

// The initializers are positional and must follow the member order of CAvatarSelectHost.
CAvatarSelectHost g_AvatarSelectHost = {&s_OwnFields,       &s_OwnActions,  &s_OwnStateTimer,
                                        &s_OwnFrameCounter, &s_OwnMenuFont, &s_OwnSmallFont};

void OpenLobbyTalk(const int32_t& talkCharacter, const std::wstring& text, bool showNextMark) {
  CLobbyTalkState& t = g_LobbyTalk;
  // A box opened over an open one would otherwise keep its old portrait and font for good.
  if (t.visible) CloseLobbyTalk();
  t.visible = 1;
  t.frames = 0;
  // The line breaks in the wrapped text are what moves UpdateLobbyTalk on to the next row.
  t.fullText = WrapText(text, 436, 14, 3);
  t.typingPos = 0;
  t.lineIndex = 0;
  t.showNextMark = showNextMark ? 1 : 0;
  t.font = MakeFont(L"PixelMplus12 Regular", 24, 2, 1);
  t.talkCharacter = talkCharacter;
  for (auto& line : t.lines) line.clear();
  t.portrait = 0;
  // A number outside the table still opens the box, with portrait left at 0 so that no picture is
  // drawn or freed.
  if (talkCharacter >= 0 && talkCharacter < TALK_CHARACTER_COUNT) {
    t.speakerLabel = kTalkCharacters[talkCharacter].label;
    t.portrait = LoadImageFile(kTalkCharacters[talkCharacter].portrait, 0);
  }
}

// A line break uses up an update of its own: "ab\ncd" takes five updates and ends with "ab" in row
// 0 and "cd" in row 1.
void UpdateLobbyTalk() {
  CLobbyTalkState& t = g_LobbyTalk;
  if (!t.visible) return;
  if (t.typingPos < t.fullText.size()) {
    const wchar_t c = t.fullText[t.typingPos];
    if (c == L'\n') {
      // Stops at 3, the last element of lines, so surplus breaks cannot index past the array. Text
      // that reaches that fourth row is kept but not drawn, as DrawLobbyTalk shows rows 0 to 2.
      if (t.lineIndex < 3) ++t.lineIndex;
    } else {
      t.lines[t.lineIndex] += c;
    }
    ++t.typingPos;
  }
  ++t.frames;
}

void DrawLobbyTalk() {
  const CLobbyTalkState& t = g_LobbyTalk;
  if (!t.visible) return;
  const unsigned white = PackScreenColor(255, 255, 255);
  const unsigned black = PackScreenColor(0, 0, 0);
  if (t.portrait != 0) {
    DrawFrameWindow(12, 328, 144, 144, 192);
    DrawImageMirrored(20, 336, t.portrait, 1);
  }
  DrawFrameWindow(148, 312, 480, 160, 192);
  DrawTextWithFont(168, 336, t.speakerLabel.c_str(), white, t.font, black);
  for (int32_t row = 0; row < 3; ++row) {
    if (!t.lines[row].empty())
      DrawTextWithFont(168, 366 + 30 * row, t.lines[row].c_str(), white, t.font, black);
  }
  // The mark waits until the whole line is typed out, and frames drives its blinking.
  if (t.showNextMark && t.typingPos >= t.fullText.size()) DrawBlinkingCursor(3, 580, 432, t.frames);
}

void CloseLobbyTalk() {
  CLobbyTalkState& t = g_LobbyTalk;
  // Zero means that no image was loaded. Resetting portrait afterwards keeps a second close from
  // freeing the same image again.
  if (t.portrait != 0) FreeGraphic(t.portrait);
  t.portrait = 0;
  ReleaseHandle(t.font);
  t.font = -1;
  t.visible = 0;
}

// The first card that matches a speaker brings in all of that speaker's rows, and collected then
// blocks further matches. Two CHR_PROSK cards therefore give three lines, not six.
std::vector<CLobbyGreeting> CollectLobbyGreetings() {
  bool collected[TALK_CHARACTER_COUNT] = {};
  std::vector<CLobbyGreeting> lines;
  for (const CCard& card : g_SaveData.cards) {
    for (const CGreetingRow& row : kGreetings) {
      if (collected[row.speaker] || std::wcscmp(card.id, row.cardId) != 0) continue;
      for (const CGreetingRow& same : kGreetings) {
        if (same.speaker == row.speaker) lines.push_back({same.speaker, same.text});
      }
      collected[row.speaker] = true;
    }
  }
  // Lines arrive in the order of the cards. The stable sort groups them by speaker and keeps each
  // speaker's lines in table order.
  std::stable_sort(lines.begin(), lines.end(),
                   [](const CLobbyGreeting& a, const CLobbyGreeting& b) { return a.speaker < b.speaker; });
  return lines;
}

void SayRandomLobbyGreeting() {
  const std::vector<CLobbyGreeting> lines = CollectLobbyGreetings();
  // No card of a greeting speaker: there is nothing to say, and no box opens.
  if (lines.empty()) return;
  // The draw is over lines, not speakers: with only CHR_ZUBBI and CHR_ZENK owned there are seven
  // candidates, six of them from speaker 0.
  const int32_t r = RandomUpTo(static_cast<int>(lines.size()) - 1);
  // A result outside the list falls back to the first line, so the index below is in range.
  const int32_t pick = r >= 0 && r < static_cast<int32_t>(lines.size()) ? r : 0;
  OpenLobbyTalk(lines[pick].speaker, lines[pick].text, false);
}

// The first time, the first owned card is preset as the avatar and cancelling is barred. Later
// openings allow cancelling and put the cursor on the owned card closest to the stored avatar.
void OpenAvatarSelect(bool firstTime) {
  CAvatarSelectFields& f = *g_AvatarSelectHost.fields;
  f.avatarSelectOpen = 1;
  f.avatarCursor = 0;
  if (firstTime) {
    if (!g_SaveData.cards.empty()) CopyId(g_NetworkProfile.avatarCardId, g_SaveData.cards[0].id);
    f.avatarCancelAllowed = 0;
    return;
  }
  f.avatarCancelAllowed = 1;
  int32_t best = -1;
  int32_t bestDistance = 0;
  for (int32_t i = 0; i < CardCount(); ++i) {
    const CCard& card = g_SaveData.cards[i];
    if (std::wcscmp(card.id, g_NetworkProfile.avatarCardId) != 0) continue;
    // Several cards can share an id, so the level decides between them. The comparison is strict
    // and a tie keeps the earlier card: with level 10 stored, cards of level 8 and 12 are both 2
    // away and the first one wins.
    const int32_t distance = std::abs(card.level - g_NetworkProfile.avatarLevel);
    if (best < 0 || distance < bestDistance) {
      best = i;
      bestDistance = distance;
    }
  }
  // If no owned card has the stored id, the cursor stays on the first card.
  if (best >= 0) f.avatarCursor = best;
}

void UpdateAvatarSelect() {
  CAvatarSelectFields& f = *g_AvatarSelectHost.fields;
  if (!f.avatarSelectOpen) return;
  const CActionStates& a = *g_AvatarSelectHost.actions;
  int32_t& timer = *g_AvatarSelectHost.stateTimer;
  const int32_t n = CardCount();
  // The cursor arithmetic below needs at least one card; with none, n - 1 would be -1.
  if (n <= 0) return;
  int32_t& c = f.avatarCursor;
  if (Pressed(a.up)) {
    c = c <= 0 ? n - 1 : c - 1;
    timer = 0;
  }
  if (Pressed(a.down)) {
    c = c >= n - 1 ? 0 : c + 1;
    timer = 0;
  }
  if (Pressed(a.scrollUp)) {
    // Paging stops at the ends, while single steps wrap around. With 30 cards and the cursor at
    // 10, paging down gives 29 and paging up from there gives 5.
    c = std::max(c - 24, 0);
    timer = 0;
  }
  if (Pressed(a.scrollDown)) {
    c = std::min(c + 24, n - 1);
    timer = 0;
  }
  if (Pressed(a.scrollTop)) {
    c = 0;
    timer = 0;
  }
  if (Pressed(a.scrollEnd)) {
    c = n - 1;
    timer = 0;
  }
  if (Pressed(a.cancel) || Pressed(a.pause)) {
    // This return also drops a decide press that comes in the same update.
    if (!f.avatarCancelAllowed) return;
    f.avatarSelectOpen = 0;
    return;
  }
  // Decide is ignored until the host's frame counter has passed 50; moving the cursor and
  // cancelling do not wait for it.
  if (Pressed(a.decide) && *g_AvatarSelectHost.frameCounter > 50) {
    f.avatarSelectOpen = 0;
    PlaySoundEffect(kSoundDecideSmall, true, false);
    const CCard& card = g_SaveData.cards[c];
    CopyId(g_NetworkProfile.avatarCardId, card.id);
    // The level is stored with the id so that OpenAvatarSelect can find this card again among
    // others with the same id.
    g_NetworkProfile.avatarLevel = card.level;
  }
}

// Keeps the cursor twelve rows below the top of a 24-row window, except near the ends. With 40
// cards, cursor 20 gives first row 8 and cursor 35 gives 16, so the last row shown is 39. With 10
// cards the result is 0.
int32_t AvatarListFirstRow(int32_t cursor, int32_t n) {
  int32_t f = std::max(cursor - 12, 0);
  if (f + 24 >= n) f = n - 24;
  return std::max(f, 0);
}

std::wstring AvatarRowText(int32_t index, bool underCursor) {
  if (index < 0 || index >= CardCount()) return L"";
  const CCard& card = g_SaveData.cards[index];
  const std::wstring name = GetCharacterName(card.id);
  std::wstring text;
  // Item cards show neither a level nor the star, even under the cursor.
  if (GetCharacterCategory(card.id) == CATEGORY_ITEM) {
    text = L"\u3000ITEM  " + name;
  } else {
    std::wstring level = std::to_wstring(card.level);
    // One-digit levels get a leading space, so 7 takes as many characters as 12.
    if (level.size() < 2) level = L" " + level;
    text = (underCursor ? L"★LV." : L"\u3000LV.") + level + L" " + name;
  }
  if (text.size() > 255) text.resize(255);
  return text;
}

void DrawAvatarSelect() {
  const CAvatarSelectFields& f = *g_AvatarSelectHost.fields;
  if (!f.avatarSelectOpen) return;
  const unsigned white = PackScreenColor(255, 255, 255);
  const unsigned black = PackScreenColor(0, 0, 0);
  const int32_t menuFont = *g_AvatarSelectHost.menuFont;
  const int32_t smallFont = *g_AvatarSelectHost.smallFont;
  const int32_t n = CardCount();
  // A cursor beyond the collection, as when there are no cards, becomes -1: the picture frame then
  // says "Empty" and no row is marked.
  const int32_t cursor = f.avatarCursor < n ? f.avatarCursor : -1;

  DrawFrameWindow(0, 0, 192, 48, 192);
  DrawTextWithFont(20, 12, L"Select avatar", white, menuFont, black);

  DrawFrameWindow(32, 48, 256, 128, 192);
  if (cursor >= 0) {
    // Inside the frame, as the party selection's slots hold theirs.
    DrawImageStretched(104, 56, 216, 168, GetCharacterTexture(g_SaveData.cards[cursor].id, 0), 1);
  } else {
    const wchar_t* empty = L"Empty";
    DrawTextWithFont(160 - MeasureStringWidth(empty, 5, menuFont) / 2, 106, empty, white, menuFont, black);
  }

  // The frame grows by 16 pixels a row: 10 cards give a height of 208, and from 24 cards on it
  // stays at 432.
  DrawFrameWindow(300, 48, 320, std::min(16 * n + 48, 432), 192);
  const int32_t first = AvatarListFirstRow(cursor, n);
  for (int32_t i = 0; i < 24 && first + i < n; ++i) {
    const bool here = first + i == cursor;
    const std::wstring row = AvatarRowText(first + i, here);
    DrawTextWithFont(340, 72 + 16 * i, row.c_str(), white, smallFont, 0);
    if (here) DrawBlinkingCursorOnLine(2, 312, 72 + 16 * i, smallFont, *g_AvatarSelectHost.stateTimer);
  }
}
