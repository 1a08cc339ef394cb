// Temporary bodies of the shell services so that callers link while the services are written.
#include "shell/audio.h"
#include "shell/display.h"
#include "shell/draw_helpers.h"
#include "shell/fades_screenshots.h"
#include "shell/input_actions.h"
#include "shell/key_buffer.h"
#include "shell/settings.h"

CGameConfig g_GameConfig;
// Zero from static initialization until InitScreenshotsPerPress sets it to 1, so call that before
// reading the count.
int32_t g_ScreenshotsPerPress;
uint8_t g_DebugBattleLog;
void SerializeGameConfig(const CGameConfig&, uint8_t*) {}
void DeserializeGameConfig(const uint8_t*, size_t, CGameConfig&) {}
bool ApplyConfigVersionRules(CGameConfig&) { return false; }
void SetConfigDefaults(CGameConfig&) {}
std::wstring GetConfigPath() { return L""; }
bool ReadConfigFile() { return false; }
// Reports success without calling ReadConfigFile, which reports false, so g_GameConfig keeps the
// state it was constructed with.
bool LoadConfig() { return true; }
bool SaveConfig() { return true; }
void InitScreenshotsPerPress() { g_ScreenshotsPerPress = 1; }

std::vector<CDisplayMode> g_DisplayModes;
int32_t g_DesktopWidth = 640, g_DesktopHeight = 480;
double g_WindowAspect = 4.0 / 3.0;
int32_t g_RenderTarget = -1;
// Assignment replaces whatever the caller's list held, so repeated calls still leave two equal
// entries rather than a growing list.
void EnumDisplayModes(std::vector<CDisplayMode>& modes) { modes = {{640, 480}, {640, 480}}; }
void BuildDisplayModeList(const std::vector<KitDisplayMode>&, int32_t, int32_t, std::vector<CDisplayMode>&) {}
std::pair<int32_t, int32_t> GetDesktopSize() { return {640, 480}; }
// Leaves both size references as the caller passed them, so the values read afterwards are the
// caller's own.
int32_t ValidateResolution(const std::vector<CDisplayMode>&, int32_t&, int32_t&) { return 0; }
// Answers -1 even for 640 by 480, the size EnumDisplayModes supplies, so callers have to handle -1
// before using the result as an index.
int32_t FindDisplayModeIndex(const std::vector<CDisplayMode>&, int32_t, int32_t) { return -1; }
int32_t ApplyGraphMode(int32_t, int32_t, bool) { return 0; }
int32_t ToggleFullScreen(uint8_t&) { return -1; }
void CreateRenderTarget() {}
void ReleaseRenderTarget() {}
CPresentLayout ComputePresentLayout(int32_t, int32_t, int32_t, int32_t, double, int32_t, int32_t) { return {}; }
void PresentScaledFrame() {}
// The three references stay unchanged and the callback is not run, so a caller cannot count on
// work it placed in that callback.
void ApplyDisplayChange(int32_t&, int32_t&, int32_t&, void (*)()) {}

// A const array needs an initializer; the empty braces set all ACTION_COUNT masks to 0.
const uint16_t g_ActionMaskBits[ACTION_COUNT] = {};
uint8_t g_PadIsXInput[2];
XInputStateRecord g_XInputState;
int32_t g_PadLastTestTick;
int32_t g_PadButtonBits[16];
int32_t g_PadDirectionBits[4];
const int32_t g_DefaultPadBindings[ACTION_COUNT] = {};
const int32_t g_DefaultKeyBindings[ACTION_COUNT] = {};
void InitPadTables() {}
// Writes through the pointer without a check, so it must not be null. The zero clears bits left
// from an earlier read, and no action then appears held.
void ReadPlayerInput(int, uint16_t* mask) { *mask = 0; }
uint16_t BuildActionMask(const int32_t*, const int32_t*, const CPadInput&, const char*) { return 0; }
void UpdateActionStates(const uint16_t*, CActionStates*, bool) {}
void ReadRawPadButtons(int, int32_t*) {}
void UpdateKeyStates(int32_t*) {}
CPadInput ReadXInputPad(const XInputStateRecord&) { return {}; }
CPadInput ReadDirectInputPad(int) { return {}; }
bool IsAxisBindingActive(int, const CPadInput&) { return false; }
bool IsPadBindingActive(int, const CPadInput&, const int32_t*, const int32_t*) { return false; }
// Callers must test the returned pointer before reading or writing a binding through it.
int32_t* GetBindingSlot(int32_t*, int) { return nullptr; }
// Reports true although the bindings array is left as it was, whereas BindKey below reports false.
bool BindPadButton(int32_t*, int, int) { return true; }
bool BindKey(int32_t*, int, int) { return false; }
bool IsBindableKey(int) { return false; }
void SetDefaultPadBindings(int32_t*, bool) {}
void SetDefaultKeyBindings(int32_t*) {}
unsigned MapVirtualKeyToChar(int) { return 0; }
std::wstring GetPadButtonName(int, bool) { return L""; }
std::wstring GetKeyName(int) { return L""; }
std::wstring GetKeyBindingName(int32_t*, int) { return L""; }
void BuildPadBindingNames(const int32_t*, std::wstring*) {}
void BuildKeyBindingNames(int32_t*, std::wstring*, int) {}

