// The application icon for the desktop entry: a camera lens in pop-art print, 256 × 256 pixels
// with a transparent surround.
#include "ArtSupport.h"
#include "Generators.h"

#include <cmath>

namespace Art {

namespace {

constexpr int kSize = 256;

// Dots on a 45° screen filling `clip`, sized by `tone(point)` in 0..1.
void DrawDots(QPainter& p, const QPainterPath& clip, double pitch, const QColor& ink,
              const std::function<double(QPointF)>& tone)
{
    p.save();
    p.setClipPath(clip);
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    const int n = int(kSize / pitch) + 2;
    for (int i = -n; i <= 2 * n; ++i) {
        for (int j = -n; j <= 2 * n; ++j) {
            const QPointF at((i - j) * pitch * 0.70710678 + kSize / 2.0,
                             (i + j) * pitch * 0.70710678 - kSize / 2.0);
            if (at.x() < -pitch || at.y() < -pitch || at.x() > kSize + pitch ||
                at.y() > kSize + pitch)
                continue;
            const double r = pitch * 0.58 * std::sqrt(Clamp01(tone(at)));
            if (r > 0.3)
                p.drawEllipse(at, r, r);
        }
    }
    p.restore();
}

QImage Icon()
{
    QImage image(kSize, kSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    const QRectF tile(8, 8, 240, 240);
    QPainterPath tileShape;
    tileShape.addRoundedRect(tile, 52, 52);
    const QLinearGradient sky = LinearFill(tile.topLeft(), tile.bottomRight(),
                                           {{0, QColor(255, 214, 0)}, {1, QColor(255, 140, 0)}});
    p.fillPath(tileShape, sky);
    // Comic dots over the tile, growing towards the lower right.
    DrawDots(p, tileShape, 13, QColor(236, 60, 0, 120),
             [](QPointF at) { return (at.x() + at.y()) / (2.0 * kSize) * 0.9 - 0.05; });

    const QPointF centre(128, 132);
    // The lens barrel: a black ring with a thin bright bevel.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 60));
    p.drawEllipse(centre + QPointF(4, 6), 92, 92);
    p.setBrush(QColor(22, 22, 28));
    p.drawEllipse(centre, 92, 92);
    p.setPen(QPen(QColor(255, 255, 255, 80), 2.5));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(centre, 80, 80);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(48, 48, 58));
    p.drawEllipse(centre, 74, 74);

    // The glass: magenta to violet, with yellow halftone dots picking up the light.
    QPainterPath glass;
    glass.addEllipse(centre, 64, 64);
    const QRadialGradient deep = RadialFill(
        centre + QPointF(-18, -22), 90,
        {{0, QColor(255, 40, 170)}, {0.6, QColor(140, 20, 170)}, {1, QColor(40, 10, 90)}});
    p.fillPath(glass, deep);
    const QPointF light = centre + QPointF(-26, -28);
    DrawDots(p, glass, 10, QColor(255, 236, 60), [&](QPointF at) {
        return 0.85 - std::hypot(at.x() - light.x(), at.y() - light.y()) / 95.0;
    });
    // The iris opening and a bright reflection.
    p.setBrush(QColor(14, 8, 30, 220));
    p.drawEllipse(centre + QPointF(6, 8), 22, 22);
    QPainterPath glint;
    glint.addEllipse(centre + QPointF(-30, -30), 20, 13);
    QTransform turn;
    turn.translate(centre.x() - 30, centre.y() - 30);
    turn.rotate(-40);
    turn.translate(-(centre.x() - 30), -(centre.y() - 30));
    p.fillPath(turn.map(glint), QColor(255, 255, 255, 215));
    p.setBrush(QColor(255, 255, 255, 200));
    p.drawEllipse(centre + QPointF(30, 36), 6, 6);
    p.end();
    return image.convertToFormat(QImage::Format_ARGB32);
}

} // namespace

bool WriteAppIcon(const QString& folder)
{
    return SavePicture(Icon(), folder + "/TessamoIcon.png");
}

} // namespace Art
