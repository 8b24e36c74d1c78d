/*
 * Computes the noise, colours, text outlines and pixel effects that the generators draw with, and
 * writes the results as PNG, JPEG, PDF or WAV. Noise hashes grid points instead of keeping state,
 * and FinishPhoto seeds its own Random, so equal arguments give equal numbers. FinishPhoto and
 * Blur change the caller's image in place through Pixel, which treats a scan line as 32-bit words:
 * Blur converts the image first, while FinishPhoto needs it in such a format already. The writers
 * answer false on failure, so callers can chain them with &&.
 */
#include "ArtSupport.h"

#include <QFile>
#include <QFont>
#include <QImageWriter>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>

#include <algorithm>
#include <cstdio>

namespace Art {

namespace {

// A fixed pseudo-random value from -1 to a hair above 1 for one grid point. Negative coordinates
// wrap to unsigned, where the multiplications are well defined.
double Lattice(int x, int y, std::uint32_t seed)
{
    std::uint32_t h =
        std::uint32_t(x) * 0x8DA6B343u ^ std::uint32_t(y) * 0xD8163841u ^ seed * 0xCB1AB31Fu;
    h ^= h >> 13;
    h *= 0x5BD1E995u;
    h ^= h >> 15;
    return double(h & 0xFFFFFF) / double(0x7FFFFF) - 1.0;
}

// Runs from 0 to 1 with zero slope and curvature at both ends, so that neighbouring noise cells
// join without a visible crease; 0.5 stays 0.5.
double Fade(double t)
{
    return t * t * t * (t * (t * 6 - 15) + 10);
}

} // namespace

double Noise(double x, double y, std::uint32_t seed)
{
    // floor, not a plain cast, puts negative positions in the right cell: x = -0.25 gives cell -1
    // and a fraction of 0.75, where a cast would give cell 0 and -0.25.
    const double fx = std::floor(x), fy = std::floor(y);
    const int ix = int(fx), iy = int(fy);
    const double tx = Fade(x - fx), ty = Fade(y - fy);
    const double a = Lattice(ix, iy, seed), b = Lattice(ix + 1, iy, seed);
    const double c = Lattice(ix, iy + 1, seed), d = Lattice(ix + 1, iy + 1, seed);
    return Mix(Mix(a, b, tx), Mix(c, d, tx), ty);
}

double Fbm(double x, double y, std::uint32_t seed, int octaves, double gain)
{
    double sum = 0, amplitude = 1, norm = 0;
    for (int i = 0; i < octaves; ++i) {
        // Each octave takes another seed, so that its grid values are unrelated to those of the
        // octave before.
        sum += amplitude * Noise(x, y, seed + std::uint32_t(i) * 101u);
        norm += amplitude;
        amplitude *= gain;
        // The offsets and the uneven factor keep the octaves' grid points from lining up, at the
        // origin above all.
        x = x * 2.03 + 17.1;
        y = y * 2.03 - 9.7;
    }
    // Dividing by the summed amplitudes keeps the range of a single Noise: three octaves at gain
    // 0.5 divide by 1.75. At least one octave is needed, or this is 0 / 0.
    return sum / norm;
}

QColor MixColor(const QColor& a, const QColor& b, double t)
{
    t = Clamp01(t);
    return QColor::fromRgbF(
        float(Mix(a.redF(), b.redF(), t)), float(Mix(a.greenF(), b.greenF(), t)),
        float(Mix(a.blueF(), b.blueF(), t)), float(Mix(a.alphaF(), b.alphaF(), t)));
}

// Needs at least one stop. With stops at 0, 0.6 and 1, t = 0.8 falls in the second span and mixes
// its two colours half and half; beyond either end the end colour holds.
QColor Ramp(const Stops& stops, double t)
{
    if (t <= stops.front().first)
        return stops.front().second;
    for (std::size_t i = 1; i < stops.size(); ++i) {
        if (t <= stops[i].first) {
            const double span = stops[i].first - stops[i - 1].first;
            return MixColor(stops[i - 1].second, stops[i].second,
                            span > 0 ? (t - stops[i - 1].first) / span : 1.0);
        }
    }
    return stops.back().second;
}

QRadialGradient RadialFill(QPointF centre, double radius, const Stops& stops)
{
    QRadialGradient gradient(centre, radius);
    for (const auto& [at, colour] : stops)
        gradient.setColorAt(at, colour);
    return gradient;
}

QLinearGradient LinearFill(QPointF from, QPointF to, const Stops& stops)
{
    QLinearGradient gradient(from, to);
    for (const auto& [at, colour] : stops)
        gradient.setColorAt(at, colour);
    return gradient;
}

QPen RoundPen(const QColor& colour, double width)
{
    QPen pen(colour, width);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

void FinishPhoto(QImage& image, std::uint32_t seed, double grain, double vignette)
{
    Random random(seed);
    const double cx = image.width() / 2.0, cy = image.height() / 2.0;
    const double far = std::hypot(cx, cy);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            QRgb& p = Pixel(image, x, y);
            // 0 at the centre and 1 at the top left corner. Up to 0.45 nothing is darkened; with a
            // vignette of 0.3 that corner keeps 0.7 of its level, so 200 becomes 140 before grain.
            const double d = std::hypot(x - cx, y - cy) / far;
            const double shade = 1.0 - vignette * Smooth(0.45, 1.0, d);
            // One draw per pixel, shared by its three channels, makes the grain grey rather than
            // coloured. The draws follow row order, so another loop order would change the
            // picture.
            const double g = grain * random.Gauss();
            auto channel = [&](int v) {
                return std::clamp(int(std::lround(v * shade + g)), 0, 255);
            };
            p = qRgb(channel(qRed(p)), channel(qGreen(p)), channel(qBlue(p)));
        }
    }
}

