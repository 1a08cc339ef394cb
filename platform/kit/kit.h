// The game library layer: window, drawing, text, input, sound, files and timers on SDL2.
//
// Handles are int; -1 means none and every call on -1 does nothing. Handles of every kind
// (image, font, sound, file) come from one counter and are never reused within a run.
// Window messages and typed characters are delivered only inside PumpMessages and
// SleepPrecise. Draw state persists until changed; rectangles are end-exclusive.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// ---- settings recorded before InitKit --------------------------------------------------
// KIT_BACKEND_SCRIPTED_WINDOW (tools): the window and its present, with the headless backend's
// virtual clock, input script, pad and silent sounds, so a scripted run shows in a real window
// the frames a headless run of the same script draws.
enum KitBackend { KIT_BACKEND_WINDOW = 0, KIT_BACKEND_HEADLESS = 1, KIT_BACKEND_SCRIPTED_WINDOW = 2 };
void SetKitBackend(int backend);  // default: window
// How the window backend presents (tools and tests): by what it costs (a real GPU's OpenGL
// through a renderer, a software one or none through the window's own surface), or one way.
enum KitWindowPresent { KIT_PRESENT_BY_COST = 0, KIT_PRESENT_RENDERER = 1, KIT_PRESENT_SURFACE = 2 };
void SetKitWindowPresent(int how);

int SetWindowCaption(const wchar_t* caption);
int SetWindowIconResource(int resourceId);  // 101: the game's icon, read from the data tree
int SetRunInBackground(int on);
int SelectWindowStyle(int style);       // 9 caption+menu+minimise, 0 the same with edge, 1 borderless
int SetAllowSecondInstance(int allow);  // 0: InitKit fails when another instance holds the lock
int SetInstanceLockFolder(const wchar_t* folder);  // folder whose lock file decides "one instance"
int SetDisplayMode(int width, int height, int bits, int refreshHz);  // 0 ok, -1 refused
int SetWindowed(int windowed);                                       // 0 ok, -1 failed
int SetLogFile(int on);
int UseArchiveFiles(int on);
int SetArchiveKey(const char* key);  // null or "" : archives are not decrypted
int SetArchiveExtension(const wchar_t* ext);

int InitKit();  // 0 ok, -1 failure
int ShutdownKit();
int IsKitInitialised();

// ---- messages and time -----------------------------------------------------------------
// Returns 0 while the program should go on, nonzero once the window was closed.
int PumpMessages();

constexpr unsigned KIT_WM_CHAR = 0x102;
using WindowMessageHook = intptr_t (*)(void* window, unsigned message, uintptr_t wParam, intptr_t lParam);
int SetWindowMessageHook(WindowMessageHook hook);
// A character message's lParam names the key whose press typed it, as a Windows character
// message does: the game's key code as a scan code (bits 16..23, bit 24 for the extended keys
// from 128), bit 30 set when the key was already down (an auto-repeat). A character no single
// key press typed (an input method's text) carries 0.
intptr_t CharMessageParam(int keyCode, bool repeat);
int CharMessageKeyCode(intptr_t lParam);  // 0 when no key is named
bool CharMessageIsRepeat(intptr_t lParam);

int GetTickMs();  // milliseconds; the virtual clock on the headless backend
// Delivers the messages already queued, then waits in one sleep; what comes meanwhile is read by
// the next PumpMessages (the window system is read once a frame).
int SleepPrecise(int ms);
int IsAppActive();

// ---- display ---------------------------------------------------------------------------
struct KitDisplayMode {
  int width;
  int height;
  int bits;
};
// Modes of the primary display, in the order the system reports them.
std::vector<KitDisplayMode> GetKitDisplayModes();
void GetKitDesktopSize(int* width, int* height);
// The size of the back buffer (the window's client area, or 640x480 in full screen).
void GetBackBufferSize(int* width, int* height);

// ---- images and drawing ----------------------------------------------------------------
constexpr int KIT_BACK_BUFFER = -2;

unsigned PackScreenColor(int r, int g, int b);  // 0xRRGGBB

int LoadImageFile(const wchar_t* path, int unused = 0);  // BMP (and PNG); -1 when missing or bad
int FreeGraphic(int handle);
int QueryImageSize(int handle, int* width, int* height);
int MakeScreenImage(int width, int height, int withAlpha);
// An image from MakeScreenImage, or KIT_BACK_BUFFER. Selecting a target clears the clip rect.
// Freeing the target or DeleteAllGraphics selects the back buffer.
int SelectDrawTarget(int handle);
int GetDrawTarget();
int DeleteAllGraphics();               // every image handle becomes invalid
int SetImageSplitting(int on);         // accepted and ignored
int SetColorKey(int r, int g, int b);  // default (32, 144, 144); for images loaded afterwards

