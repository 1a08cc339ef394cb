/*
 * Shapes stereo float audio in place (levelling, fades, reverb, echo), packs it as 16-bit WAV or
 * constant-bitrate MP3 bytes, and supplies note and waveform helpers for synthesis. The effects
 * keep the buffer's length, so a reverb or echo tail is cut where the buffer ends. Reverb and echo
 * can push samples past full scale, which the encoders clamp, so levelling belongs after them.
 */
#include "bake_audio.h"

#include <lame/lame.h>

#include <algorithm>
#include <cmath>

#include "platform/os/byte_fields.h"

// Scales the loudest sample to 1, bends what exceeds 0.8, then scales the result to peak. Silence
// returns early, which avoids dividing by zero.
void Master(Stereo& s, float peak) {
  float maxv = 0;
  for (size_t i = 0; i < s.size(); ++i) maxv = std::max({maxv, std::fabs(s.l[i]), std::fabs(s.r[i])});
  if (maxv <= 0) return;
  // Gentle limiter: above the knee the signal bends instead of clipping.
  const float pre = 1.0f / maxv;
  // The limiter lowers the top, so the peak is measured again: an input at 1 leaves as 0.8 + 0.2 *
  // tanh(1), about 0.95.
  float after = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    for (float* v : {&s.l[i], &s.r[i]}) {
      float x = *v * pre;
      float a = std::fabs(x);
      if (a > 0.8f) x = std::copysign(0.8f + 0.2f * std::tanh((a - 0.8f) / 0.2f), x);
      *v = x;
      after = std::max(after, std::fabs(x));
    }
  }
  float g = after > 0 ? peak / after : 1;
  for (size_t i = 0; i < s.size(); ++i) s.l[i] *= g, s.r[i] *= g;
}

void FadeEnds(Stereo& s, float inSeconds, float outSeconds) {
  size_t n = s.size();
  size_t fi = std::min(n, size_t(inSeconds * kSampleRate)),
         fo = std::min(n, size_t(outSeconds * kSampleRate));
  // Gain runs from 0 to just under 1. A zero-length fade skips the loop and its division; where
  // both fades overlap, their gains multiply.
  for (size_t i = 0; i < fi; ++i) {
    float g = float(i) / fi;
    s.l[i] *= g, s.r[i] *= g;
  }
  for (size_t i = 0; i < fo; ++i) {
    float g = float(i) / fo;
    s.l[n - 1 - i] *= g, s.r[n - 1 - i] *= g;
  }
}

namespace {

// A feedback delay of n samples, n at least 1. The low-pass in store makes high frequencies die
// away sooner than low ones.
struct Comb {
  std::vector<float> buf;
  size_t pos = 0;
  float store = 0, feedback, damp;
  Comb(size_t n, float fb, float d) : buf(n, 0.0f), feedback(fb), damp(d) {}
  float Run(float x) {
    float y = buf[pos];
    store = y * (1 - damp) + store * damp;
    buf[pos] = x + store * feedback;
    if (++pos >= buf.size()) pos = 0;
    return y;
  }
};

struct AllPass {
  std::vector<float> buf;
  size_t pos = 0;
  explicit AllPass(size_t n) : buf(n, 0.0f) {}
  float Run(float x) {
    float b = buf[pos];
    float y = -x + b;
    buf[pos] = x + b * 0.5f;
    if (++pos >= buf.size()) pos = 0;
    return y;
  }
};

}  // namespace

void AddReverb(Stereo& s, float wet, float room) {
  if (wet <= 0) return;
  static const int combL[4] = {1116, 1188, 1277, 1356}, allL[2] = {556, 441};
  // The right channel's delays are 23 samples longer (1139 against 1116), so the two tails differ
  // and sound wide.
  const int spread = 23;
  // Feedback stays between 0.7 and 0.98; at 1 or more the combs would never decay.
  float fb = 0.7f + 0.28f * std::clamp(room, 0.0f, 1.0f);
  for (int ch = 0; ch < 2; ++ch) {
    std::vector<Comb> combs;
    std::vector<AllPass> alls;
    for (int c : combL) combs.emplace_back(size_t(c + ch * spread), fb, 0.3f);
    for (int a : allL) alls.emplace_back(size_t(a + ch * spread));
    std::vector<float>& x = ch ? s.r : s.l;
    std::vector<float> out(x.size());
    for (size_t i = 0; i < x.size(); ++i) {
      float in = x[i] * 0.1f, acc = 0;
      for (auto& c : combs) acc += c.Run(in);
      for (auto& a : alls) acc = a.Run(acc);
      out[i] = acc;
    }
    for (size_t i = 0; i < x.size(); ++i) x[i] = x[i] * (1 - wet * 0.5f) + out[i] * wet * 3.0f;
  }
}

