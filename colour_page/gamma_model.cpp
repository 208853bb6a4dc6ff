/*
 * Maps slider positions to values and back by linear interpolation over kSliders. A gamma value v
 * is shown as gamma 2^(v/100), and its reciprocal is the exponent the ramp uses. Ramps of 256
 * entries per channel are built from those exponents, scaled by a white-point row. FormatValue and
 * FormatLabel build the label texts; FormatLabel only accepts a template whose one conversion is
 * %s. The functions keep no state, and slider indices must be valid for kSliders.
 */
#include "gamma_model.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "m_color_ids.h"

namespace colour {

// Gamma sliders map position 0 to value 200 and position 160 to value -200, so the middle
// position, 80, is value 0 and gamma 1.00. The white slider maps positions 0..20 onto values
// 0..20.
const SliderInfo kSliders[kSliderCount] = {
    {IDC_RED, IDC_RED_VALUE, 20, 40, 0, 160, 200, -200, 0},
    {IDC_GREEN, IDC_GREEN_VALUE, 20, 40, 0, 160, 200, -200, 0},
    {IDC_BLUE, IDC_BLUE_VALUE, 20, 40, 0, 160, 200, -200, 0},
    {IDC_WHITE, IDC_WHITE_VALUE, 5, 2, 0, 20, 0, 20, kNeutralWhitePoint},
};

namespace {

const WhitePoint kWhitePoints[kWhitePointCount] = {
    {1.0, 0.77244, 0.49983}, {1.0, 0.80265, 0.55351}, {1.0, 0.83084, 0.60692}, {1.0, 0.85716, 0.65975},
    {1.0, 0.88176, 0.71179}, {1.0, 0.90475, 0.76284}, {1.0, 0.92628, 0.81278}, {1.0, 0.94645, 0.86148},
    {1.0, 0.96538, 0.90889}, {1.0, 0.98322, 0.95514}, {1.0, 1.0, 1.0},         {0.95833, 0.97347, 1.0},
    {0.92116, 0.94943, 1.0}, {0.88781, 0.92756, 1.0}, {0.85777, 0.90758, 1.0}, {0.83058, 0.88928, 1.0},
    {0.80587, 0.87245, 1.0}, {0.78333, 0.85693, 1.0}, {0.7627, 0.84258, 1.0},  {0.74376, 0.82928, 1.0},
    {0.72631, 0.81692, 1.0},
};

// i / 255 as the ramp computes it.
constexpr double kStep = 0.00392156862745098;

// Step 3 truncated and step 4 clamped. The general form can go below zero
// (an offset above the curve) or lose its number (0 / 0): both give 0, as an
// undefined float-to-int conversion must not happen.
int LevelOf(double z) {
  if (!(z >= 0.0)) return 0;
  if (z > 255.0) return 255;
  return static_cast<int>(z);
}

// Skips flags, width and precision of a conversion; returns its letter.
const char* ConversionLetter(const char* p) {
  while (*p == '-' || *p == '#' || *p == '0') ++p;
  while (*p >= '0' && *p <= '9') ++p;
  if (*p == '.') {
    ++p;
    while (*p >= '0' && *p <= '9') ++p;
  }
  return p;
}

// True when the template has at most one conversion and it is %s; "%%" does not count. "%5s"
// passes, while "%d" and "%s %s" fail. A trailing lone % fails, because its letter is the
// terminating NUL.
bool TakesOneStringAtMost(const char* text) {
  int conversions = 0;
  for (const char* p = text; *p; ++p) {
    if (*p != '%') continue;
    if (p[1] == '%') {
      ++p;
      continue;
    }
    // Jumps to the conversion letter; the loop's ++p then carries on after it.
    p = ConversionLetter(p + 1);
    if (*p != 's' || ++conversions > 1) return false;
  }
  return true;
}

}  // namespace

// Example on a gamma slider: position 40 gives 200 + MulDiv(40, -400, 160) = 100, which shows as
// gamma 2.00. MulDiv rounds the quotient rather than truncating it.
int PositionToValue(int slider, int position) {
  const SliderInfo& s = kSliders[slider];
  return s.valueAtMin + MulDiv(position - s.positionMin, s.valueAtMax - s.valueAtMin, s.positionMax - s.positionMin);
}

int ValueToPosition(int slider, int value) {
  const SliderInfo& s = kSliders[slider];
  return s.positionMin + MulDiv(value - s.valueAtMin, s.positionMax - s.positionMin, s.valueAtMax - s.valueAtMin);
}

int ClampPosition(int slider, int position) {
  return std::clamp(position, kSliders[slider].positionMin, kSliders[slider].positionMax);
}

// Gamma sliders have their larger value at the minimum position, so the two bounds are ordered
// before clamping.
int ClampValue(int slider, int value) {
  const SliderInfo& s = kSliders[slider];
  return std::clamp(value, std::min(s.valueAtMin, s.valueAtMax), std::max(s.valueAtMin, s.valueAtMax));
}

double GammaExponent(int value) { return 1.0 / DisplayedGamma(value); }

double DisplayedGamma(int value) { return std::pow(2.0, value / 100.0); }

// An index outside the table falls back to its first or last row.
const WhitePoint& WhitePointRow(int index) { return kWhitePoints[std::clamp(index, 0, kWhitePointCount - 1)]; }

bool operator==(const GammaRamp& a, const GammaRamp& b) { return std::memcmp(&a, &b, sizeof(GammaRamp)) == 0; }

void ComputeChannel(const ChannelCurve& curve, WORD entries[256]) {
  for (int i = 0; i < 256; ++i) {
    double x = i * kStep;
    double y = std::pow(x, curve.numerator / curve.denominator);
    // With offset 0 and denominator 1, as ComputeRamp passes them, this is x^exponent × scale ×
    // 255, plus 0.5 for rounding. Example: i = 128, exponent 0.25 and scale 1 give 214.6 + 0.5, so
    // the level is 215.
    double z = (y - curve.offset) / (1.0 - curve.offset) * curve.scale * 255 + 0.5;
    // The level goes into the high byte, so entries run from 0 to 0xFF00.
    entries[i] = static_cast<WORD>((LevelOf(z) % 256) << 8);
  }
}

void ComputeRamp(const double exponents[kGammaSliderCount], const WhitePoint& whitePoint, GammaRamp& ramp) {
  ComputeChannel({exponents[kRed], 1.0, 0.0, whitePoint.red}, ramp.red);
  ComputeChannel({exponents[kGreen], 1.0, 0.0, whitePoint.green}, ramp.green);
  ComputeChannel({exponents[kBlue], 1.0, 0.0, whitePoint.blue}, ramp.blue);
}

std::string FormatValue(int slider, int value) {
  char text[32];
  if (IsGammaSlider(slider))
    std::snprintf(text, sizeof(text), "%.2f", DisplayedGamma(value));
  else
    std::snprintf(text, sizeof(text), "%d", value);
  return text;
}

std::string FormatLabel(const char* labelTemplate, const std::string& valueText) {
  char kept[kLabelTemplateBytes] = "%s";
  // A null template, or one with any other conversion or a second %s, keeps the plain "%s".
  if (labelTemplate && TakesOneStringAtMost(labelTemplate)) lstrcpynA(kept, labelTemplate, sizeof(kept));
  // Cutting the template at 31 characters can leave a lone '%' at its end.
  if (!TakesOneStringAtMost(kept)) lstrcpyA(kept, "%s");
  char label[1024];  // wsprintfA's own limit
  wsprintfA(label, kept, valueText.c_str());
  return label;
}

}  // namespace colour
