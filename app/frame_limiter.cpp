#include "app/frame_limiter.h"

#include "app/app_main.h"

void CFrameLimiter::Init(float fpsTarget, int window) {
  frameMs = static_cast<int>(1000.0f / fpsTarget);
  waitMs = 0;
  lastTick = 0;
  nowTick = 0;
  frameCount = 0.0f;
  fps = 0.0f;
  windowMs = window;
  windowStart = 0;
  textX = 0;
  textY = 0;
  textColour = static_cast<int>(g_EntryCalls.PackScreenColor(255, 255, 255));
  textShown = false;
}

void CFrameLimiter::SetTextStyle(int x, int y, int colour) {
  textX = x;
  textY = y;
  textColour = colour;
  textShown = true;
}

float CFrameLimiter::EndFrame() {
  CountFrame();
  Wait();
  DrawFps();
  return fps;
}

void CFrameLimiter::CountFrame() {
  frameCount += 1.0f;
  // Uses the tick stamped by the previous wait, so the first window measures from tick 0.
  const int elapsed = lastTick - windowStart;
  if (elapsed > windowMs) {
    fps = frameCount / static_cast<float>(elapsed) * 1000.0f;
    windowStart = lastTick;
    frameCount = 0.0f;
  }
}

void CFrameLimiter::Wait() {
  nowTick = g_EntryCalls.GetTickMs();
  waitMs = frameMs + lastTick - nowTick;
  // A frame that ran long is not made up.
  if (waitMs > 0) g_EntryCalls.SleepPrecise(waitMs);
  lastTick = g_EntryCalls.GetTickMs();
}

void CFrameLimiter::DrawFps() {
  if (textShown) g_EntryCalls.DrawFpsText(textX, textY, static_cast<unsigned>(textColour), fps);
}
