// Audio for the generated sounds: stereo float buffers, voices, effects and the files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "bake_util.h"

constexpr int kSampleRate = 44100;

struct Stereo {
  std::vector<float> l, r;
  explicit Stereo(size_t n = 0) : l(n, 0.0f), r(n, 0.0f) {}
  size_t size() const { return l.size(); }
  void Resize(size_t n) { l.resize(n, 0.0f), r.resize(n, 0.0f); }
};

// Peak-normalises to `peak` (linear) after a soft limiter, so loud mixes never clip.
void Master(Stereo& s, float peak);
// A short fade at both ends so a sound starts and stops without a click.
void FadeEnds(Stereo& s, float inSeconds, float outSeconds);
// Small stereo room (parallel combs and series all-passes per channel).
void AddReverb(Stereo& s, float wet, float room);
// Feedback echo.
void AddEcho(Stereo& s, float delaySeconds, float feedback, float wet);

// 16-bit PCM WAV.
Bytes EncodeWav(const Stereo& s, int channels);
// MP3 through LAME at a constant bit rate. `quality` is LAME's: 0 slowest and best, 9 fastest.
// `exactLength` adds the encoder's tag frame with its delay and padding, so a decoder gives back
// exactly these samples: a tune that loops then meets its own start instead of the encoder's
// silence.
struct Mp3Settings {
  int kbps = 128;
  int quality = 2;
  bool exactLength = false;
};
Bytes EncodeMp3(const Stereo& s, const Mp3Settings& settings);

// Oscillators and helpers shared by effects and music.
enum Wave { WAVE_SINE, WAVE_TRIANGLE, WAVE_SAW, WAVE_SQUARE, WAVE_PULSE25, WAVE_PULSE12, WAVE_NOISE };
int ParseWave(const std::string& name);  // -1 when unknown
float Oscillator(int wave, double phase, double dphase, uint32_t& noise);
float NoteFrequency(int midi);
// "C4", "F#5", "Bb3" -> MIDI number; -1 when not a note.
int ParseNoteName(const std::string& s);
