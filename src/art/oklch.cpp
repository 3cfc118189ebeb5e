// Conversions between Oklch/Oklab and sRGB-encoded colour, and the yellow
// lift. All arithmetic is in f64; a colour is rounded to f32 only at the end.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "art/palette.h"

namespace quorbel::art {

namespace {

// Linear-light sRGB, before the transfer curve. Components may lie outside 0..1, which is how a
// colour outside the gamut is recognised.
struct Linear {
    double r = 0;
    double g = 0;
    double b = 0;
};

double reduce_hue(double h_degrees) {
    // fmod keeps the sign of its first argument, so -30 stays -30 and needs the full turn added to
    // become 330.
    double h = std::fmod(h_degrees, 360.0);
    if (h < 0.0) h += 360.0;
    return h;
}

// Oklab to linear sRGB with the matrices published with Oklab.
Linear oklab_to_linear(double L, double a, double b) {
    const double lp = L + 0.3963377774 * a + 0.2158037573 * b;
    const double mp = L - 0.1055613458 * a - 0.0638541728 * b;
    const double sp = L - 0.0894841775 * a - 1.2914855480 * b;
    // Cubing undoes the cube roots that rgb_to_oklab takes, so the two functions have to keep
    // matching matrices.
    const double l = lp * lp * lp;
    const double m = mp * mp * mp;
    const double s = sp * sp * sp;
    return {4.0767416621 * l - 3.3077115913 * m + 0.2309699292 * s,
            -1.2684380046 * l + 2.6097574011 * m - 0.3413193965 * s,
            -0.0041960863 * l - 0.7034186147 * m + 1.7076147010 * s};
}

// A small tolerance keeps colours on the gamut's surface from being pulled in.
bool in_gamut(const Linear& c) {
    const auto inside = [](double v) { return v >= -0.0001 && v <= 1.0001; };
    return inside(c.r) && inside(c.g) && inside(c.b);
}

float encode_srgb(double linear) {
    // Takes off the overshoot that in_gamut tolerates, and also catches a lightness so far out of
    // range that even zero chroma does not fit.
    const double c = std::clamp(linear, 0.0, 1.0);
    const double e = c <= 0.0031308 ? 12.92 * c : 1.055 * std::pow(c, 1.0 / 2.4) - 0.055;
    return static_cast<float>(e);
}

// The inverse of encode_srgb, with the threshold on the encoded side: 0.04045 / 12.92 is about
// 0.0031308. Nothing is clamped here.
double decode_srgb(float encoded) {
    const double c = encoded;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

}  // namespace

Rgb oklch_to_rgb(double L, double C, double h_degrees) {
    const double radians = reduce_hue(h_degrees) * std::numbers::pi / 180.0;
    const double ca = std::cos(radians);
    const double sa = std::sin(radians);
    const auto at_chroma = [&](double chroma) { return oklab_to_linear(L, chroma * ca, chroma * sa); };

    Linear colour = at_chroma(C);
    if (!in_gamut(colour)) {
        // Keep lightness and hue; find the largest chroma that fits.
        double lo = 0.0;
        double hi = C;
        // Each step halves the interval, so 24 steps leave C / 2^24: for C = 0.4 an error of about
        // 0.00000002.
        for (int step = 0; step < 24; ++step) {
            const double mid = (lo + hi) / 2.0;
            if (in_gamut(at_chroma(mid))) {
                lo = mid;
            } else {
                hi = mid;
            }
        }
        // lo is the largest chroma that passed the test, while hi may have failed it. If none
        // passed, lo is still 0 and the colour is a grey.
        colour = at_chroma(lo);
    }
    return {encode_srgb(colour.r), encode_srgb(colour.g), encode_srgb(colour.b)};
}

Oklab rgb_to_oklab(Rgb colour) {
    const double r = decode_srgb(colour.r);
    const double g = decode_srgb(colour.g);
    const double b = decode_srgb(colour.b);
    const double l = std::cbrt(0.4122214708 * r + 0.5363325363 * g + 0.0514459929 * b);
    const double m = std::cbrt(0.2119034982 * r + 0.6806995451 * g + 0.1073969566 * b);
    const double s = std::cbrt(0.0883024619 * r + 0.2817188376 * g + 0.6299787005 * b);
    return {0.2104542553 * l + 0.7936177850 * m - 0.0040720468 * s,
            1.9779984951 * l - 2.4285922050 * m + 0.4505937099 * s,
            0.0259040371 * l + 0.7827717662 * m - 0.8086757660 * s};
}

double lift_lightness(double L, double C, double h_degrees) {
    // Near-greys are left alone, as their hue says little about how they look.
    if (C <= 0.05) return L;
    // No wrap-around distance is needed, because the lifted hues from 60 to 136 do not cross 0.
    const double distance = std::abs(reduce_hue(h_degrees) - 98.0);
    return L + (1.0 - std::min(1.0, distance / 38.0)) * std::max(0.0, 0.87 - L);
}

}  // namespace quorbel::art