void Blur(QImage& image, int radius)
{
    if (radius < 1)
        return;
    // Averaging premultiplied values keeps the colour of transparent pixels from bleeding into the
    // edges. The caller's image stays in this format afterwards.
    image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int w = image.width(), h = image.height();
    // A copy of the row or column being blurred: the pass overwrites the pixels while its window
    // still needs the old values.
    std::vector<int> line(std::size_t(std::max(w, h)) * 4);
    auto pass = [&](bool horizontal) {
        const int count = horizontal ? h : w, length = horizontal ? w : h;
        for (int i = 0; i < count; ++i) {
            auto at = [&](int j) -> QRgb& {
                return horizontal ? Pixel(image, j, i) : Pixel(image, i, j);
            };
            for (int j = 0; j < length; ++j) {
                const QRgb p = at(j);
                line[std::size_t(j) * 4 + 0] = qAlpha(p);
                line[std::size_t(j) * 4 + 1] = qRed(p);
                line[std::size_t(j) * 4 + 2] = qGreen(p);
                line[std::size_t(j) * 4 + 3] = qBlue(p);
            }
            // A running sum over the window, edges clamped.
            const int n = 2 * radius + 1;
            int sum[4] = {0, 0, 0, 0};
            auto add = [&](int j, int sign) {
                const std::size_t s = std::size_t(std::clamp(j, 0, length - 1)) * 4;
                for (int c = 0; c < 4; ++c)
                    sum[c] += sign * line[s + std::size_t(c)];
            };
            // The window round pixel 0, with positions before the start repeating the edge: at
            // radius 2 it holds pixel 0 three times, then pixels 1 and 2.
            for (int k = -radius; k <= radius; ++k)
                add(k, 1);
            for (int j = 0; j < length; ++j) {
                // Dividing all four sums by the same n keeps each colour at or below its alpha, as
                // the premultiplied format requires.
                at(j) = qRgba(sum[1] / n, sum[2] / n, sum[3] / n, sum[0] / n);
                // Slides the window one pixel on, so the cost per pixel does not grow with the
                // radius. At radius 2, going from j = 0 to 1 drops position -2 and adds position
                // 3.
                add(j - radius, -1);
                add(j + radius + 1, 1);
            }
        }
    };
    for (int i = 0; i < 3; ++i) {
        pass(true);
        pass(false);
    }
}

QPainterPath TextPath(const QString& text, const QString& family, double pixelSize, bool bold,
                      QPointF origin)
{
    QFont font(family);
    // QFont takes whole pixel sizes above zero, so the size is rounded and a tiny one becomes 1.
    font.setPixelSize(std::max(1, int(std::lround(pixelSize))));
    font.setBold(bold);
    font.setStyleStrategy(QFont::PreferOutline);
    QPainterPath path;
    path.addText(origin, font, text);
    return path;
}

