// The five clip-art masks (lips, peace sign, butterfly, male sign, female sign): one-page PDF
// files of 640 × 480 points. Each is plain black vector art centred on the page; a mask draws it
// as a transparent hole.
#include "ArtSupport.h"
#include "Generators.h"

#include <QTransform>

namespace Art {

namespace {

constexpr double kWidth = 640;
constexpr double kHeight = 480;
const QPointF kCentre(kWidth / 2, kHeight / 2);

QPen ThickPen(double width)
{
    QPen pen(Qt::black, width);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    return pen;
}

void DrawLips(QPainter& p)
{
    // Upper lip: the cupid's bow on top, a gently curved mouth line below.
    QPainterPath upper;
    upper.moveTo(90, 250);
    upper.cubicTo(150, 200, 220, 130, 280, 150);
    upper.cubicTo(300, 156, 312, 170, 320, 178);
    upper.cubicTo(328, 170, 340, 156, 360, 150);
    upper.cubicTo(420, 130, 490, 200, 550, 250);
    upper.cubicTo(470, 238, 390, 236, 320, 246);
    upper.cubicTo(250, 236, 170, 238, 90, 250);
    upper.closeSubpath();
    // Lower lip: the fuller curve below the mouth line.
    QPainterPath lower;
    lower.moveTo(100, 262);
    lower.cubicTo(180, 256, 250, 262, 320, 262);
    lower.cubicTo(390, 262, 460, 256, 540, 262);
    lower.cubicTo(480, 340, 400, 372, 320, 372);
    lower.cubicTo(240, 372, 160, 340, 100, 262);
    lower.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawPath(upper);
    p.drawPath(lower);
}

void DrawPeaceSign(QPainter& p)
{
    const double radius = 180, stroke = 36;
    p.setPen(ThickPen(stroke));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(kCentre, radius, radius);
    const double inner = radius - stroke / 2;
    p.drawLine(QPointF(kCentre.x(), kCentre.y() - inner),
               QPointF(kCentre.x(), kCentre.y() + inner));
    // The two legs run from the centre to the lower rim at 45° either side.
    const double leg = inner * 0.7071;
    p.drawLine(kCentre, QPointF(kCentre.x() - leg, kCentre.y() + leg));
    p.drawLine(kCentre, QPointF(kCentre.x() + leg, kCentre.y() + leg));
}

void DrawButterfly(QPainter& p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    auto wing = [&](QPointF centre, double rx, double ry, double degrees) {
        QTransform t;
        t.translate(centre.x(), centre.y());
        t.rotate(degrees);
        QPainterPath path;
        path.addEllipse(QPointF(0, 0), rx, ry);
        p.drawPath(t.map(path));
    };
    // Fore wings above, smaller hind wings below, mirrored about the body.
    wing(QPointF(238, 182), 110, 80, -30);
    wing(QPointF(402, 182), 110, 80, 30);
    wing(QPointF(262, 306), 74, 58, 35);
    wing(QPointF(378, 306), 74, 58, -35);
    // Body and head, set off from the wings by a thin white margin.
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(320, 250), 24, 128);
    p.setBrush(Qt::black);
    p.drawEllipse(QPointF(320, 250), 16, 120);
    p.drawEllipse(QPointF(320, 118), 20, 20);
    // Antennae with knobbed tips.
    QPen pen(Qt::black, 6);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    QPainterPath left, right;
    left.moveTo(314, 104);
    left.cubicTo(300, 70, 280, 50, 256, 40);
    right.moveTo(326, 104);
    right.cubicTo(340, 70, 360, 50, 384, 40);
    p.drawPath(left);
    p.drawPath(right);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawEllipse(QPointF(256, 40), 10, 10);
    p.drawEllipse(QPointF(384, 40), 10, 10);
}

void DrawMaleSign(QPainter& p)
{
    // A ring low and to the left, its arrow pointing up and to the right.
    const QPointF centre(280, 280);
    const double radius = 120, stroke = 34;
    p.setPen(ThickPen(stroke));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(centre, radius, radius);
    const double d = 0.7071;
    const QPointF start(centre.x() + (radius + stroke / 2 - 4) * d,
                        centre.y() - (radius + stroke / 2 - 4) * d);
    const QPointF tip(500, 60);
    const QPointF shaftEnd(tip.x() - 50 * d * 1.4, tip.y() + 50 * d * 1.4);
    p.drawLine(start, shaftEnd);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    QPainterPath head;
    head.moveTo(tip);
    head.lineTo(tip.x() - 120, tip.y());
    head.lineTo(tip.x(), tip.y() + 120);
    head.closeSubpath();
    p.drawPath(head);
}

void DrawFemaleSign(QPainter& p)
{
    // A ring high in the page with a cross hanging below it.
    const QPointF centre(320, 170);
    const double radius = 110, stroke = 34;
    p.setPen(ThickPen(stroke));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(centre, radius, radius);
    const double top = centre.y() + radius + stroke / 2 - 4;
    p.drawLine(QPointF(320, top), QPointF(320, 460));
    p.drawLine(QPointF(250, 395), QPointF(390, 395));
}

} // namespace

bool WriteMaskArt(const QString& folder)
{
    const struct {
        const char* name;
        void (*draw)(QPainter&);
    } art[] = {
        {"MaskLipsInc", DrawLips},          {"MaskPeaceSign", DrawPeaceSign},
        {"MaskButterfly", DrawButterfly},   {"MaskMaleSign", DrawMaleSign},
        {"MaskFemaleSign", DrawFemaleSign},
    };
    for (const auto& a : art) {
        if (!SavePdf(folder + "/" + a.name + ".pdf", kWidth, kHeight, a.draw))
            return false;
    }
    return true;
}

} // namespace Art