int SetBlendState(int mode, int param);      // 0 none, 1 alpha, 2 additive; param 0..255; -1: unknown mode
int SetDrawBrightness(int r, int g, int b);  // 0..255 per channel, multiplies drawn colours (shapes too)
int SetTextureFiltering(int mode);           // 0 nearest, 1 bilinear
int SetClipRect(int x1, int y1, int x2, int y2);  // end-exclusive
int ResetClipRect();
int SetClearColor(int r, int g, int b);
int ClearDrawTarget();  // the whole target; a screen with alpha becomes clear

// trans: 1 = colour-keyed pixels (and alpha) are transparent, 0 = drawn opaque.
int DrawImage(int x, int y, int handle, int trans);
int DrawImageMirrored(int x, int y, int handle, int trans);
int DrawImageStretched(int x1, int y1, int x2, int y2, int handle, int trans);  // reversed corners mirror
// What of the part lies outside the image is left out; the rest is drawn where it would have been.
int DrawImagePart(int dstX, int dstY, int srcX, int srcY, int w, int h, int handle, int trans,
                  int mirror = 0);
// Centred on (x, y), scaled and rotated by angle radians (clockwise on screen).
int DrawImageRotated(double x, double y, double scale, double angle, int handle, int trans, int mirror = 0);
// (cx, cy) is the point of the image placed at (x, y); separate x and y scale. mirror flips the
// picture first: (cx, cy) is a point of the flipped picture.
int DrawImageTransformed(double x, double y, double cx, double cy, double scaleX, double scaleY, double angle,
                         int handle, int trans, int mirror = 0);
int DrawRectangle(int x1, int y1, int x2, int y2, unsigned colour, int fill);
int DrawLineSegment(int x1, int y1, int x2, int y2, unsigned colour, int thickness = 1);

int PresentFrame();
// Saves an area of the current draw target at a file-system path (written atomically, the
// owner's alone, as a screenshot in the save folder is): format 0 BMP, 2 PNG, anything else -1.
int SaveScreenArea(int x1, int y1, int x2, int y2, const wchar_t* path, int format = 0, int quality = 100,
                   int unused1 = 1, int unused2 = -1);
// Tools: the pixels of an image as 0xRRGGBB, row by row, and a PNG of it (readable to all).
bool ReadImagePixels(int handle, std::vector<uint32_t>& pixels, int* width, int* height);
bool SaveImagePng(int handle, const char* path);
// A 24-bit BMP file of 0xRRGGBB pixels given row by row from the top.
std::vector<uint8_t> EncodeBmp(const std::vector<uint32_t>& rgb, int width, int height);

// Tools: with keeping on, each present of the window keeps a copy of what it handed to the
// display, read back from there (the renderer's output or the window's surface); the last one's
// pixels as 0xRRGGBB row by row, and a PNG of them. False when none was kept (the headless
// backend presents nothing).
void SetKitKeepPresented(int on);
bool ReadPresentedPixels(std::vector<uint32_t>& pixels, int* width, int* height);
bool SavePresentedPng(const char* path);

// Called at the end of every PresentFrame, once the frame is shown, with the frame number, the
// frame of the latest PumpMessages (tools and tests).
using PresentHook = void (*)(int frame);
void SetPresentHook(PresentHook hook);