CKeyBuffer* g_KeyBuffer;
CTextConverter* g_TextConverter;
// The text member is not listed because its own default constructor already leaves it empty.
CKeyBuffer::CKeyBuffer() : enabled(0), intervalMs(20), lastAcceptTick(0), pendingHighSurrogate(0) {}
void CKeyBuffer::OnChar(unsigned, intptr_t) {}
// Text gathered so far stays in the buffer and can still be fetched with TakeText; call Clear as
// well to drop it.
void CKeyBuffer::Disable() { enabled = 0; }
// Empties the text only: enabled, lastAcceptTick and pendingHighSurrogate keep their values.
void CKeyBuffer::Clear() { text.clear(); }
// Swapping with an empty local hands the text over without copying it and empties the member in
// the same step. After "ab" was appended, the first call returns "ab" and a second returns an
// empty string.
std::wstring CKeyBuffer::TakeText() { std::wstring t; t.swap(text); return t; }
// Appends whether or not enabled is set and with no length limit, so such checks belong to the
// caller.
void CKeyBuffer::AppendChar(wchar_t ch) { text += ch; }
void OnTypedCharacter(uintptr_t) {}
std::wstring CTextConverter::Utf8ToWide(const std::string&) { return L""; }
// Returns the same object it was given, contents unchanged, so the reference is valid only as long
// as the caller's string.
std::wstring& CTextConverter::Utf8ToWide(std::wstring& out, const std::string&) { return out; }
std::string CTextConverter::WideToUtf8(const std::wstring&) { return ""; }

std::vector<CSoundEntry> g_PlayingSounds;
CBgmState g_Bgm;
const float g_BgmVolumeTable[11] = {};
CSoundDevice g_SoundDevice;
const CSoundDevice g_KitSoundDevice = {};
int ClampVolumeLevel(int level) { return level; }
int SoundEffectVolume(int) { return 0; }
int BgmVolume(int, int) { return 0; }
void PlaySoundEffect(const wchar_t*, bool, bool) {}
void UpdateSoundEffects() {}
bool IsAnySoundEffectPlaying() { return false; }
void InitBgm() {}
void RequestBgm(std::wstring, int) {}
void FadeOutBgm() {}
void UpdateBgm() {}
void StopBgmNow() {}
void ShutdownBgm() {}
bool IsBgmPlaying() { return false; }
std::wstring GetCurrentBgmPath() { return L""; }
std::wstring GetRequestedBgmPath() { return L""; }
void ApplyBgmVolume() {}

CScreenFade g_ScreenFade;
void ResetScreenFade() {}
void StartScreenFade(int) {}
void UpdateScreenFade() {}
void DrawScreenFade() {}
int ScreenFadeAlpha() { return 0; }
int32_t g_FrameSheet = -1;
// The path is relative, so it resolves against the process's working directory. The folder name is
// not ASCII, so the compiler must read this source in the encoding it is saved in.
const wchar_t* const FRAME_SHEET_PATH = L".\\texture\\システム\\frame.bmp";
void LoadFrameSheet() {}
void ReleaseFrameSheet() {}
void DrawFrameWindow(int32_t, int32_t, int32_t, int32_t, int32_t) {}
CScreenshotBurst g_Screenshots;
void ResetScreenshots() {}
void StartScreenshotBurst() {}
void ReleaseScreenshotKey() {}
void SaveScreenshotFrame() {}
std::wstring FormatScreenshotPath(const std::wstring&, int32_t) { return L""; }

std::map<std::wstring, CCharacterTextureEntry> g_CharacterTextures;
int32_t g_AttributeIcons[4], g_AttributeIconsSmall[4], g_SkillKindIcons[13], g_SkillKindIconsSmall[13];
int32_t g_CursorImages[7];
// Indexed by the digit's value, so entry 7 is "7"; the index must stay within 0 to 9.
const wchar_t* const g_DigitTexts[10] = {L"0", L"1", L"2", L"3", L"4", L"5", L"6", L"7", L"8", L"9"};
std::wstring WrapText(std::wstring text, int32_t, int32_t, int32_t) { return text; }
int32_t GetCharacterTexture(std::wstring, int32_t) { return -1; }
void ReleaseCharacterTextures() {}
void LoadSystemImages() {}
void ReleaseSystemImages() {}
void DrawBlinkingCursor(int32_t, int32_t, int32_t, int32_t) {}
bool ReplaceFirst(std::wstring&, const std::wstring&, const std::wstring&) { return false; }
bool ReplaceFirst(wchar_t*, size_t, const wchar_t*, const wchar_t*) { return false; }
// A count of 0 goes with an unchanged string, matching the false of both ReplaceFirst overloads. A
// loop that repeats while something was replaced therefore ends on its first pass.
int ReplaceAll(std::wstring&, const std::wstring&, const std::wstring&) { return 0; }
// Agrees with CountDigits and DigitAt below, so drawing by string and drawing by digit match: for
// 57 they give "0", one digit, and digit 0.
std::wstring IntToWString(int32_t) { return L"0"; }
int32_t CountDigits(int32_t) { return 1; }
int32_t DigitAt(int32_t, int32_t) { return 0; }
bool ContainsString(const std::vector<std::wstring>&, const std::wstring&) { return false; }
