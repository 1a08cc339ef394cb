// The game's letterboxed present of its 640x480 render target into the back buffer's size (bars
// and the stretched picture, as the display service draws them), for the present tests.
#pragma once

#include "platform/kit/kit.h"
#include "shell/display.h"
#include "shell/settings.h"

namespace kittest {

inline constexpr uint32_t kPresentBar = 0x0A0A0A;  // the bars' colour, (10, 10, 10)

inline void PresentLikeTheGame(int renderTarget) {
  int W = 0, H = 0;
  GetBackBufferSize(&W, &H);
  PresentRenderTarget(ComputePresentLayout(SCREEN_WINDOWED, 0, W, H, static_cast<double>(W) / H, 1920, 1080),
                      renderTarget);
}

// A screen of 1280x960 holding what the CPU draws for a present of a 640x480 picture whose left
// half is `left` and right half `right` into a window of that size: the reference of a present
// done elsewhere (on the GPU, through the window's surface).
inline int HalvesPresentedOnTheCpu(uint32_t left, uint32_t right) {
  const int reference = MakeScreenImage(1280, 960, 0);
  const int copy = MakeScreenImage(640, 480, 0);
  SelectDrawTarget(copy);
  DrawRectangle(0, 0, 640, 480, left, 1);
  DrawRectangle(320, 0, 640, 480, right, 1);
  SelectDrawTarget(reference);
  SetTextureFiltering(1);
  DrawRectangle(0, 0, 1280, 960, kPresentBar, 1);
  DrawImageStretched(0, 0, 1280, 960, copy, 0);
  return reference;
}

}  // namespace kittest