// ---- draw records (tools and tests that check what covers what) -------------------------
// With recording on for a target, every draw into it is kept as a record of what it laid where,
// in call order, until the records are taken; off (the default), drawing costs one test more.
// Draws of a tagged image, text and draws between KitBeginArea and KitEndArea carry a kind and
// a name, so that a check can tell words, badges, cursors, cards and windows from the rest.
enum KitDrawTag {
  KIT_TAG_NONE = 0,
  KIT_TAG_TEXT = 1,           // DrawTextWithFont: the name is the text
  KIT_TAG_BADGE = 2,          // a small picture read as a word (an attribute or kind icon)
  KIT_TAG_CURSOR = 3,         // a cursor pointing right at the item of its line
  KIT_TAG_POINTER = 4,        // a cursor pointing down at a picture
  KIT_TAG_CARD = 5,           // a card picture (its name plate, badge, stars and figure)
  KIT_TAG_WINDOW = 6,         // an area: a framed window and the draws that make it
  KIT_TAG_DIM = 7,            // an area: a translucent cover that dims what lies under a modal window
  KIT_TAG_CARD_MIRRORED = 8,  // a card picture painted as the mirror image of its face, for a quad
                              // that shows it mirrored: its badge lies on the picture's other side
  KIT_TAG_OWN_CARD = 9        // an area: a card seen from behind its shoulder, which the windows in
                              // front of it cover
};
void KitTagImage(int handle, int tag, const wchar_t* name);
// Records an area (a window's outer rectangle and the alpha of its box) and gives the draws up to
// KitEndArea its kind and name.
void KitBeginArea(int tag, int x1, int y1, int x2, int y2, int alpha, const wchar_t* name);
void KitEndArea();
struct KitImage;
struct KitDrawRecord {
  int tag = KIT_TAG_NONE;
  std::wstring name;
  int area = -1;                       // the index of the area record the draw belongs to, -1 none
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // the pixels it can reach, clipped; an area: its rectangle
  bool note = false;                   // an area record, no draw
  bool fill = false;                   // a fill of (x1, y1)-(x2, y2) in colour (0xAARRGGBB)
  unsigned colour = 0;
  int alpha = 256;         // the paint's alpha factor (0..256); 0 for additive drawing
  bool triangles = false;  // 3D triangles: only their reach is known
  // A picture's draw: target pixel (x + 0.5, y + 0.5) samples source (u, v) = toSource from the
  // corner of the source rectangle (sx, sy, sw, sh) of image.
  double toSource[6] = {};
  int sx = 0, sy = 0, sw = 0, sh = 0;
  bool opaqueSource = false;  // drawn without transparency
  std::shared_ptr<KitImage> image;
};
// Records the draws into target from now on (-1: recording off, the records dropped).
void KitRecordDrawsInto(int target);
// The records since the last call, in call order (the list is left empty).
std::vector<KitDrawRecord> KitTakeDrawRecords();
// The alpha (0..255) a record lays at target pixel (x, y), and where it samples its source
// (u, v from the source rectangle's corner) for a picture; argb: the source's pixel there
// (premultiplied 0xAARRGGBB), a fill's colour.
int KitDrawRecordAlphaAt(const KitDrawRecord& record, int x, int y, double* u = nullptr, double* v = nullptr,
                         unsigned* argb = nullptr);

// ---- text ------------------------------------------------------------------------------
// fontType 0 plain, 1 edged (outlined). Face names are the game's ("PixelMplus12 Regular").
int MakeFont(const wchar_t* face, int size, int thickness = -1, int fontType = 0);
int DrawTextWithFont(int x, int y, const wchar_t* text, unsigned colour, int font, unsigned edgeColour = 0);
int MeasureStringWidth(const wchar_t* text, int length, int font);
int GetFontLineHeight(int font);
// Default font, narrow printf-style format (ASCII).
int DrawTextFormatted(int x, int y, unsigned colour, const char* format, ...);
// Glyphs rendered so far (tests and benchmarks): drawing text that is still cached renders none.
int GetKitGlyphRenderCount();

// Frees a font, sound, file or model handle.
int ReleaseHandle(int handle);

// ---- input -----------------------------------------------------------------------------
// Key codes are the game's scan-code numbers (1 Esc, 28 Enter, 183 Print Screen, 200 Up ...).
int GetAllKeyStates(char states[256]);  // 1 pressed, 0 not
int IsKeyPressed(int keyCode);
int KeyCodeToVk(int keyCode);  // Windows virtual-key code of a key code, 0 if none

// Pad ids: 1..4 the pads, 0x1001 pad 1 read together with the keyboard.
constexpr int KIT_PAD_1_AND_KEYBOARD = 0x1001;
// Bits: 1 down, 2 left, 4 right, 8 up, 16 << n button n (n = 0..15).
int GetPadButtons(int padId);
int GetPadStick(int padId, int* x, int* y);  // -1000..1000
int GetPadStickRight(int padId, int* x, int* y);
int GetPadCount();

struct XInputStateRecord {
  uint8_t buttons[16];  // 0 up,1 down,2 left,3 right,4 start,5 back,6 LS,7 RS,8 LB,9 RB,12 A,13 B,14 X,15 Y
  uint8_t leftTrigger;
  uint8_t rightTrigger;
  int16_t thumbLX;
  int16_t thumbLY;
  int16_t thumbRX;
  int16_t thumbRY;
};
int GetXInputState(int padId, XInputStateRecord* state);  // 0 ok, -1 no such controller
int IsXInputPad(int padId);
// Keys that set a pad bit of a pad when pressed (-1: none).
int BindKeysToPadBits(int padId, int bit, int key1 = -1, int key2 = -1, int key3 = -1, int key4 = -1);

