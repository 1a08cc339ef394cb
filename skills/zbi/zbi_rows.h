// What the scripts of the group share besides the row builder of skills/cmn: the placement
// patterns several scripts use, and the sounds they play.
#pragma once

#include <cmath>

#include "skills/cmn/script_rows.h"

namespace zbi {

using Pt = CScriptPoint;

constexpr double kPiD = 3.14159265358979323846;
constexpr float kPi = static_cast<float>(kPiD);
constexpr float kTwoPi = static_cast<float>(2.0 * kPiD);

// ---- placement patterns ------------------------------------------------------------------

// The five-point star order: each spawn turns 4 pi/5 from the last.
inline float StarAngle(int k) {
  static const float kAngles[5] = {
      0.0f, static_cast<float>(4.0 * kPiD / 5.0), static_cast<float>(-2.0 * kPiD / 5.0),
      static_cast<float>(2.0 * kPiD / 5.0), static_cast<float>(-4.0 * kPiD / 5.0)};
  return kAngles[k];
}
// Spawn k of a ring of radius r in star order.
inline Pt Star(float r, int k) {
  return {r * std::cos(StarAngle(k)), r * std::sin(StarAngle(k))};
}

// The seven-point order: spawn i takes the point j of seven around the circle.
inline int SevenPoint(int i) {
  static const int kJ[7] = {1, 4, 2, 6, 3, 5, 0};
  return kJ[i];
}
// The angle of point j of n evenly spaced around the circle: j / n of a full turn.
inline float Around(int j, int n) {
  return static_cast<float>(j) / static_cast<float>(n) * kTwoPi;
}

// The point at angle a of an ellipse about (cx, cy) with radii rx, ry (a negative rx mirrors it).
inline Pt Oval(float cx, float cy, float rx, float ry, float a) {
  return {cx + rx * std::cos(a), cy + ry * std::sin(a)};
}

// ---- sounds ------------------------------------------------------------------------------

inline const wchar_t* const kVk4Hit004 = L".\\sound\\戦闘用\\match\\vk4_hit004.wav";
inline const wchar_t* const kVk4Hit005 = L".\\sound\\戦闘用\\match\\vk4_hit005.wav";
inline const wchar_t* const kBeep12 = L".\\sound\\戦闘用\\match\\beep12.wav";
inline const wchar_t* const kHit14b = L".\\sound\\戦闘用\\match\\hit14_b.wav";
inline const wchar_t* const kJump00 = L".\\sound\\戦闘用\\match\\jump00.wav";
inline const wchar_t* const kSmoke00 = L".\\sound\\戦闘用\\match\\smoke00.wav";
inline const wchar_t* const kWhip00 = L".\\sound\\戦闘用\\match\\whip00.wav";
inline const wchar_t* const kBoom = L".\\sound\\戦闘用\\etc\\boom.wav";
inline const wchar_t* const kBom06 = L".\\sound\\戦闘用\\etc\\bom06.wav";
inline const wchar_t* const kSwingH = L".\\sound\\戦闘用\\etc\\swing_h.wav";
inline const wchar_t* const kSynthSweep2 = L".\\sound\\戦闘用\\etc\\synth-sweep2（チャージ）.wav";
inline const wchar_t* const kAniFaMon02 = L".\\sound\\戦闘用\\etc\\ani_fa_mon02（獣の咆哮）.wav";
inline const wchar_t* const kJya05 = L".\\sound\\戦闘用\\etc\\jya05（火炎放射）.wav";
inline const wchar_t* const kHitF = L".\\sound\\戦闘用\\etc\\hit_f（斬撃：強）.wav";
inline const wchar_t* const kHitS = L".\\sound\\戦闘用\\etc\\hit_s（斬撃：弱）.wav";
inline const wchar_t* const kLaser02 = L".\\sound\\戦闘用\\etc\\laser02（ビーム弾：小）.wav";
inline const wchar_t* const kFls = L".\\sound\\戦闘用\\etc\\fls（ハイパー）.wav";
inline const wchar_t* const kPower35 = L".\\sound\\戦闘用\\etc\\power35（ビット呼び出し）.wav";
inline const wchar_t* const kSwish1 = L".\\sound\\戦闘用\\vastelo\\swish1（投げ軽）.mp3";
inline const wchar_t* const kLaunch01 = L".\\sound\\戦闘用\\vastelo\\launch01.mp3";
inline const wchar_t* const kShoot1 = L".\\sound\\戦闘用\\vastelo\\shoot1（射撃：弱）.mp3";
inline const wchar_t* const kWebBeem = L".\\sound\\戦闘用\\Keft\\web-beem（レーザー）.wav";
inline const wchar_t* const kWebKirarin = L".\\sound\\戦闘用\\Keft\\web-kirarinkeft2（キラキラ）.wav";
inline const wchar_t* const kA5_01002 = L".\\sound\\戦闘用\\pelnofu\\A5_01002（ショット）.wav";
inline const wchar_t* const kA5_02053 = L".\\sound\\戦闘用\\pelnofu\\A5_02053（隕石短）.wav";
inline const wchar_t* const kA5_03063 = L".\\sound\\戦闘用\\pelnofu\\A5_03063（きゅぴーん２）.wav";
inline const wchar_t* const kA5_03069 = L".\\sound\\戦闘用\\pelnofu\\A5_03069（氷魔法）.wav";
inline const wchar_t* const kA5_03070 = L".\\sound\\戦闘用\\pelnofu\\A5_03070（必殺）.WAV";
inline const wchar_t* const kA5_03072 = L".\\sound\\戦闘用\\pelnofu\\A5_03072（岩崩れ）.WAV";
inline const wchar_t* const kA5_03075 = L".\\sound\\戦闘用\\pelnofu\\A5_03075（切り裂く）.WAV";
inline const wchar_t* const kA5_03085 = L".\\sound\\戦闘用\\pelnofu\\A5_03085（電撃）.wav";
inline const wchar_t* const kA5_03092 = L".\\sound\\戦闘用\\pelnofu\\A5_03092（回復魔法）.wav";
inline const wchar_t* const kA5_03093 = L".\\sound\\戦闘用\\pelnofu\\A5_03093（コミカルキラキラ）.WAV";
inline const wchar_t* const kA5_03097 = L".\\sound\\戦闘用\\pelnofu\\A5_03097（星キラキラ）.WAV";
inline const wchar_t* const kA5_04102 = L".\\sound\\戦闘用\\pelnofu\\A5_04102（投げる）.wav";
inline const wchar_t* const kA5_04112 = L".\\sound\\戦闘用\\pelnofu\\A5_04112（ブーメラン）.wav";
inline const wchar_t* const kA5_04116 = L".\\sound\\戦闘用\\pelnofu\\A5_04116（刺さる）.wav";
inline const wchar_t* const kA5_05165 = L".\\sound\\戦闘用\\pelnofu\\A5_05165（ぴゅーん）.wav";
inline const wchar_t* const kA5_05169 = L".\\sound\\戦闘用\\pelnofu\\A5_05169（パチン）.wav";
inline const wchar_t* const kA5_12365 = L".\\sound\\戦闘用\\pelnofu\\A5_12365（悪魔）.wav";
inline const wchar_t* const kA5_13403 = L".\\sound\\戦闘用\\pelnofu\\A5_13403（血）.wav";

}  // namespace zbi
