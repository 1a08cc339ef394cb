// Shared between the kit's own source files only; never included by game code.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

#include "kit.h"

// Who defines what of kit.h:
//   kit_window.cpp, kit_window_sound.cpp, kit_headless.cpp: the two backends (kit_backend.h);
//     kit_window.cpp also SetKitKeepPresented and ReadPresentedPixels.
//   kit_core.cpp, kit_images.cpp, kit_draw.cpp, kit_present.cpp: settings (caption, icon, run in
//     background, window style, instance rule, display mode, windowed, log file), InitKit,
//     ShutdownKit, IsKitInitialised, PumpMessages, GetTickMs, SleepPrecise, IsAppActive, display
//     modes and sizes, every image and draw operation, PresentFrame, SaveScreenArea,
//     ReadImagePixels, SaveImagePng, SavePresentedPng, SetPresentHook, ReleaseHandle (dispatches to the
//     Kit*Release functions below), SetKitFrameLimit, GetKitFrameCount, RandomUpTo, SeedRandom,
//     SetKitBackend.
//   kit_files.cpp: UseArchiveFiles, SetArchiveKey, SetArchiveExtension and the file operations.
//     Data paths resolve under OsGetProgramFolder() (tests point it at a temporary folder with
//     OsSetProgramFolder).
//   kit_input.cpp: SetWindowMessageHook, key, pad and script operations (not the frame counter).
//   kit_text.cpp, kit_sound.cpp: fonts and text, sounds.
//   kit_network.cpp: the direct TCP connections (ConnectTcp .. CloseConnection).
//   kit_text_input.cpp: InputTextModal.
//   kit_draw_records.cpp: KitTagImage, KitBeginArea, KitEndArea, KitRecordDrawsInto, KitTakeDrawRecords,
//     KitDrawRecordAlphaAt.

// kit_core.cpp: state, clock, images, draws, present; the backends are behind kit_backend.h.
int KitNewHandle();  // from the one counter shared by every handle kind
int KitNowMs();      // real or virtual milliseconds
void KitRequestQuit();
SDL_Window* KitWindow();  // null on the headless backend
// An image handle that owns a copy of the surface's pixels (ARGB8888). colourKey: pixels equal
// to the colour key become transparent.
int KitImageFromSurface(SDL_Surface* surface, bool colourKey);
// Called by DeleteAllGraphics so text caches can drop their images.
void KitOnAllGraphicsDeleted();

// kit_input.cpp
void KitInputInit();
void KitInputShutdown();
void KitInputHandleEvent(const SDL_Event& event);  // every event seen by the pump
void KitInputNewFrame();             // a frame begins: the key changes held back for it are made
void KitInputBeginFrame(int frame);  // headless: delivers the script events of the frame
void KitDispatchMessage(unsigned message, uintptr_t wParam, intptr_t lParam);  // to the hook
// While set, typed characters (UTF-16 units) go into the vector instead of the hook.
void KitSetCharCapture(std::vector<uint16_t>* capture);

// kit_text.cpp
void KitTextInit();
void KitTextShutdown();
bool KitReleaseFont(int handle);  // true when the handle was a font
size_t KitTextCacheBytes();       // the planes of the cached text images
size_t KitTextCacheBudget();

// kit_sound.cpp
void KitSoundInit();
void KitSoundShutdown();
void KitSoundTick();  // once per pump
bool KitReleaseSound(int handle);

// kit_network.cpp
void KitNetworkShutdown();  // closes the listener and every connection

// kit_files.cpp
void KitFilesShutdown();
bool KitReleaseFile(int handle);
// The file-system path a data path resolves to ("" when not on disk).
std::string KitResolveDataPath(const wchar_t* path);

// ---- kit_draw_records.cpp ----
struct KitDrawCommand;
extern bool g_KitRecordingDraws;  // a target's draws are being recorded (KitRecordDrawsInto)
// Records a draw about to be recorded into the draw list (source: the picture's handle, -1 none).
void KitRecordDrawNote(int source, const KitDrawCommand& command,
                       const std::shared_ptr<struct KitImage>& image);
// The file a picture was loaded from, the name its draws are recorded with unless it is tagged.
void KitNameImage(int handle, const wchar_t* path);
// The text whose picture the next draw lays.
void KitRecordingText(const wchar_t* text);