// Scripted input for the headless backend: events delivered in the PumpMessages of their frame
// (frame k is the k-th call of PumpMessages, counting from 0).
struct KitScriptEvent {
  enum Kind { KEY, PAD, TEXT, CLOSE } kind;
  int frame;
  int code;  // KEY: SDL scancode; PAD: SDL game-controller button
  bool down;
  std::string text;  // TEXT: UTF-8
};
void SetKitInputScript(const std::vector<KitScriptEvent>& events);
// Stops the run at the start of frame n (PumpMessages returns nonzero); -1 never.
void SetKitFrameLimit(int frames);
int GetKitFrameCount();  // frames begun since InitKit
// Names used by input scripts: SDL scancode and controller button names.
int KitScancodeFromName(const char* name);   // -1 unknown
int KitPadButtonFromName(const char* name);  // -1 unknown

// ---- sound -----------------------------------------------------------------------------
constexpr int KIT_PLAY_BACK = 1;
constexpr int KIT_PLAY_LOOP = 3;
int LoadSound(const wchar_t* path, int bufferCount = 1, int unused = -1);  // WAV or MP3; -1 on failure
int SetSoundVolume(int volume, int handle);                                // 0..255
int PlaySoundHandle(int handle, int playType, int fromStart = 1);
int IsSoundPlaying(int handle);  // 1 playing, 0 finished, stopped or bad handle
int StopSoundHandle(int handle);

// ---- files (the data tree) -------------------------------------------------------------
// Paths are written as the game writes them (".\texture\背景\x.bmp"), resolved under the
// program's folder, exactly and then case-insensitively, then from "<top folder>.dat".
int OpenFileRead(const wchar_t* path, int async = 0);  // 0 on failure
// Text files are UTF-16LE (a byte-order mark is skipped); lines end with CR LF or LF. One call
// reads one line: what does not fit in maxChars - 1 characters is dropped.
int ReadLine(int handle, wchar_t* buffer, int maxChars);  // chars read, -1 at end or error
int IsFileEnd(int handle);
// A small scanf: %d (int*), %f (float*), %lf (double*), %s (wchar_t*, one word of up to 259
// characters and the terminator, or %Ns: up to N; the rest of a longer word is skipped), %%;
// blanks skip blanks (line ends included), other characters must match. Returns items stored,
// -1 when the file ends before the first.
int ScanFile(int handle, const wchar_t* format, ...);
// Whole file of the data tree; false when missing or outside the tree, and (with a log line
// naming it) when it is larger than maxBytes.
bool ReadDataFile(const wchar_t* path, std::vector<uint8_t>& bytes, size_t maxBytes = SIZE_MAX);
// The normalised relative form of a data path, or "" when it leaves the data tree.
std::string NormaliseDataPath(const wchar_t* path);

// A line of text typed in a box at (x, y) with its own message loop: at most maxChars characters
// (Backspace deletes), ended by Enter; buffer must hold maxChars + 1. Esc cancels when allowCancel.
// 0 when entered, -1 when cancelled or the window closed (buffer untouched).
int InputTextModal(int x, int y, int maxChars, int allowCancel, wchar_t* buffer);

// ---- direct TCP connections -------------------------------------------------------------
// Addresses are the four bytes of an IPv4 address, the first byte first. No call blocks for long.
// A connection to address:port, or -1 when no partner answers within a short wait.
int ConnectTcp(const uint8_t address[4], int port);
// Listens on the port, on the loopback interface only unless anyInterface (the local network);
// replaces a listener already open. 0 ok, -1 failure.
int ListenTcp(int port, bool anyInterface = false);
void StopListening();
// A waiting connection from the partner address, or -1 when none has come; connections from any
// other address are closed unheard.
int AcceptPendingConnection(const uint8_t partner[4]);
int SendTcp(int handle, const uint8_t* bytes, int size);  // size on success, -1 on failure
// Bytes that have arrived (0 when none yet), -1 once the partner has closed or the link broke.
int ReceiveTcp(int handle, uint8_t* buffer, int size);
int ClearReceived(int handle);    // discards what has arrived unread
int CloseConnection(int handle);  // -1 for a handle that is not open

// ---- random ----------------------------------------------------------------------------
int RandomUpTo(int max);  // 0..max from the library's own generator
int SeedRandom(int seed);