QPainterPath CentredTextPath(const QString& text, const QString& family, double pixelSize,
                             bool bold, QPointF centre)
{
    QPainterPath path = TextPath(text, family, pixelSize, bold);
    // The box of the drawn outline, not the baseline or advance width, so a digit sits visually in
    // the middle of its button.
    const QRectF box = path.boundingRect();
    return path.translated(centre - box.center());
}

bool SavePicture(const QImage& image, const QString& path, int jpegQuality)
{
    QImageWriter writer(path);
    // The default of -1 chooses PNG; 0 and above choose JPEG with that quality.
    if (jpegQuality >= 0) {
        writer.setFormat("jpeg");
        writer.setQuality(jpegQuality);
        writer.setOptimizedWrite(true);
    } else {
        writer.setFormat("png");
        writer.setQuality(0); // for PNG: the smallest file (quality is the inverse of zlib effort)
    }
    if (!writer.write(image)) {
        std::fprintf(stderr, "cannot write %s: %s\n", qPrintable(path),
                     qPrintable(writer.errorString()));
        return false;
    }
    return true;
}

bool SavePdf(const QString& path, double width, double height,
             const std::function<void(QPainter&)>& draw)
{
    QPdfWriter writer(path);
    writer.setCreator("Tessamo MakeResourceArt");
    writer.setResolution(72); // one painter unit per point
    writer.setPageLayout(QPageLayout(QPageSize(QSizeF(width, height), QPageSize::Point),
                                     QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                                     QPageLayout::Point));
    QPainter painter;
    if (!painter.begin(&writer)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    painter.setRenderHint(QPainter::Antialiasing);
    draw(painter);
    // Ending the painter completes the PDF, so this has to come before the file is reopened below.
    if (!painter.end())
        return false;
    // The writer stamps the time of writing; a fixed stamp of the same length (so that the
    // cross-reference offsets stay right) makes the file the same on every run.
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite)) {
        std::fprintf(stderr, "cannot reopen %s\n", qPrintable(path));
        return false;
    }
    QByteArray bytes = file.readAll();
    const QByteArray key = "/CreationDate (D:";
    const qsizetype at = bytes.indexOf(key);
    // Without the key, or with fewer than 14 bytes after it, the file is left as written.
    if (at >= 0 && bytes.size() >= at + key.size() + 14) {
        bytes.replace(at + key.size(), 14, "20240101000000");
        file.seek(0);
        file.write(bytes);
    }
    return true;
}

bool SaveWav(const QString& path, const std::vector<double>& samples, int sampleRate)
{
    QByteArray bytes;
    // WAV numbers are little-endian; writing byte by byte gives that order on any machine.
    auto put32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bytes.append(char((v >> (8 * i)) & 0xFF));
    };
    auto put16 = [&](std::uint16_t v) {
        bytes.append(char(v & 0xFF));
        bytes.append(char(v >> 8));
    };
    const auto dataSize = std::uint32_t(samples.size() * 2);
    bytes.append("RIFF");
    // The size that follows this field: 4 bytes for "WAVE", 24 for the format chunk, 8 for the
    // data chunk's header, then the samples.
    put32(36 + dataSize);
    bytes.append("WAVEfmt ");
    put32(16);
    put16(1); // PCM
    put16(1); // mono
    put32(std::uint32_t(sampleRate));
    // Bytes per second, then bytes per frame and bits per sample; all three follow from 16-bit
    // mono and have to change together.
    put32(std::uint32_t(sampleRate) * 2);
    put16(2);
    put16(16);
    bytes.append("data");
    put32(dataSize);
    for (double s : samples) {
        // The clamp keeps loud samples from wrapping round to the opposite sign. Scaling is
        // symmetric: 1 gives 32767, -1 gives -32767 and 0.5 gives 16384.
        const long v = std::lround(std::clamp(s, -1.0, 1.0) * 32767.0);
        put16(std::uint16_t(std::int16_t(v)));
    }
    QFile file(path);
    // A short write counts as a failure too.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

} // namespace Art
