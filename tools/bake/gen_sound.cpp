// Sound effects (layers of shaped tones and noise) and music (tracks of notes played by
// synthesised instruments, looped seamlessly), written as WAV or, for ".mp3" outputs, MP3.
#include <algorithm>
#include <cmath>
#include <map>

#include "bake_audio.h"
#include "bake_generators.h"

namespace {

// Two-pole state-variable filter in the trapezoidal form: stable at every cutoff and Q.
struct Svf {
  // The negative lastCut and lastQ match no cutoff or Q used here, so the first Run works out the
  // coefficients. ic1 and ic2 carry the signal's history, so each voice needs its own Svf.
  float ic1 = 0, ic2 = 0, lastCut = -1, lastQ = -1, a1 = 0, a2 = 0, a3 = 0, k = 1;
  // Mode 0 returns the low-pass output, 1 the band-pass and any other value the high-pass.
  float Run(float x, float cutoffHz, float q, int mode) {
    // The tangent is costly, so the coefficients are kept until the cutoff or Q changes. A fixed
    // filter pays once per voice; the bass, whose cutoff moves all the time, pays on nearly every
    // sample.
    if (cutoffHz != lastCut || q != lastQ) {
      // Clamping below half the sample rate keeps the tangent finite, since it runs to infinity
      // there. lastCut stores the unclamped request, so an out-of-range cutoff still hits the
      // cache.
      float fc = std::clamp(cutoffHz, 10.0f, kSampleRate * 0.45f);
      float g = std::tan(float(M_PI) * fc / kSampleRate);
      k = 1.0f / std::max(0.3f, q);
      a1 = 1.0f / (1.0f + g * (g + k)), a2 = g * a1, a3 = g * a2;
      lastCut = cutoffHz, lastQ = q;
    }
    float v3 = x - ic2, v1 = a1 * ic1 + a2 * v3, v2 = ic2 + a2 * ic1 + a3 * v3;
    ic1 = 2 * v1 - ic1, ic2 = 2 * v2 - ic2;
    return mode == 0 ? v2 : (mode == 1 ? v1 : x - k * v1 - v2);
  }
};

// Options written "key=value" (values may be "a,b").
std::map<std::string, std::string> ParseOptions(const std::vector<std::string>& words, size_t first,
                                                const std::string& where) {
  std::map<std::string, std::string> out;
  for (size_t i = first; i < words.size(); ++i) {
    size_t eq = words[i].find('=');
    if (eq == std::string::npos || eq == 0)
      throw BakeError(where + ": \"" + words[i] + "\" is not key=value");
    // The split is at the first "=", so a value may hold further ones. A key given twice keeps its
    // last value.
    out[words[i].substr(0, eq)] = words[i].substr(eq + 1);
  }
  return out;
}

// Reads one number and removes its key from the map. The removal matters: whatever is left when
// NoLeftovers runs is reported as unknown, so every supported option must be read before that
// call.
float Opt(std::map<std::string, std::string>& o, const std::string& key, float fallback,
          const std::string& where) {
  auto it = o.find(key);
  if (it == o.end()) return fallback;
  float v = float(ParseNumberField(it->second, where + " " + key));
  o.erase(it);
  return v;
}

// Like Opt for a pair. When the key is absent both targets keep what they held, so the struct
// defaults stand, such as a track's vibrato rate of 5.
void Opt2(std::map<std::string, std::string>& o, const std::string& key, float* a, float* b,
          const std::string& where) {
  auto it = o.find(key);
  if (it == o.end()) return;
  size_t c = it->second.find(',');
  if (c == std::string::npos) throw BakeError(where + ": " + key + " takes two numbers a,b");
  *a = float(ParseNumberField(it->second.substr(0, c), where + " " + key));
  *b = float(ParseNumberField(it->second.substr(c + 1), where + " " + key));
  o.erase(it);
}

void NoLeftovers(const std::map<std::string, std::string>& o, const std::string& where) {
  if (!o.empty()) throw BakeError(where + ": unknown option \"" + o.begin()->first + "\"");
}

// Equal-power pan gains, worked out once per voice rather than once per sample.
struct Pan {
  float l, r;
  // Maps pan -1..1 onto an angle of 0 to 90 degrees. The centre gives 45 degrees, so both gains
  // are 0.707 and the squares of the two always sum to 1.
  explicit Pan(float pan) {
    float a = (std::clamp(pan, -1.0f, 1.0f) + 1) * float(M_PI) / 4;
    l = std::cos(a), r = std::sin(a);
  }
};

// Samples past the end of the buffer are dropped, so renderers can let a note ring without
// checking the length. The factor of root two brings a centred voice back to gain 1 on each side;
// a hard-panned one gets 1.41 on its own side.
void PanInto(Stereo& s, size_t i, float v, const Pan& pan) {
  if (i >= s.size()) return;
  s.l[i] += v * pan.l * 1.41421356f;
  s.r[i] += v * pan.r * 1.41421356f;
}

// The suffix picks the format. The channel count reaches only the WAV encoder and the MP3 settings
// only the MP3 encoder.
Bytes Encode(const std::string& output, const Stereo& s, int channels, const Mp3Settings& mp3) {
  if (output.ends_with(".mp3")) return EncodeMp3(s, mp3);
  if (output.ends_with(".wav") || output.ends_with(".WAV")) return EncodeWav(s, channels);
  throw BakeError("the output \"" + output + "\" is neither .wav nor .mp3");
}

// ---- sound effects -------------------------------------------------------------------

void GenerateSoundEffect(const Recipe& r, BakeContext& ctx) {
  const std::string output = r.Get("output");
  int channels = r.GetIntOr("channels", 1);
  if (channels != 1 && channels != 2) throw BakeError("channels is 1 or 2");
  float reverb = float(r.GetNumberOr("reverb", 0)), peak = float(r.GetNumberOr("peak", 0.7));
  float echoDelay = 0, echoFeedback = 0, echoWet = 0;
  if (r.Has("echo")) {
    auto f = SplitFields(r.Get("echo"));
    if (f.size() != 3) throw BakeError("echo is \"delay feedback wet\"");
    echoDelay = float(ParseNumberField(f[0], "echo delay")),
    echoFeedback = float(ParseNumberField(f[1], "echo feedback"));
    echoWet = float(ParseNumberField(f[2], "echo wet"));
  }
  if (r.rows.empty()) throw BakeError("a sound effect needs at least one layer row");
  float end = 0;
  // One parsed row, with times in seconds and pitches in hertz. A zero lowpass, highpass, vibDepth
  // or fmRatio switches that stage off in the render loop.
  struct Layer {
    float at, length, from, to, volume, attack, release;
    int wave;
    float lowpass = 0, highpass = 0, vibDepth = 0, vibRate = 0, pan = 0, fmRatio = 0, fmIndex = 0;
    bool exp = true;
  };
  std::vector<Layer> layers;
  for (const auto& row : r.rows) {
    const std::string where = "layer at line " + std::to_string(row.line);
    if (row.fields.size() < 8)
      throw BakeError(where + ": expected at length wave from to volume attack release [options]");
    Layer l;
    l.at = float(ParseNumberField(row.fields[0], where + " at"));
    l.length = float(ParseNumberField(row.fields[1], where + " length"));
    l.wave = ParseWave(row.fields[2]);
    if (l.wave < 0)
      throw BakeError(where + ": wave \"" + row.fields[2] +
                      "\" is sine, triangle, saw, square, pulse25, pulse12 or noise");
    l.from = float(ParseNumberField(row.fields[3], where + " from"));
    l.to = float(ParseNumberField(row.fields[4], where + " to"));
    l.volume = float(ParseNumberField(row.fields[5], where + " volume"));
    l.attack = float(ParseNumberField(row.fields[6], where + " attack"));
    l.release = float(ParseNumberField(row.fields[7], where + " release"));
    // The render loop relies on these limits: from and to feed a ratio and a power, and length,
    // attack and release are divisors. Attack and release may not overlap, with a hair of slack
    // for float rounding when they exactly fill the length.
    if (l.at < 0 || l.length <= 0 || l.length > 20 || l.from <= 0 || l.to <= 0 || l.attack < 0.001f ||
        l.release < 0.002f || l.attack + l.release > l.length + 1e-6f)
      throw BakeError(
          where +
          ": times and frequencies out of range (attack >= 0.001, release >= 0.002, both within the length)");
    auto o = ParseOptions(row.fields, 8, where);
    l.lowpass = Opt(o, "lowpass", 0, where);
    l.highpass = Opt(o, "highpass", 0, where);
    l.pan = Opt(o, "pan", 0, where);
    Opt2(o, "vibrato", &l.vibDepth, &l.vibRate, where);
    Opt2(o, "fm", &l.fmRatio, &l.fmIndex, where);
    // The curve is a word, not a number, so Opt cannot read it. It is erased by hand to get past
    // NoLeftovers.
    if (o.count("curve")) {
      if (o["curve"] != "exp" && o["curve"] != "lin") throw BakeError(where + ": curve is exp or lin");
      l.exp = o["curve"] == "exp";
      o.erase("curve");
    }
    NoLeftovers(o, where);
    layers.push_back(l);
    end = std::max(end, l.at + l.length);
  }
  // Room for sound after the last layer: 0.35 s for reverb and six echo delays. With reverb on and
  // an echo delay of 0.2 s that is 0.35 + 1.2 = 1.55 s.
  float tail = (reverb > 0 ? 0.35f : 0) + (echoWet > 0 ? echoDelay * 6 : 0);
  Stereo s(size_t((end + tail) * kSampleRate) + 1);
  // Seeding from the output name makes the noise repeat exactly from one bake to the next. Setting
  // the lowest bit keeps the seed from being zero.
  uint32_t noise = uint32_t(HashString(output)) | 1;
  for (const Layer& l : layers) {
    size_t n = size_t(l.length * kSampleRate), start = size_t(l.at * kSampleRate);
    // Phases count cycles, not radians, and are kept in double because they grow over the whole
    // layer and a float would lose pitch accuracy.
    double phase = 0, mphase = 0;
    Svf lp, hp;
    const Pan pan(l.pan);
    for (size_t i = 0; i < n; ++i) {
      float t = float(i) / kSampleRate, u = t / l.length;
      // The exponential glide moves by equal musical intervals: from 880 to 220 Hz it passes 440
      // halfway, where the linear one would be at 550.
      float f = l.exp ? l.from * std::pow(l.to / l.from, u) : l.from + (l.to - l.from) * u;
      // Vibrato depth is in semitones: dividing by 12 turns it into octaves for the power of two,
      // so a depth of 12 swings a full octave each way.
      if (l.vibDepth > 0) f *= std::pow(2.0f, l.vibDepth / 12.0f * std::sin(2 * float(M_PI) * l.vibRate * t));
      double dphase = f / kSampleRate;
      float v;
      if (l.fmRatio > 0) {
        // FM replaces the chosen wave with a sine pushed by a second sine at fmRatio times the
        // pitch. The push decays with time, to about 5% after half a second, so the tone starts
        // bright and turns plain.
        mphase += dphase * l.fmRatio;
        float idx = l.fmIndex * std::exp(-t * 6);
        v = float(std::sin(2 * M_PI * phase + idx * std::sin(2 * M_PI * mphase)));
      } else {
        v = Oscillator(l.wave, phase, dphase, noise);
      }
      phase += dphase;
      // With both options set the filters run in series and leave the band between the two
      // cutoffs.
      if (l.lowpass > 0) v = lp.Run(v, l.lowpass, 0.8f, 0);
      if (l.highpass > 0) v = hp.Run(v, l.highpass, 0.8f, 2);
      // Linear attack, then a curved fall over the release; zero at both ends.
      float env = 1;
      if (t < l.attack) env = t / l.attack;
      float relStart = l.length - l.release;
      if (t > relStart) {
        // k falls from 1 to 0 across the release, and squaring it makes the drop steep at first
        // and gentle at the end: halfway through, the level is a quarter.
        float k = 1 - (t - relStart) / l.release;
        env *= k * k;
      }
      PanInto(s, start + i, v * env * l.volume, pan);
    }
  }
  // Echo comes before reverb so that the repeats are reverberated too, and the end fades come last
  // so that no later stage can lift the edges again.
  if (echoWet > 0) AddEcho(s, echoDelay, echoFeedback, echoWet);
  AddReverb(s, reverb, 0.5f);
  Master(s, peak);
  FadeEnds(s, 0.001f, 0.01f);
  ctx.Emit(output, Encode(output, s, channels, Mp3Settings{r.GetIntOr("kbps", 128)}));
}

// ---- music ---------------------------------------------------------------------------

enum InstrumentKind { INST_OSC, INST_PLUCK, INST_BELL, INST_PAD, INST_BASS, INST_DRUMS };

// A track's settings together with its private mix buffer. Times are in seconds, sustain is a
// level, gate is the part of a note's slot that sounds, and send is the share fed to the common
// reverb.
struct Track {
  std::string name;
  int kind = INST_OSC;
  int wave = WAVE_SQUARE;
  float volume = 0.3f, pan = 0, attack = 0.005f, decay = 0.15f, sustain = 0.7f, release = 0.1f;
  float lowpass = 0, vibDepth = 0, vibRate = 5, send = 0.3f, octave = 0, detune = 0, gate = 0.9f;
  Stereo buf;
};

struct NoteEvent {
  size_t start, length;    // samples: start and gate
  std::vector<int> notes;  // MIDI numbers, or drum codes
  float velocity = 1;
};

Track ParseTrack(const std::string& name, const std::string& value) {
  Track t;
  t.name = name;
  auto words = SplitFields(value);
  if (words.empty()) throw BakeError("track." + name + " names no instrument");
  // The instrument is settled first because it changes defaults, such as the pad's slow attack;
  // the options read afterwards then override them.
  const std::string& inst = words[0];
  if (inst == "pluck")
    t.kind = INST_PLUCK, t.release = 0.3f;
  else if (inst == "bell")
    t.kind = INST_BELL, t.release = 0.6f;
  else if (inst == "pad")
    t.kind = INST_PAD, t.attack = 0.25f, t.release = 0.6f, t.sustain = 1, t.lowpass = 2200;
  else if (inst == "bass")
    t.kind = INST_BASS, t.release = 0.06f, t.sustain = 0.8f;
  else if (inst == "drums")
    t.kind = INST_DRUMS, t.send = 0.12f;
  else if (ParseWave(inst) >= 0)
    t.kind = INST_OSC, t.wave = ParseWave(inst);
  else
    throw BakeError("track." + name + ": unknown instrument \"" + inst + "\"");
  const std::string where = "track." + name;
  auto o = ParseOptions(words, 1, where);
  t.volume = Opt(o, "volume", t.volume, where);
  t.pan = Opt(o, "pan", t.pan, where);
  // The lower bounds here and on release keep the divisions in Adsr from meeting zero, and leave a
  // short ramp even when 0 is asked for.
  t.attack = std::max(0.002f, Opt(o, "attack", t.attack, where));
  t.decay = Opt(o, "decay", t.decay, where);
  t.sustain = Opt(o, "sustain", t.sustain, where);
  t.release = std::max(0.005f, Opt(o, "release", t.release, where));
  t.lowpass = Opt(o, "lowpass", t.lowpass, where);
  t.send = Opt(o, "send", t.send, where);
  t.octave = Opt(o, "octave", 0, where);
  t.detune = Opt(o, "detune", 0, where);
  t.gate = std::clamp(Opt(o, "gate", t.gate, where), 0.1f, 1.0f);
  Opt2(o, "vibrato", &t.vibDepth, &t.vibRate, where);
  NoLeftovers(o, where);
  return t;
}

// Level at a time since the note began: a linear attack, a linear decay to sustain, then from the
// gate onward a squared fall over the release.
float Adsr(const Track& t, float time, float gate) {
  float e;
  if (time < t.attack)
    e = time / t.attack;
  else if (time < t.attack + t.decay)
    e = 1 - (1 - t.sustain) * (time - t.attack) / std::max(1e-4f, t.decay);
  else
    e = t.sustain;
  if (time > gate) {
    // The release starts from the level actually reached at the gate, so a short note does not
    // jump. A pad with a 0.25 s attack cut at 0.05 s releases from 0.2, not from 1.
    float level = gate < t.attack ? gate / t.attack
                                  : (gate < t.attack + t.decay
                                         ? 1 - (1 - t.sustain) * (gate - t.attack) / std::max(1e-4f, t.decay)
                                         : t.sustain);
    float k = 1 - (time - gate) / t.release;
    e = k > 0 ? level * k * k : 0;
  }
  return e;
}

// Renders one hit into the track's buffer. Its duration comes from the drum code alone, so a
// written step length only moves the next event and does not shorten the hit.
void RenderDrum(Track& t, size_t start, int code, float vel, uint32_t& noise) {
  float len = code == 'c' ? 1.6f : (code == 'o' ? 0.45f : 0.3f);
  size_t n = size_t(len * kSampleRate);
  Svf f1;
  double phase = 0;
  const Pan pan(t.pan + (code == 'h' || code == 'o' ? 0.25f : 0));
  for (size_t i = 0; i < n; ++i) {
    float tt = float(i) / kSampleRate, v = 0;
    float nz = Oscillator(WAVE_NOISE, 0, 0, noise);
    switch (code) {
      case 'k': {
        // The pitch drops from 155 Hz towards 45 Hz, passing about 70 Hz after 0.05 s. Summing the
        // phase step by step keeps the wave continuous while the frequency moves.
        float fr = 45 + 110 * std::exp(-tt * 30);
        phase += fr / kSampleRate;
        v = float(std::sin(2 * M_PI * phase)) * std::exp(-tt * 9) * 1.1f;
        if (tt < 0.003f) v += nz * 0.3f * (1 - tt / 0.003f);
        break;
      }
      case 's': {
        phase += 185.0 / kSampleRate;
        // Band-passed noise over a 185 Hz sine; the sine decays faster, so the hit ends on noise.
        v = f1.Run(nz, 3200, 0.7f, 1) * std::exp(-tt * 16) * 1.4f +
            float(std::sin(2 * M_PI * phase)) * std::exp(-tt * 28) * 0.5f;
        break;
      }
      case 'p': {
        float env = 0;
        // Three bursts 11 ms apart, the first two dying quickly and the last slowly, which the ear
        // takes as several hands landing almost together.
        for (int b = 0; b < 3; ++b) {
          float tb = tt - b * 0.011f;
          if (tb >= 0) env += std::exp(-tb * (b == 2 ? 22.0f : 90.0f));
        }
        v = f1.Run(nz, 1500, 1.2f, 1) * env * 1.2f;
        break;
      }
      case 'h':
        v = f1.Run(nz, 8000, 0.7f, 2) * std::exp(-tt * 70) * 0.45f;
        break;
      case 'o':
        v = f1.Run(nz, 7500, 0.7f, 2) * std::exp(-tt * 9) * 0.35f;
        break;
      case 'c':
        v = f1.Run(nz, 5000, 0.6f, 2) * std::exp(-tt * 2.6f) * 0.45f;
        break;
      case 't': {
        float fr = 90 + 70 * std::exp(-tt * 12);
        phase += fr / kSampleRate;
        v = float(std::sin(2 * M_PI * phase)) * std::exp(-tt * 8) * 0.8f;
        break;
      }
      default:
        break;
    }
    // A 1 ms fade-in keeps even the kick's edge from clicking.
    float fin = std::min(1.0f, tt / 0.001f);
    PanInto(t.buf, start + i, v * vel * fin * t.volume, pan);
  }
}

void RenderNote(Track& t, const NoteEvent& ev, uint32_t& noise) {
  // The sounding time in seconds: a 0.5 s slot with a gate of 0.9 sounds for 0.45 s and then
  // releases.
  float gate = float(ev.length) / kSampleRate * t.gate;
  const Pan pan(t.pan);
  for (int midi : ev.notes) {
    float f = NoteFrequency(midi + int(t.octave) * 12);
    // Plucks and bells ring 1.2 s longer. The same 1.2 stands in their fade-outs below, so the
    // level reaches zero as the loop ends; change them together.
    float total = gate + t.release + (t.kind == INST_PLUCK || t.kind == INST_BELL ? 1.2f : 0.0f);
    size_t n = size_t(total * kSampleRate);
    double p1 = 0, p2 = 0, p3 = 0, pm = 0;
    Svf filt;
    std::vector<float> ks;
    size_t ksPos = 0;
    if (t.kind == INST_PLUCK) {
      // A ring of noise one pitch period long, which is what gives the string its note. Two cells
      // is the least the averaging of neighbours can work on.
      size_t len = std::max<size_t>(2, size_t(kSampleRate / f));
      ks.resize(len);
      float prev = 0;
      for (auto& s : ks) {
        float x = Oscillator(WAVE_NOISE, 0, 0, noise);
        prev = prev * 0.5f + x * 0.5f;  // a softer, rounder pick
        s = prev;
      }
    }
    for (size_t i = 0; i < n; ++i) {
      float tt = float(i) / kSampleRate;
      float vib = t.vibDepth > 0 && tt > 0.15f
                      ? std::pow(2.0f, t.vibDepth / 12.0f * std::sin(2 * float(M_PI) * t.vibRate * tt))
                      : 1.0f;
      double d = f * vib / kSampleRate;
      float v = 0, env = 1;
      switch (t.kind) {
        case INST_OSC:
          v = Oscillator(t.wave, p1, d, noise);
          // Each unit of detune shifts the second oscillator by 0.06%, about one cent. At 10 the
          // ratio is 1.006, so a 440 Hz note beats at roughly 2.6 Hz.
          if (t.detune > 0) v = 0.6f * v + 0.6f * Oscillator(t.wave, p2, d * (1 + t.detune * 0.0006), noise);
          p1 += d, p2 += d * (1 + t.detune * 0.0006);
          env = Adsr(t, tt, gate);
          break;
        case INST_PAD: {
          // Three saws, one at pitch and the others about 7 cents above and below, drift against
          // each other and thicken the sound.
          double k = 1 + 0.0041;
          v = (Oscillator(WAVE_SAW, p1, d, noise) + Oscillator(WAVE_SAW, p2, d * k, noise) +
               Oscillator(WAVE_SAW, p3, d / k, noise)) *
              0.4f;
          p1 += d, p2 += d * k, p3 += d / k;
          env = Adsr(t, tt, gate);
          break;
        }
        case INST_BASS: {
          // The cutoff starts at 1900 Hz and sinks towards 300, giving a bright onset; a sine one
          // octave down, driven by p2, fills in below.
          float cut = 300 + 1600 * std::exp(-tt * 12);
          v = filt.Run(Oscillator(WAVE_SAW, p1, d, noise), cut, 1.3f, 0) * 0.9f +
              float(std::sin(2 * M_PI * p2)) * 0.55f;
          p1 += d, p2 += d * 0.5;
          env = Adsr(t, tt, gate);
          break;
        }
        case INST_BELL: {
          // A modulator at 3.5 times the pitch puts partials between the harmonics, hence the
          // metallic ring. The envelope is its own decay, so this voice does not use Adsr.
          pm += d * 3.5;
          float idx = 2.2f * std::exp(-tt * 5);
          v = float(std::sin(2 * M_PI * p1 + idx * std::sin(2 * M_PI * pm))) * 0.8f +
              float(std::sin(2 * M_PI * p2)) * 0.25f;
          p1 += d, p2 += d * 2;
          env = std::exp(-tt * 2.6f) * std::min(1.0f, tt / 0.002f);
          if (tt > gate) env *= std::max(0.0f, 1 - (tt - gate) / (t.release + 1.2f));
          break;
        }
        case INST_PLUCK: {
          float a = ks[ksPos], b = ks[(ksPos + 1) % ks.size()];
          v = a;
          // Each pass around the ring averages neighbours and loses 0.4%, so high partials die
          // first. High notes have shorter rings, go round more often and fade sooner.
          ks[ksPos] = (a + b) * 0.5f * 0.996f;
          ksPos = (ksPos + 1) % ks.size();
          env = std::min(1.0f, tt / 0.002f);
          if (tt > gate) env *= std::max(0.0f, 1 - (tt - gate) / (t.release + 1.2f));
          break;
        }
      }
      // The bass is left out because its own sweep already runs through filt, and one filter's
      // state cannot serve two signals.
      if (t.lowpass > 0 && t.kind != INST_BASS) v = filt.Run(v, t.lowpass, 0.7f, 0);
      PanInto(t.buf, ev.start + i, v * env * ev.velocity * t.volume, pan);
    }
  }
}

// One row's tokens: notes "C5", chords "C4+E4+G4", lengths ":N" steps, "-" to hold the last
// note a step longer, "." a rest, "|" a bar line (checked), a trailing "!" for an accent.
void ParseSequence(const Track& t, const RecipeRow& row, size_t firstField, int stepsPerBar, size_t& step,
                   std::vector<NoteEvent>& events, double samplesPerStep, double swing,
                   const std::string& where) {
  size_t barStart = step;
  // Points into events, so it is good only until the next push_back and is set afresh after each
  // one. It starts null in every row, so a row cannot open with "-".
  NoteEvent* last = nullptr;
  // Converts a step number to a sample, delaying odd steps by the swing: at 0.3, step 3 falls at
  // 3.3 steps. Working from the absolute step keeps rounding from piling up.
  auto at = [&](size_t s) {
    double off = (s % 2 == 1) ? swing * samplesPerStep : 0.0;
    return size_t(s * samplesPerStep + off);
  };
  for (size_t i = firstField; i < row.fields.size(); ++i) {
    std::string tok = row.fields[i];
    if (tok == "|") {
      if ((step - barStart) % stepsPerBar != 0)
        throw BakeError(where + ": a bar of " + std::to_string((step - barStart) % stepsPerBar) +
                        " steps before the bar line (" + std::to_string(stepsPerBar) + " in a bar)");
      barStart = step;
      continue;
    }
    if (tok == ".") {
      ++step, last = nullptr;
      continue;
    }
    if (tok == "-") {
      if (!last) throw BakeError(where + ": \"-\" holds no note");
      ++step;
      // Measured again from the note's start rather than adding a step, so swing on the new end
      // point is counted.
      last->length = at(step) - last->start;
      continue;
    }
    float vel = 0.85f;
    // The accent mark must be the very last character, after any length, as in "C4:2!". An
    // apostrophe there is the opposite, a soft note at 0.6 against the usual 0.85.
    if (tok.ends_with("!")) vel = 1.0f, tok.pop_back();
    if (tok.ends_with("'")) vel = 0.6f, tok.pop_back();
    int steps = 1;
    size_t colon = tok.find(':');
    if (colon != std::string::npos) {
      steps = ParseIntField(tok.substr(colon + 1), where + " length");
      if (steps < 1 || steps > 256)
        throw BakeError(where + ": a length of " + std::to_string(steps) + " steps");
      tok.erase(colon);
    }
    NoteEvent ev;
    ev.velocity = vel;
    size_t p = 0;
    // The "<=" lets an empty part through to the checks: "k+" yields "k" and then "", and the
    // empty drum name is refused rather than ignored.
    while (p <= tok.size()) {
      size_t plus = tok.find('+', p);
      if (plus == std::string::npos) plus = tok.size();
      std::string part = tok.substr(p, plus - p);
      if (t.kind == INST_DRUMS) {
        if (part.size() != 1 || std::string("kshocpt").find(part[0]) == std::string::npos)
          throw BakeError(where + ": \"" + part + "\" is not a drum (k s h o c p t)");
        ev.notes.push_back(part[0]);
      } else {
        int m = ParseNoteName(part);
        if (m < 12 || m > 120)
          throw BakeError(where + ": \"" + part + "\" is not a note like C4, F#5 or Bb3");
        ev.notes.push_back(m);
      }
      p = plus + 1;
    }
    ev.start = at(step);
    step += steps;
    ev.length = at(step) - ev.start;
    events.push_back(ev);
    last = &events.back();
  }
  // Rows must hold whole bars. The step count belongs to the caller, so a track's next row carries
  // on where this one stopped.
  if ((step - barStart) % stepsPerBar != 0)
    throw BakeError(where + ": the row ends inside a bar (" +
                    std::to_string((step - barStart) % stepsPerBar) + " of " + std::to_string(stepsPerBar) +
                    " steps)");
}

void GenerateMusic(const Recipe& r, BakeContext& ctx) {
  const std::string output = r.Get("output");
  double tempo = r.GetNumberOr("tempo", 120);
  int beatsPerBar = r.GetIntOr("beats_per_bar", 4), stepsPerBeat = r.GetIntOr("steps_per_beat", 4);
  int bars = r.GetInt("bars");
  bool loop = r.GetOr("loop", "yes") == "yes";
  float reverb = float(r.GetNumberOr("reverb", 0.25)), swing = float(r.GetNumberOr("swing", 0));
  Mp3Settings mp3{r.GetIntOr("kbps", 160), r.GetIntOr("mp3_quality", 2), loop};
  if (mp3.quality < 0 || mp3.quality > 9) throw BakeError("mp3_quality is 0 (best) to 9 (fastest)");
  // Checked before any timing is worked out, since tempo and stepsPerBeat are divisors and the bar
  // length is a modulus in ParseSequence.
  if (tempo < 40 || tempo > 240 || bars < 1 || bars > 256 || beatsPerBar < 1 || stepsPerBeat < 1)
    throw BakeError("tempo, bars or the bar shape is out of range");
  std::vector<Track> tracks;
  std::map<std::string, size_t> byName;
  for (const auto& s : r.settings) {
    if (!s.key.starts_with("track.")) continue;
    r.Has(s.key);  // marks it read
    byName[s.key.substr(6)] = tracks.size();
    tracks.push_back(ParseTrack(s.key.substr(6), s.value));
  }
  if (tracks.empty()) throw BakeError("music needs at least one track.NAME setting");
  const int stepsPerBar = beatsPerBar * stepsPerBeat;
  // At tempo 120 with four steps to the beat a step lasts 0.125 s. It stays fractional, and only
  // event positions are rounded.
  const double samplesPerStep = 60.0 / tempo / stepsPerBeat * kSampleRate;
  const size_t totalSteps = size_t(bars) * stepsPerBar;
  const size_t pieceSamples = size_t(totalSteps * samplesPerStep);
  std::vector<std::vector<NoteEvent>> events(tracks.size());
  // One counter per track, so rows of different tracks can be interleaved in the recipe.
  std::vector<size_t> steps(tracks.size(), 0);
  for (const auto& row : r.rows) {
    const std::string where = "row at line " + std::to_string(row.line);
    if (row.fields.empty()) continue;
    auto it = byName.find(row.fields[0]);
    if (it == byName.end()) throw BakeError(where + ": no track named \"" + row.fields[0] + "\"");
    ParseSequence(tracks[it->second], row, 1, stepsPerBar, steps[it->second], events[it->second],
                  samplesPerStep, swing, where);
  }
  // A track without rows is allowed and stays silent; any other must fill the tune exactly.
  for (size_t i = 0; i < tracks.size(); ++i)
    if (steps[i] != totalSteps && steps[i] != 0)
      throw BakeError("track " + tracks[i].name + " has " + std::to_string(steps[i] / stepsPerBar) +
                      " bars, the tune " + std::to_string(bars));
  // A looped tune is played twice and the second pass kept, so the notes and echoes that
  // ring over the loop point are heard again at its start.
  const int passes = loop ? 2 : 1;
  const size_t tail = size_t(2.5 * kSampleRate);
  const size_t total = pieceSamples * passes + tail;
  Stereo dry(total), wet(total);
  uint32_t noise = uint32_t(HashString(output)) | 1;
  for (size_t ti = 0; ti < tracks.size(); ++ti) {
    Track& t = tracks[ti];
    t.buf = Stereo(total);
    // Events are copied, so moving the start for the second pass leaves the stored list as it was.
    for (int pass = 0; pass < passes; ++pass)
      for (NoteEvent ev : events[ti]) {
        ev.start += pass * pieceSamples;
        if (t.kind == INST_DRUMS)
          for (int code : ev.notes) RenderDrum(t, ev.start, code, ev.velocity, noise);
        else
          RenderNote(t, ev, noise);
      }
    for (size_t i = 0; i < total; ++i) {
      dry.l[i] += t.buf.l[i], dry.r[i] += t.buf.r[i];
      wet.l[i] += t.buf.l[i] * t.send, wet.r[i] += t.buf.r[i] * t.send;
    }
    // Mixed in: let it go now, so a long tune holds one track at a time, not all of them.
    t.buf = Stereo();
  }
  // The sends of all tracks share one reverb, run once on their sum; the recipe's reverb value
  // then sets how much of it returns to the mix.
  AddReverb(wet, 1.0f, 0.75f);
  for (size_t i = 0; i < total; ++i) dry.l[i] += wet.l[i] * reverb, dry.r[i] += wet.r[i] * reverb;
  wet = Stereo();
  Stereo out;
  if (loop) {
    // For a 10 s tune this keeps seconds 10 to 20, which contain the first pass's tails.
    out = Stereo(pieceSamples);
    for (size_t i = 0; i < pieceSamples; ++i)
      out.l[i] = dry.l[pieceSamples + i], out.r[i] = dry.r[pieceSamples + i];
    dry = Stereo();
  } else {
    out = std::move(dry);
    // A tune played once ends where its last echo dies away.
    float loudest = 0;
    for (size_t i = 0; i < out.size(); ++i)
      loudest = std::max({loudest, std::fabs(out.l[i]), std::fabs(out.r[i])});
    const float quiet = loudest * 0.002f;  // about -54 dB
    // Walks back from the end to the last audible sample. In a silent tune quiet is 0, nothing is
    // below it, and the full length stays.
    size_t last = out.size();
    while (last > 0 && std::fabs(out.l[last - 1]) < quiet && std::fabs(out.r[last - 1]) < quiet) --last;
    out.Resize(std::min(out.size(), last + size_t(0.05 * kSampleRate)));
    // Only the unlooped tune is faded here; a fade on a loop would be heard as a dip at each
    // repeat.
    FadeEnds(out, 0.0f, 0.5f);
  }
  Master(out, float(r.GetNumberOr("peak", 0.8)));
  ctx.Emit(output, Encode(output, out, 2, mp3));
}

}  // namespace

void RegisterSoundGenerators(std::vector<GeneratorEntry>& table) {
  table.push_back({"sound_effect", GenerateSoundEffect});
  table.push_back({"music", GenerateMusic});
}
