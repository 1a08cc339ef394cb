// Holds the frame rate near 60 per second and measures it; optionally draws the rate.
#pragma once

class CFrameLimiter {
 public:
  // frameMs = int(1000 / fps), the measuring window in ms; the FPS text starts hidden.
  void Init(float fps, int window);
  // Position and colour of the FPS text; calling it shows the text.
  void SetTextStyle(int x, int y, int colour);
  // CountFrame, Wait, DrawFps in this order; returns the last measured rate.
  float EndFrame();

  void CountFrame();
  void Wait();
  void DrawFps();

  int frameMs;       // frame length in ms
  int waitMs;        // last wait
  int lastTick;      // tick after the last wait
  int nowTick;       // tick before the last wait
  float frameCount;  // frames in the current measuring window
  float fps;         // last measured rate
  int windowMs;      // length of a measuring window
  int windowStart;   // tick at which the window began
  int textX;
  int textY;
  int textColour;  // packed colour
  bool textShown;
};
