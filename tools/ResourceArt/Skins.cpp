// The about box's skin: a borderless window painted with one PDF page. The page is the window:
// outside the rounded card it stays transparent. Text is drawn as outlines so the page needs no
// fonts when it is shown.
#include "ArtSupport.h"
#include "Generators.h"

#include <cmath>

namespace Art {

namespace {

constexpr double kWidth = 440, kHeight = 300;

// A yellow disc shaded by halftone dots on a 45° screen: magenta dots grow away from a light at
// the upper left, and a second screen of cyan dots at 15° deepens the far side, so the disc
// reads as a sphere printed in comic-book inks. Plain fills only: the page must look the same
// in every PDF renderer.
void DrawHalftoneSphere(QPainter& p, QPointF centre, double radius)
{
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 214, 0));
    p.drawEllipse(centre, radius, radius);
    const QPointF light = centre + QPointF(-radius * 0.4, -radius * 0.45);
    const struct {
        QColor ink;
        double degrees, pitch, from;
    } screens[] = {{QColor(236, 0, 140), 45, 8.5, 0.0}, {QColor(0, 150, 220), 15, 8.5, 0.55}};
    for (const auto& screen : screens) {
        p.setBrush(screen.ink);
        const double a = screen.degrees * 3.14159265358979323846 / 180;
        const double c = std::cos(a), s = std::sin(a);
        const int n = int(radius / screen.pitch) + 2;
        for (int i = -n; i <= n; ++i) {
            for (int j = -n; j <= n; ++j) {
                const QPointF at = centre + QPointF(i * c - j * s, i * s + j * c) * screen.pitch;
                const double d = std::hypot(at.x() - centre.x(), at.y() - centre.y());
                const double lit =
                    std::hypot(at.x() - light.x(), at.y() - light.y()) / (radius * 1.7);
                const double tone = Clamp01((lit - screen.from) / (1 - screen.from));
                const double dot = screen.pitch * 0.62 * std::sqrt(tone);
                if (dot > 0.35 && d + dot < radius - 0.5)
                    p.drawEllipse(at, dot, dot);
            }
        }
    }
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(20, 16, 30), 3));
    p.drawEllipse(centre, radius, radius);
}

void DrawAbout(QPainter& p)
{
    const QRectF card(6, 6, kWidth - 12, kHeight - 12);
    QPainterPath shape;
    shape.addRoundedRect(card, 22, 22);
    // A soft shadow ring under the card, inside the page.
    for (int i = 6; i >= 1; --i) {
        QPainterPath ring;
        ring.addRoundedRect(card.adjusted(-i, -i + 2, i, i + 2), 22 + i, 22 + i);
        p.fillPath(ring, QColor(0, 0, 0, 10));
    }
    const QLinearGradient fill = LinearFill(card.topLeft(), card.bottomRight(),
                                            {{0, QColor(32, 30, 58)}, {1, QColor(14, 14, 24)}});
    p.fillPath(shape, fill);

    p.save();
    p.setClipPath(shape);
    // Op-art rings behind the sphere.
    const QPointF sphere(120, 150);
    for (int i = 0; i < 14; ++i) {
        const double r = 104 + i * 11.0;
        p.setPen(QPen(QColor(255, 255, 255, 22 - i), 4.5));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(sphere, r, r);
    }
    // A glow behind the sphere, in steps (plain fills).
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 8; ++i) {
        p.setBrush(QColor(130, 90, 255, 12));
        p.drawEllipse(sphere, 92 + i * 4.0, 92 + i * 4.0);
    }
    DrawHalftoneSphere(p, sphere, 86);
    p.restore();

    const QString family = "DejaVu Sans";
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255));
    p.drawPath(TextPath("Tessamo", family, 38, true, QPointF(228, 124)));
    p.setBrush(QColor(255, 206, 60));
    p.drawPath(TextPath("Version 1.601", family, 15, true, QPointF(229, 154)));
    p.setBrush(QColor(214, 214, 230));
    const char* lines[] = {"Halftone, comic, pop-art and", "op-art pictures from your",
                           "camera, while you watch."};
    double y = 188;
    for (const char* line : lines) {
        p.drawPath(TextPath(line, family, 13, false, QPointF(229, y)));
        y += 18;
    }
    p.setBrush(QColor(150, 150, 172));
    p.drawPath(TextPath("Click to close", family, 10.5, false, QPointF(229, 268)));

    // A thin light edge finishes the card.
    p.setPen(QPen(QColor(255, 255, 255, 40), 1.0));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), 21.5, 21.5);
}

} // namespace

bool WriteSkins(const QString& folder)
{
    return SavePdf(folder + "/AboutTessamo.pdf", kWidth, kHeight, DrawAbout);
}

} // namespace Art
