// Button images: the reset and lock buttons of the control boxes, the sliders' mini reset
// button, the snapshot button's idle and count-down faces, and the placeholder of the picture
// wells. Each is drawn in points and written at its size and at twice its size ("@2x").
//
// The boxes sit on light grey backgrounds, so a button at rest is a dark glyph on nothing; a
// pressed or engaged button is the same glyph in white on a dark round plate.
#include "ArtSupport.h"
#include "Generators.h"

#include <cmath>

namespace Art {

namespace {

constexpr double kPi = 3.14159265358979323846;
const QColor kGlyph(52, 54, 58);
const QColor kPlate(40, 42, 46);

bool SaveButton(const QString& folder, const QString& name, int width, int height,
                const std::function<void(QPainter&)>& draw)
{
    for (int scale : {1, 2}) {
        QImage image(width * scale, height * scale, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(scale, scale);
        draw(p);
        p.end();
        const QString file = folder + "/" + name + (scale == 1 ? "" : "@2x") + ".png";
        if (!SavePicture(image.convertToFormat(QImage::Format_ARGB32), file))
            return false;
    }
    return true;
}

void DrawPlate(QPainter& p, QPointF centre, double radius)
{
    const QRadialGradient fill = RadialFill(centre - QPointF(radius * 0.3, radius * 0.4),
                                            radius * 1.6, {{0, kPlate.lighter(150)}, {1, kPlate}});
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawEllipse(centre, radius, radius);
}

// An anticlockwise arrow round `centre`: an arc of 300° that ends in an arrowhead at the top,
// pointing left across the gap.
void DrawResetArrow(QPainter& p, QPointF centre, double radius, double width, const QColor& c)
{
    const double startDeg = 135, spanDeg = 295;
    QPainterPath arc;
    arc.arcMoveTo(QRectF(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius),
                  startDeg);
    arc.arcTo(QRectF(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius), startDeg,
              spanDeg);
    p.setPen(RoundPen(c, width));
    p.setBrush(Qt::NoBrush);
    p.drawPath(arc);
    // The head sits at the arc's end and points along its direction of travel.
    const double end = (startDeg + spanDeg) * kPi / 180;
    const QPointF tip(centre.x() + radius * std::cos(end), centre.y() - radius * std::sin(end));
    const QPointF along(-std::sin(end), -std::cos(end)); // anticlockwise tangent, y down
    const QPointF across(std::cos(end), -std::sin(end));
    const double head = width * 1.45;
    QPainterPath arrow;
    arrow.moveTo(tip + along * head * 1.3);
    arrow.lineTo(tip - along * head * 0.2 + across * head);
    arrow.lineTo(tip - along * head * 0.2 - across * head);
    arrow.closeSubpath();
    p.setPen(RoundPen(c, width * 0.4));
    p.setBrush(c);
    p.drawPath(arrow);
}

void DrawPadlock(QPainter& p, QPointF centre, double size, bool locked, const QColor& c,
                 bool filledBody)
{
    const double bodyW = size * 0.62, bodyH = size * 0.46;
    const QRectF body(centre.x() - bodyW / 2, centre.y() - bodyH * 0.05, bodyW, bodyH);
    const double shackleW = bodyW * 0.62, stroke = size * 0.12;
    const double lift = locked ? 0 : size * 0.16;
    const double shift = locked ? 0 : bodyW * 0.42;
    QPainterPath shackle;
    const double left = centre.x() - shackleW / 2 + shift, top = body.top() - size * 0.36 - lift;
    shackle.moveTo(left, body.top() + (locked ? 0 : -lift + size * 0.04));
    shackle.lineTo(left, top + shackleW / 2);
    shackle.arcTo(QRectF(left, top, shackleW, shackleW), 180, -180);
    shackle.lineTo(left + shackleW, body.top());
    p.setPen(RoundPen(c, stroke));
    p.setBrush(Qt::NoBrush);
    p.drawPath(shackle);
    p.setPen(filledBody ? Qt::NoPen : RoundPen(c, stroke * 0.8));
    p.setBrush(filledBody ? QBrush(c) : QBrush(Qt::NoBrush));
    p.drawRoundedRect(
        filledBody ? body : body.adjusted(stroke * 0.4, stroke * 0.4, -stroke * 0.4, -stroke * 0.4),
        size * 0.07, size * 0.07);
    // The keyhole.
    const QColor hole = filledBody ? QColor(0, 0, 0, 0) : c;
    p.setPen(Qt::NoPen);
    p.setBrush(filledBody ? QBrush(kPlate) : QBrush(hole));
    p.drawEllipse(QPointF(centre.x(), body.center().y() - size * 0.03), size * 0.055, size * 0.055);
}

// The snapshot button: a round 64-point button whose face shows the camera at rest, the
// seconds left while the timer counts, and a flash when the picture is taken.
constexpr int kSnapSize = 64;
const QPointF kSnapCentre(32, 32);

void DrawSnapshotPlate(QPainter& p, const QColor& top, const QColor& bottom)
{
    // A soft drop shadow, the plate, then a thin light rim.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 60));
    p.drawEllipse(kSnapCentre + QPointF(0, 1.5), 30, 30);
    const QLinearGradient fill = LinearFill(QPointF(0, 3), QPointF(0, 61), {{0, top}, {1, bottom}});
    p.setBrush(fill);
    p.drawEllipse(kSnapCentre, 29.5, 29.5);
    p.setPen(QPen(QColor(255, 255, 255, 70), 1.2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(kSnapCentre, 28.6, 28.6);
}

void DrawCameraGlyph(QPainter& p, QPointF centre, double scale, const QColor& c)
{
    p.save();
    p.translate(centre);
    p.scale(scale, scale);
    QPainterPath body;
    body.addRoundedRect(QRectF(-17, -9, 34, 23), 4.5, 4.5);
    QPainterPath hump;
    hump.moveTo(-7, -9);
    hump.lineTo(-4.5, -14);
    hump.lineTo(4.5, -14);
    hump.lineTo(7, -9);
    hump.closeSubpath();
    QPainterPath lens;
    lens.addEllipse(QPointF(0, 2.5), 8.2, 8.2);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawPath(body.united(hump).subtracted(lens));
    p.drawEllipse(QPointF(0, 2.5), 5.2, 5.2);
    p.setBrush(QColor(255, 255, 255, 110));
    p.drawEllipse(QPointF(-1.8, 0.6), 1.6, 1.6);
    p.setBrush(c);
    p.drawRoundedRect(QRectF(10, -6, 4, 2.4), 1, 1);
    p.restore();
}

void DrawSnapshotNormal(QPainter& p)
{
    DrawSnapshotPlate(p, QColor(78, 82, 90), QColor(34, 36, 40));
    DrawCameraGlyph(p, kSnapCentre, 1.0, QColor(245, 246, 248));
}

// `left` of the three seconds still to run: the numeral, and a ring of three arcs with one lit
// for each second left.
void DrawSnapshotCount(QPainter& p, int left)
{
    DrawSnapshotPlate(p, QColor(255, 170, 60), QColor(214, 92, 20));
    const double r = 24;
    for (int i = 0; i < 3; ++i) {
        const bool lit = i < left;
        QPen pen(lit ? QColor(255, 255, 255) : QColor(120, 45, 5, 140), 4.2);
        pen.setCapStyle(Qt::FlatCap);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        // Clockwise from the top, each arc 110° with 10° gaps.
        const double start = 90 - 5 - i * 120;
        p.drawArc(QRectF(32 - r, 32 - r, 2 * r, 2 * r), int(start * 16), int(-110 * 16));
    }
    const QPainterPath digit = CentredTextPath(QString::number(left), "DejaVu Sans", 34, true,
                                               kSnapCentre + QPointF(0, 0.5));
    p.setPen(QPen(QColor(120, 45, 5, 120), 2.2));
    p.setBrush(Qt::NoBrush);
    p.drawPath(digit.translated(0, 1));
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawPath(digit);
}

void DrawSnapshotFire(QPainter& p)
{
    DrawSnapshotPlate(p, QColor(255, 72, 60), QColor(176, 18, 24));
    // A flash: a white star burst behind a small camera.
    QPainterPath star;
    const int points = 12;
    for (int i = 0; i < points * 2; ++i) {
        const double a = kPi * i / points - kPi / 2;
        const double radius = (i % 2 == 0) ? 26 : 13;
        const QPointF v(32 + radius * std::cos(a), 32 + radius * std::sin(a));
        if (i == 0)
            star.moveTo(v);
        else
            star.lineTo(v);
    }
    star.closeSubpath();
    const QRadialGradient glow = RadialFill(kSnapCentre, 26,
                                            {{0, QColor(255, 255, 255)},
                                             {0.55, QColor(255, 250, 200)},
                                             {1, QColor(255, 220, 80, 200)}});
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    p.drawPath(star);
    DrawCameraGlyph(p, kSnapCentre + QPointF(0, 1), 0.62, QColor(176, 18, 24));
}

// The picture wells' placeholder: a dashed frame holding a landscape, an invitation to drop a
// picture. Drawn light so that it reads as empty.
void DrawPicturePlaceholder(QPainter& p)
{
    const QRectF frame(4, 4, 120, 88);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 70));
    p.drawRoundedRect(frame, 10, 10);
    QPen dash(QColor(90, 94, 100, 170), 2.0, Qt::DashLine, Qt::RoundCap);
    dash.setDashPattern({3.0, 2.5});
    p.setPen(dash);
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(frame.adjusted(1, 1, -1, -1), 9, 9);
    // A framed landscape with sun and two hills.
    const QRectF picture(36, 24, 56, 42);
    const QColor ink(90, 94, 100, 200);
    p.setPen(QPen(ink, 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawRoundedRect(picture, 4, 4);
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    p.drawEllipse(QPointF(78, 36), 5, 5);
    QPainterPath hills;
    hills.moveTo(38, 64);
    hills.lineTo(52, 44);
    hills.lineTo(61, 55);
    hills.lineTo(68, 48);
    hills.lineTo(90, 64);
    hills.closeSubpath();
    p.drawPath(hills);
    // A small plus badge: add a picture.
    p.setBrush(QColor(90, 94, 100, 220));
    p.drawEllipse(QPointF(92, 68), 9, 9);
    p.setPen(RoundPen(QColor(255, 255, 255, 235), 2.4));
    p.drawLine(QPointF(92, 63.5), QPointF(92, 72.5));
    p.drawLine(QPointF(87.5, 68), QPointF(96.5, 68));
}

// The design browser's buttons: light glyphs for its dark panel, 20 points square.
const QColor kBrowseGlyph(226, 228, 232);

void DrawBrowseTriangle(QPainter& p, bool pointsRight)
{
    const double dir = pointsRight ? 1 : -1;
    QPainterPath arrow;
    arrow.moveTo(10 + dir * 5.5, 10);
    arrow.lineTo(10 - dir * 4, 4);
    arrow.lineTo(10 - dir * 4, 16);
    arrow.closeSubpath();
    p.setPen(RoundPen(kBrowseGlyph, 1.4));
    p.setBrush(kBrowseGlyph);
    p.drawPath(arrow);
}

void DrawBrowseClose(QPainter& p)
{
    p.setPen(RoundPen(kBrowseGlyph, 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(10, 10), 7.5, 7.5);
    p.drawLine(QPointF(7, 7), QPointF(13, 13));
    p.drawLine(QPointF(13, 7), QPointF(7, 13));
}

} // namespace

bool WriteButtonImages(const QString& folder)
{
    const QPointF mid(8, 8);
    return SaveButton(folder, "ResetButton", 16, 16,
                      [&](QPainter& p) { DrawResetArrow(p, mid, 4.6, 1.7, kGlyph); }) &&
           SaveButton(folder, "ResetButtonDown", 16, 16,
                      [&](QPainter& p) {
                          DrawPlate(p, mid, 7.8);
                          DrawResetArrow(p, mid, 4.2, 1.6, Qt::white);
                      }) &&
           SaveButton(folder, "LockButton", 16, 16,
                      [&](QPainter& p) {
                          DrawPadlock(p, mid + QPointF(-1, 1.5), 13, false, kGlyph, false);
                      }) &&
           SaveButton(folder, "LockedButton", 16, 16,
                      [&](QPainter& p) {
                          DrawPlate(p, mid, 7.8);
                          DrawPadlock(p, mid + QPointF(0, 1.2), 11, true, Qt::white, true);
                      }) &&
           SaveButton(folder, "SliderMiniReset", 16, 16,
                      [&](QPainter& p) {
                          p.setPen(Qt::NoPen);
                          p.setBrush(QColor(255, 255, 255, 90));
                          p.drawEllipse(mid, 6.8, 6.8);
                          DrawResetArrow(p, mid, 3.9, 1.5, QColor(70, 73, 78));
                      }) &&
           SaveButton(folder, "ButtonSnapshotNormal", kSnapSize, kSnapSize, DrawSnapshotNormal) &&
           SaveButton(folder, "ButtonSnapshotTimer", kSnapSize, kSnapSize,
                      [](QPainter& p) { DrawSnapshotCount(p, 3); }) &&
           SaveButton(folder, "ButtonSnapshotOne", kSnapSize, kSnapSize,
                      [](QPainter& p) { DrawSnapshotCount(p, 2); }) &&
           SaveButton(folder, "ButtonSnapshotTwo", kSnapSize, kSnapSize,
                      [](QPainter& p) { DrawSnapshotCount(p, 1); }) &&
           SaveButton(folder, "ButtonSnapshotFire", kSnapSize, kSnapSize, DrawSnapshotFire) &&
           SaveButton(folder, "PicImageSource", 128, 96, DrawPicturePlaceholder) &&
           SaveButton(folder, "BrowsePrev", 20, 20,
                      [](QPainter& p) { DrawBrowseTriangle(p, false); }) &&
           SaveButton(folder, "BrowseNext", 20, 20,
                      [](QPainter& p) { DrawBrowseTriangle(p, true); }) &&
           SaveButton(
               folder, "BrowseReload", 20, 20,
               [](QPainter& p) { DrawResetArrow(p, QPointF(10, 10), 6, 1.8, kBrowseGlyph); }) &&
           SaveButton(folder, "BrowseClose", 20, 20, DrawBrowseClose);
}

} // namespace Art
