// What the scripts of the group share besides the row builder of skills/cmn: the placement
// patterns several scripts use.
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

}  // namespace zbi