void AddEcho(Stereo& s, float delaySeconds, float feedback, float wet) {
  // The one-millisecond floor keeps a zero delay from leaving the delay lines empty.
  size_t d = size_t(std::max(0.001f, delaySeconds) * kSampleRate);
  std::vector<float> bl(d, 0.0f), br(d, 0.0f);
  size_t p = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    float el = bl[p], er = br[p];
    // Ping-pong: each repeat crosses to the other side.
    bl[p] = s.l[i] + er * feedback;
    br[p] = s.r[i] + el * feedback;
    // The echo is mixed in only after the dry sample entered the lines; otherwise it would be fed
    // back twice.
    s.l[i] += el * wet, s.r[i] += er * wet;
    if (++p >= d) p = 0;
  }
}

// Clamping first prevents integer wraparound; full scale maps to 32767 and -32767.
static int16_t ToPcm(float v) {
  float c = std::clamp(v, -1.0f, 1.0f);
  return int16_t(std::lround(c * 32767.0f));
}

// Channels must be 1 or 2: 1 averages both sides, anything else writes two samples per frame.
Bytes EncodeWav(const Stereo& s, int channels) {
  uint32_t frames = uint32_t(s.size()), dataBytes = frames * channels * 2;
  Bytes b;
  b.reserve(44 + dataBytes);
  for (char c : std::string("RIFF")) b.push_back(c);
  // The RIFF size omits its own first 8 bytes: 100 stereo frames give 400 data bytes, 436 here and
  // 444 in total.
  AppendUint32(b, 36 + dataBytes);
  for (char c : std::string("WAVEfmt ")) b.push_back(c);
  AppendUint32(b, 16);
  AppendUint16(b, 1);
  AppendUint16(b, channels);
  AppendUint32(b, kSampleRate);
  AppendUint32(b, kSampleRate * channels * 2);
  AppendUint16(b, channels * 2);
  AppendUint16(b, 16);
  for (char c : std::string("data")) b.push_back(c);
  AppendUint32(b, dataBytes);
  for (uint32_t i = 0; i < frames; ++i) {
    if (channels == 1) {
      AppendUint16(b, uint16_t(ToPcm((s.l[i] + s.r[i]) * 0.5f)));
    } else {
      AppendUint16(b, uint16_t(ToPcm(s.l[i])));
      AppendUint16(b, uint16_t(ToPcm(s.r[i])));
    }
  }
  return b;
}

Bytes EncodeMp3(const Stereo& s, const Mp3Settings& settings) {
  lame_t lame = lame_init();
  if (!lame) throw BakeError("the MP3 encoder cannot start");
  lame_set_in_samplerate(lame, kSampleRate);
  lame_set_out_samplerate(lame, kSampleRate);
  lame_set_num_channels(lame, 2);
  lame_set_brate(lame, settings.kbps);
  lame_set_VBR(lame, vbr_off);
  lame_set_quality(lame, settings.quality);
  lame_set_bWriteVbrTag(lame, settings.exactLength ? 1 : 0);
  if (lame_init_params(lame) < 0) {
    lame_close(lame);
    throw BakeError("the MP3 encoder refused its settings");
  }
  std::vector<short> left(s.size()), right(s.size());
  for (size_t i = 0; i < s.size(); ++i) left[i] = ToPcm(s.l[i]), right[i] = ToPcm(s.r[i]);
  Bytes out;
  const size_t chunk = 8192;
  // LAME's worst case for one call: 1.25 times the samples plus 7200 bytes.
  std::vector<unsigned char> buf(chunk * 5 / 4 + 7200);
  for (size_t i = 0; i < s.size(); i += chunk) {
    int n = int(std::min(chunk, s.size() - i));
    int w = lame_encode_buffer(lame, left.data() + i, right.data() + i, n, buf.data(), int(buf.size()));
    if (w < 0) {
      lame_close(lame);
      throw BakeError("the MP3 encoder failed");
    }
    out.insert(out.end(), buf.begin(), buf.begin() + w);
  }
  // Flushing emits the frames still held back, and must come before the tag is fetched, since the
  // tag describes the whole stream.
  int w = lame_encode_flush(lame, buf.data(), int(buf.size()));
  if (w > 0) out.insert(out.end(), buf.begin(), buf.begin() + w);
  if (settings.exactLength) {
    // The stream opens with a frame kept for the tag; the tag is known only now.
    const size_t tag = lame_get_lametag_frame(lame, buf.data(), buf.size());
    if (tag == 0 || tag > out.size()) {
      lame_close(lame);
      throw BakeError("the MP3 encoder wrote no length tag");
    }
    std::copy(buf.begin(), buf.begin() + tag, out.begin());
  }
  lame_close(lame);
  return out;
}

