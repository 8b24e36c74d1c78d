// Helpers shared by the resource generators: a seeded random source and value noise that give
// the same numbers on every machine (the standard library's distributions do not), colour
// arithmetic, and the writers of the three output kinds.
#pragma once

#include <QColor>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QRadialGradient>
#include <QString>

#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

namespace Art {

// SplitMix64: a small, well-mixed generator fully defined by its seed.
class Random {
public:
    explicit Random(std::uint64_t seed) : mState(seed) {}
    std::uint64_t Next()
    {
        std::uint64_t z = (mState += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Uniform in [0, 1).
    double Unit() { return double(Next() >> 11) * (1.0 / 9007199254740992.0); }
    double Range(double lo, double hi) { return lo + (hi - lo) * Unit(); }
    int Int(int lo, int hi) { return lo + int(Next() % std::uint64_t(hi - lo + 1)); }
    // Roughly normal (sum of four uniforms), mean 0, deviation 1.
    double Gauss() { return (Unit() + Unit() + Unit() + Unit() - 2.0) * 1.7320508; }

private:
    std::uint64_t mState;
};

// Smooth value noise in about [-1, 1], and its fractal sum over `octaves` (each octave twice the
// frequency and `gain` times the amplitude of the one before).
double Noise(double x, double y, std::uint32_t seed);
double Fbm(double x, double y, std::uint32_t seed, int octaves, double gain = 0.5);

inline double Clamp01(double v)
{
    return v < 0 ? 0 : (v > 1 ? 1 : v);
}
inline double Smooth(double e0, double e1, double x)
{
    const double t = Clamp01((x - e0) / (e1 - e0));
    return t * t * (3 - 2 * t);
}
inline double Mix(double a, double b, double t)
{
    return a + (b - a) * t;
}
QColor MixColor(const QColor& a, const QColor& b, double t);
// Colour stops (position, colour), positions ascending.
using Stops = std::vector<std::pair<double, QColor>>;
// The colour at `t` along the stops.
QColor Ramp(const Stops& stops, double t);
// Gradients with their stops set.
QRadialGradient RadialFill(QPointF centre, double radius, const Stops& stops);
QLinearGradient LinearFill(QPointF from, QPointF to, const Stops& stops);
// A pen with round caps and joins, for strokes that end in the open (hairs, stems, glyphs).
QPen RoundPen(const QColor& colour, double width);

// An opaque ARGB32 picture; Pixel(x, y) is its word.
inline QRgb& Pixel(QImage& image, int x, int y)
{
    return reinterpret_cast<QRgb*>(image.scanLine(y))[x];
}

// Adds a fine, deterministic film grain of the given strength (levels of 255) and darkens the
// corners by `vignette` (0 none, 0.3 a third at the far corner).
void FinishPhoto(QImage& image, std::uint32_t seed, double grain, double vignette);
// A Gaussian-like blur (three box passes) of radius r pixels, alpha included.
void Blur(QImage& image, int radius);

// Text as a path, so that pictures and PDFs do not depend on fonts at run time. The baseline
// starts at `origin`.
QPainterPath TextPath(const QString& text, const QString& family, double pixelSize, bool bold,
                      QPointF origin = {});
// The same centred on `centre` by its bounding box.
QPainterPath CentredTextPath(const QString& text, const QString& family, double pixelSize,
                             bool bold, QPointF centre);

// Writers. Each answers false (after printing why) when the file cannot be written.
bool SavePicture(const QImage& image, const QString& path, int jpegQuality = -1);
// A one-page PDF of `width` × `height` points drawn by `draw` in point units, y downward.
bool SavePdf(const QString& path, double width, double height,
             const std::function<void(QPainter&)>& draw);
// 16-bit PCM mono WAV; samples in [-1, 1] are scaled by 32767 (the caller keeps them there).
bool SaveWav(const QString& path, const std::vector<double>& samples, int sampleRate);

} // namespace Art