float NoteFrequency(int midi) {
  return 440.0f * std::pow(2.0f, (midi - 69) / 12.0f);
}

// Takes a letter, any number of # or b, and a one-digit octave with optional minus; returns -1 for
// other forms. "C4" gives 5 * 12 + 0 = 60, "Bb3" gives 48 + 10 = 58.
int ParseNoteName(const std::string& s) {
  if (s.size() < 2) return -1;
  static const int base[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  char n = s[0];
  if (n < 'A' || n > 'G') return -1;
  int semis = base[n - 'A'];
  size_t i = 1;
  while (i < s.size() && (s[i] == '#' || s[i] == 'b')) semis += s[i++] == '#' ? 1 : -1;
  if (i >= s.size()) return -1;
  bool neg = s[i] == '-';
  if (neg) ++i;
  if (i + 1 != s.size() || s[i] < '0' || s[i] > '9') return -1;
  int oct = (s[i] - '0') * (neg ? -1 : 1);
  return (oct + 1) * 12 + semis;
}

// polyBLEP: removes most of the aliasing of the hard edges of square and saw waves.
static float Blep(double t, double dt) {
  // Only samples within one phase step of the jump are corrected. At t = 0 this returns -1, which
  // lifts the saw from -1 to 0, the middle of its jump.
  if (t < dt) {
    t /= dt;
    return float(t + t - t * t - 1.0);
  }
  if (t > 1.0 - dt) {
    t = (t - 1.0) / dt;
    return float(t * t + t + t + 1.0);
  }
  return 0.0f;
}

int ParseWave(const std::string& name) {
  // The order must match the WAVE_ constants, as the index serves as the wave number.
  static const char* names[] = {"sine", "triangle", "saw", "square", "pulse25", "pulse12", "noise"};
  for (int i = 0; i < 7; ++i)
    if (name == names[i]) return i;
  return -1;
}

float Oscillator(int wave, double phase, double dphase, uint32_t& noise) {
  double t = phase - std::floor(phase);
  if (wave == WAVE_SINE) return float(std::sin(2 * M_PI * t));
  if (wave == WAVE_TRIANGLE) return float(4 * std::fabs(t - 0.5) - 1);
  if (wave == WAVE_SAW) return float(2 * t - 1) - Blep(t, dphase);
  if (wave == WAVE_SQUARE || wave == WAVE_PULSE25 || wave == WAVE_PULSE12) {
    double duty = wave == WAVE_SQUARE ? 0.5 : (wave == WAVE_PULSE25 ? 0.25 : 0.125);
    float v = t < duty ? 1.0f : -1.0f;
    v += Blep(t, dphase);
    // Shifts the falling edge to phase 0 so the same correction fits, subtracted because the wave
    // drops there. With duty 0.25, t = 0.1 becomes 0.85.
    double t2 = t - duty;
    if (t2 < 0) t2 += 1;
    v -= Blep(t2, dphase);
    return v;
  }
  if (wave == WAVE_NOISE) {
    // Xorshift never leaves a zero state, so the caller must seed noise with a nonzero value.
    noise ^= noise << 13;
    noise ^= noise >> 17;
    noise ^= noise << 5;
    return (noise >> 8) * (2.0f / 16777216.0f) - 1.0f;
  }
  return 0.0f;
}
