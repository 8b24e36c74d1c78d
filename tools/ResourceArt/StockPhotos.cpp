// The five stock photos "SP1-640x480" … "SP5-640x480": the still pictures a user tries the
// designs on. Each has a full tonal range, large shapes with clean edges, and fine detail
// (hair, windows, pores, florets, trees), since halftone screens, posterising and the op-art
// generators each show a different one of these.
//   SP1 a stylised portrait, SP2 a city skyline at dusk, SP3 fruit on a table,
//   SP4 a flower close-up, SP5 a mountain lake.
#include "ArtSupport.h"
#include "Generators.h"

#include <algorithm>
#include <cmath>

namespace Art {

namespace {

// The page size is fixed because the drawing code below places its shapes at absolute pixel
// positions chosen for 640 by 480. The output names in WriteStockPhotos also spell this size out,
// so a change here means redrawing the compositions and renaming the files.
constexpr int kW = 640, kH = 480;
constexpr double kPi = 3.14159265358979323846;

// Gives every painter an opaque 32-bit picture. A QImage made from a size and a format starts with
// undefined pixels, so the fill is what makes the starting state the same on every run.
QImage NewPhoto()
{
    QImage image(kW, kH, QImage::Format_RGB32);
    image.fill(Qt::black);
    return image;
}

// Draws `layer` (a transparent picture of the photo's size) blurred by `radius` over `image`.
void DrawBlurredLayer(QImage& image, QImage layer, int radius)
{
    // The layer arrives by value, so the blur is applied to this function's own QImage and not to
    // the caller's variable. The caller must have ended its painter on the layer first, otherwise
    // strokes could still be pending when the picture is copied.
    Blur(layer, radius);
    // A second painter is opened on the photo here. Qt allows one active painter per image, so
    // callers run this before they open their own long-lived painter, or after ending it.
    QPainter p(&image);
    p.drawImage(0, 0, layer);
}

// Supplies the see-through sheet for things that must be blurred apart from the photo. In the
// premultiplied format a fully transparent pixel has zero in all its channels, so it carries no
// colour of its own. The explicit fill is needed because new QImage memory is undefined.
QImage TransparentLayer()
{
    QImage layer(kW, kH, QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    return layer;
}

// ---------------------------------------------------------------- SP1: portrait

void DrawHairStrands(QPainter& p, const QPainterPath& clip, Random& random, int count,
                     QPointF crown, double spread, const QColor& dark, const QColor& light)
{
    // The clip holds the strands inside the hair shape, which they would otherwise overrun: with a
    // spread of 1.3 and a length of 360 a strand can drift about 260 pixels sideways. The save and
    // restore pair gives the caller its own clip and pen back.
    p.save();
    p.setClipPath(clip);
    for (int i = 0; i < count; ++i) {
        // One number steers the whole strand. Its sign picks the side of the parting, and its size
        // sets both how far the end drifts and how far the control points bow outwards. With
        // spread 1.3, side 1 and length 200, the end lies about 145 pixels across and 200 down
        // from the start.
        const double side = random.Range(-1, 1);
        const double a = side * spread;
        const QPointF start = crown + QPointF(random.Range(-12, 12), random.Range(-6, 6));
        const double length = random.Range(170, 360);
        const QPointF dir(std::sin(a), std::cos(a) * 0.35 + 0.2);
        const QPointF end = start + QPointF(dir.x() * length * 0.75, length);
        const QPointF c1 = start + QPointF(side * random.Range(90, 160), random.Range(-10, 40));
        const QPointF c2 = end + QPointF(side * random.Range(-10, 50), -random.Range(60, 140));
        QPainterPath strand;
        strand.moveTo(start);
        strand.cubicTo(c1, c2, end);
        QColor c = MixColor(dark, light, random.Unit());
        // Strands are partly transparent, so hundreds of them build up tone over the filled hair
        // shape instead of hiding its gradient.
        c.setAlphaF(float(random.Range(0.18, 0.55)));
        p.setPen(RoundPen(c, random.Range(0.6, 1.8)));
        p.drawPath(strand);
    }
    p.restore();
}

// Draws one eye around its centre, working from the skin inwards and then out again: shadow and
// crease first, then the eyeball inside a clip, then the lid lines and lashes on top of the
// clipped edge. The `left` flag means the eye on the picture's left; it shifts the iris and
// decides which end of the lid is the outer corner.
void DrawEye(QPainter& p, QPointF c, bool left, Random& random)
{
    const double w = 23, h = 10.5;
    QPainterPath almond;
    // The half width w is exact, but the curve does not touch its control points. The upper lid
    // peaks about 11.8 pixels above the centre, although its controls sit at 15.75, and the lower
    // lid reaches about 8.5 below.
    almond.moveTo(c + QPointF(-w, 1));
    almond.cubicTo(c + QPointF(-w * 0.5, -h * 1.5), c + QPointF(w * 0.45, -h * 1.5),
                   c + QPointF(w, -1));
    almond.cubicTo(c + QPointF(w * 0.5, h * 1.05), c + QPointF(-w * 0.5, h * 1.1),
                   c + QPointF(-w, 1));
    // Eye-shadow and lid crease.
    const QRadialGradient shadow = RadialFill(
        c + QPointF(0, -8), 34, {{0, QColor(120, 70, 90, 90)}, {1, QColor(120, 70, 90, 0)}});
    p.setPen(Qt::NoPen);
    p.setBrush(shadow);
    p.drawEllipse(c + QPointF(0, -8), 34, 20);
    QPainterPath crease;
    crease.moveTo(c + QPointF(-w * 0.9, -6));
    crease.cubicTo(c + QPointF(-w * 0.4, -h * 2.1), c + QPointF(w * 0.5, -h * 2.1),
                   c + QPointF(w * 0.95, -5));
    p.setPen(RoundPen(QColor(140, 80, 70, 120), 1.4));
    p.setBrush(Qt::NoBrush);
    p.drawPath(crease);

    p.save();
    // The almond has to cut the iris. The iris has radius 9.6 and sits half a pixel low, so it
    // reaches about 10.1 below the centre, while the lower lid stops near 8.5. Without the clip it
    // would spill onto the cheek.
    p.setClipPath(almond);
    const QLinearGradient white = LinearFill(
        c + QPointF(0, -h), c + QPointF(0, h),
        {{0, QColor(205, 190, 185)}, {0.5, QColor(246, 242, 236)}, {1, QColor(230, 222, 216)}});
    p.fillPath(almond, white);
    // The iris, looking a little towards the viewer's left.
    const QPointF iris = c + QPointF(left ? 1.5 : -0.5, 0.5);
    const double ir = 9.6;
    const QRadialGradient irisFill = RadialFill(iris, ir,
                                                {{0, QColor(150, 120, 60)},
                                                 {0.45, QColor(70, 120, 80)},
                                                 {0.9, QColor(40, 80, 60)},
                                                 {1, QColor(20, 35, 30)}});
    p.setPen(Qt::NoPen);
    p.setBrush(irisFill);
    p.drawEllipse(iris, ir, ir);
    // Seventy spokes lie about 0.09 radians apart and each moves by at most 0.03, so neighbours
    // can't swap places. Their inner ends start between 4.0 and 5.5 and the pupil, radius 4.2, is
    // painted afterwards over the innermost ones. The outer ends stop at 9.4, inside the iris.
    for (int i = 0; i < 70; ++i) {
        const double a = 2 * kPi * i / 70 + random.Range(-0.03, 0.03);
        const double r0 = random.Range(4.0, 5.5), r1 = random.Range(7.0, 9.4);
        const QPointF u(std::cos(a), std::sin(a));
        p.setPen(QPen(i % 2 ? QColor(200, 190, 120, 90) : QColor(20, 50, 35, 110), 0.5));
        p.drawLine(iris + u * r0, iris + u * r1);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(12, 10, 10));
    p.drawEllipse(iris, 4.2, 4.2);
    // The upper lid's shadow falls across the iris.
    const QLinearGradient lid =
        LinearFill(c + QPointF(0, -h), c + QPointF(0, -h * 0.1),
                   {{0, QColor(40, 20, 20, 150)}, {1, QColor(40, 20, 20, 0)}});
    p.fillRect(QRectF(c.x() - w, c.y() - h * 1.6, 2 * w, h * 1.6), lid);
    // The two catchlights come after the pupil and the lid shadow so that neither darkens them.
    // They are still inside the almond clip.
    p.setBrush(QColor(255, 255, 255, 235));
    p.drawEllipse(iris + QPointF(-3.2, -3.4), 2.1, 2.1);
    p.setBrush(QColor(255, 255, 255, 120));
    p.drawEllipse(iris + QPointF(3.0, 3.0), 1.0, 1.0);
    p.restore();

    // Lid lines and lashes.
    QPainterPath upper;
    // Repeats the almond's top edge exactly, so the dark line covers the edge left by the clip.
    // The same path then serves as the rail on which the lashes are placed; if the almond changes,
    // this curve must change with it.
    upper.moveTo(c + QPointF(-w, 1));
    upper.cubicTo(c + QPointF(-w * 0.5, -h * 1.5), c + QPointF(w * 0.45, -h * 1.5),
                  c + QPointF(w, -1));
    p.setPen(RoundPen(QColor(40, 22, 20), 2.6));
    p.setBrush(Qt::NoBrush);
    p.drawPath(upper);
    for (int i = 0; i <= 11; ++i) {
        // Lashes lengthen towards the outer corner and lean outwards.
        const double t = left ? 0.1 + 0.85 * i / 11.0 : 0.05 + 0.85 * i / 11.0;
        const QPointF at = upper.pointAtPercent(t);
        // The path runs from left to right, so the outer corner is at its start for the left eye
        // and at its end for the right one. For the left eye the first lash has t 0.1, outer 0.9
        // and length about 5.1, and the last has t 0.95, outer 0.05 and length about 2.4. The
        // right eye gives the mirror image.
        const double outer = left ? 1 - t : t;
        const double outward = left ? -1 : 1;
        const double lean = outward * (0.2 + outer * 0.9);
        const double len = 2.2 + 3.2 * outer;
        QPainterPath lash;
        lash.moveTo(at);
        lash.quadTo(at + QPointF(lean * len * 0.6, -len * 0.8),
                    at + QPointF(lean * len + outward * 0.5, -len));
        p.setPen(RoundPen(QColor(24, 12, 10, 235), 1.2));
        p.drawPath(lash);
    }
    QPainterPath lower;
    lower.moveTo(c + QPointF(-w * 0.9, 2.5));
    lower.cubicTo(c + QPointF(-w * 0.5, h * 1.1), c + QPointF(w * 0.5, h * 1.05),
                  c + QPointF(w * 0.95, 0));
    p.setPen(RoundPen(QColor(120, 70, 60, 150), 1.1));
    p.drawPath(lower);
}

// Builds a brow from 90 short hairs scattered along a curve. The middle point is a control point,
// so the curve passes below it: for heights 181, 166 and 178 the middle of the brow lies at about
// 173.
void DrawBrow(QPainter& p, QPointF inner, QPointF peak, QPointF outer, Random& random)
{
    QPainterPath line;
    line.moveTo(inner);
    line.quadTo(peak, outer);
    // The scatter shrinks along the curve, from about 2.9 pixels either way at the first point to
    // 1.3 at the last, which tapers the brow. Its direction comes from comparing the x of the two
    // ends, so a mirrored brow needs nothing but mirrored points.
    for (int i = 0; i < 90; ++i) {
        const double t = random.Unit();
        const QPointF at =
            line.pointAtPercent(t) + QPointF(0, random.Range(-2.6, 2.6) * (1.1 - t * 0.6));
        // Each hair leans from the inner end towards the outer, rising more along the brow.
        const double towardsOuter = outer.x() > inner.x() ? 1 : -1;
        // The lean angle grows from 0.25 to 0.75 radians along the brow. A hair of length 8
        // therefore climbs about 1 pixel at the first end and about 2.7 at the last.
        const double a = 0.25 + 0.5 * t;
        const double len = random.Range(4, 8);
        p.setPen(RoundPen(QColor(58, 32, 22, 150), random.Range(0.7, 1.3)));
        p.drawLine(at, at + QPointF(towardsOuter * len * (0.9 * std::cos(a) + 0.2),
                                    -0.5 * len * std::sin(a)));
    }
}

// Paints from back to front: wall, blurred lights, back hair, top, neck, face, features, and last
// the fringe that hangs over the brows. One seeded generator serves the whole figure, so adding or
// removing a random draw early on also changes the hair, freckles, eyes and brows that come after
// it.
QImage Portrait()
{
    QImage image = NewPhoto();
    // Background: a deep teal wall lit from the left, with warm out-of-focus lights.
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            // The light is centred at (120, 140) and falls off over 640 pixels. The farthest
            // corner is about 620 away, which leaves about 0.03 before smoothing, so the falloff
            // does not reach its end inside the picture.
            const double lit = Smooth(0, 1, 1.0 - std::hypot(x - 120, y - 140) / 640.0);
            const double n = Fbm(x / 90.0, y / 90.0, 5, 4) * 0.08;
            const QColor c = Ramp({{0.0, QColor(10, 34, 46)},
                                   {0.55, QColor(26, 92, 108)},
                                   {1.0, QColor(72, 160, 168)}},
                                  lit + n);
            Pixel(image, x, y) = c.rgb();
        }
    }
    {
        QImage bokeh = TransparentLayer();
        QPainter p(&bokeh);
        p.setRenderHint(QPainter::Antialiasing);
        // The lights have their own seed. Their number or size can be changed without disturbing
        // the hair and skin drawn from the figure's generator.
        Random random(101);
        for (int i = 0; i < 26; ++i) {
            // Lights alternate between the right and left margins, 13 on each side, so none is
            // centred behind the head.
            const bool right = i % 2 == 0;
            const QPointF at(right ? random.Range(470, 640) : random.Range(0, 170),
                             random.Range(10, 330));
            const double r = random.Range(10, 30);
            const QColor c = MixColor(QColor(255, 190, 90), QColor(255, 120, 140), random.Unit());
            p.setPen(QPen(QColor(255, 240, 200, 90), 1.5));
            p.setBrush(QColor(c.red(), c.green(), c.blue(), random.Int(40, 110)));
            p.drawEllipse(at, r, r);
        }
        // The layer's painter must finish before the layer is copied and blurred. The photo's own
        // painter is opened later still, because the helper needs the photo to itself.
        p.end();
        DrawBlurredLayer(image, bokeh, 3);
    }

    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    Random random(1);

    // Hair behind the head and down past the shoulders.
    QPainterPath hairBack;
    hairBack.moveTo(320, 62);
    hairBack.cubicTo(470, 60, 500, 190, 468, 300);
    hairBack.cubicTo(450, 360, 490, 400, 470, 440);
    // The two locks end in flat cuts at y 440. They don't show, because the shoulders painted next
    // already cover that height across the hair's width.
    hairBack.lineTo(392, 440);
    hairBack.cubicTo(380, 380, 360, 350, 320, 345);
    hairBack.cubicTo(280, 350, 260, 380, 248, 440);
    hairBack.lineTo(170, 440);
    hairBack.cubicTo(150, 400, 190, 360, 172, 300);
    hairBack.cubicTo(140, 190, 170, 60, 320, 62);
    const QLinearGradient hairFill = LinearFill(QPointF(0, 60), QPointF(0, 440),
                                                {{0, QColor(92, 44, 24)}, {1, QColor(40, 16, 10)}});
    p.fillPath(hairBack, hairFill);
    DrawHairStrands(p, hairBack, random, 520, QPointF(320, 70), 1.3, QColor(30, 12, 8),
                    QColor(196, 116, 62));

    // Shoulders in a striped top: bold stripes are what the op-art screens enjoy.
    QPainterPath torso;
    torso.moveTo(60, 480);
    torso.cubicTo(80, 420, 170, 392, 250, 382);
    torso.cubicTo(280, 410, 360, 410, 390, 382);
    torso.cubicTo(470, 392, 560, 420, 580, 480);
    torso.closeSubpath();
    p.fillPath(torso, QColor(238, 236, 228));
    p.save();
    p.setClipPath(torso);
    // Each stripe is one curve and its copy 8 pixels lower, on a 16 pixel pitch, so the dark and
    // light bands are equally thick. The stripes run from x 40 to 600, past the garment's 60 to
    // 580, and the clip trims their ends.
    for (int k = 0; k < 12; ++k) {
        QPainterPath stripe;
        const double y0 = 384 + k * 16;
        stripe.moveTo(40, y0 + 26);
        stripe.cubicTo(200, y0 - 6, 440, y0 - 6, 600, y0 + 26);
        stripe.lineTo(600, y0 + 34);
        stripe.cubicTo(440, y0 + 2, 200, y0 + 2, 40, y0 + 34);
        stripe.closeSubpath();
        p.fillPath(stripe, QColor(24, 36, 92));
    }
    const QLinearGradient torsoShade = LinearFill(
        QPointF(60, 0), QPointF(580, 0),
        {{0, QColor(0, 0, 0, 30)}, {0.35, QColor(0, 0, 0, 0)}, {1, QColor(0, 0, 0, 110)}});
    p.fillPath(torso, torsoShade);
    p.restore();

    // Neck, shaded under the jaw.
    QPainterPath neck;
    // The neck starts at y 290, well above the jaw, which bottoms out near 349. The face painted
    // next hides the overlap, so no gap can open between them, and the darkest part of the neck
    // gradient falls just under the jaw.
    neck.moveTo(282, 290);
    neck.cubicTo(284, 340, 276, 370, 250, 384);
    neck.cubicTo(290, 414, 350, 414, 390, 384);
    neck.cubicTo(364, 370, 356, 340, 358, 290);
    neck.closeSubpath();
    const QLinearGradient neckFill = LinearFill(
        QPointF(0, 336), QPointF(0, 410),
        {{0, QColor(150, 92, 68)}, {0.45, QColor(206, 146, 116)}, {1, QColor(222, 168, 138)}});
    p.fillPath(neck, neckFill);
    const QLinearGradient neckSide =
        LinearFill(QPointF(280, 0), QPointF(360, 0),
                   {{0, QColor(255, 230, 210, 40)}, {1, QColor(90, 40, 30, 70)}});
    p.fillPath(neck, neckSide);

    // The face.
    QPainterPath face;
    face.moveTo(320, 96);
    face.cubicTo(376, 96, 410, 140, 408, 200);
    face.cubicTo(406, 266, 384, 314, 350, 340);
    face.cubicTo(336, 352, 304, 352, 290, 340);
    face.cubicTo(256, 314, 234, 266, 232, 200);
    face.cubicTo(230, 140, 264, 96, 320, 96);
    const QRadialGradient skin = RadialFill(QPointF(296, 190), 170,
                                            {{0, QColor(250, 214, 188)},
                                             {0.45, QColor(232, 176, 142)},
                                             {0.8, QColor(196, 128, 98)},
                                             {1, QColor(150, 86, 64)}});
    p.fillPath(face, skin);
    p.save();
    // Everything up to the restore is shading that may overrun the outline, such as cheek
    // ellipses, the side shade and the chin light. The clip lets these use simple ellipses and
    // rectangles instead of shapes fitted to the face.
    p.setClipPath(face);
    // Cheeks, the nose's shadow and the jaw's turning edge.
    for (const QPointF cheek : {QPointF(268, 258), QPointF(372, 258)}) {
        const QRadialGradient blush =
            RadialFill(cheek, 36, {{0, QColor(230, 100, 100, 80)}, {1, QColor(230, 100, 100, 0)}});
        p.setPen(Qt::NoPen);
        p.setBrush(blush);
        p.drawEllipse(cheek, 36, 30);
    }
    // Both ends sit at y 0, so the gradient runs purely sideways. It darkens the two edges of the
    // face and leaves the stretch from 30 to 75 percent untouched, with more than twice the
    // strength on the right to agree with light from the left.
    const QLinearGradient sideShade = LinearFill(QPointF(232, 0), QPointF(408, 0),
                                                 {{0, QColor(80, 30, 20, 40)},
                                                  {0.3, QColor(80, 30, 20, 0)},
                                                  {0.75, QColor(80, 30, 20, 0)},
                                                  {1, QColor(80, 30, 20, 90)}});
    p.fillRect(QRectF(230, 90, 180, 250), sideShade);
    QPainterPath noseShadow;
    noseShadow.moveTo(330, 196);
    noseShadow.cubicTo(340, 226, 348, 250, 344, 272);
    noseShadow.cubicTo(336, 280, 326, 280, 320, 278);
    noseShadow.cubicTo(330, 250, 326, 226, 322, 196);
    noseShadow.closeSubpath();
    const QLinearGradient noseFill = LinearFill(
        QPointF(322, 0), QPointF(344, 0),
        {{0, QColor(150, 84, 62, 0)}, {0.5, QColor(150, 84, 62, 55)}, {1, QColor(150, 84, 62, 0)}});
    p.fillPath(noseShadow, noseFill);
    // The chin: a shadow under the lower lip and a soft light on the point.
    const QRadialGradient underLip = RadialFill(
        QPointF(320, 331), 16, {{0, QColor(140, 70, 50, 70)}, {1, QColor(140, 70, 50, 0)}});
    p.setPen(Qt::NoPen);
    p.setBrush(underLip);
    p.drawEllipse(QPointF(320, 331), 20, 7);
    const QRadialGradient chin = RadialFill(
        QPointF(318, 342), 14, {{0, QColor(255, 226, 204, 90)}, {1, QColor(255, 226, 204, 0)}});
    p.setBrush(chin);
    p.drawEllipse(QPointF(318, 342), 18, 8);
    // Skin texture: faint pores and freckles across the nose and cheeks.
    for (int i = 0; i < 90; ++i) {
        const QPointF at(random.Range(262, 378), random.Range(224, 266));
        const double r = random.Range(0.6, 1.5);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(150, 80, 50, random.Int(25, 70)));
        p.drawEllipse(at, r, r * 0.9);
    }
    p.restore();

    // Nose: tip highlight and nostrils.
    {
        const QRadialGradient tip =
            RadialFill(QPointF(320, 262), 14,
                       {{0, QColor(255, 232, 214, 150)}, {1, QColor(255, 232, 214, 0)}});
        p.setPen(Qt::NoPen);
        p.setBrush(tip);
        p.drawEllipse(QPointF(320, 262), 14, 10);
        p.setBrush(QColor(110, 50, 40, 170));
        p.drawEllipse(QPointF(310, 274), 5, 2.6);
        p.drawEllipse(QPointF(331, 274), 5, 2.6);
        QPainterPath wing;
        wing.moveTo(303, 266);
        wing.quadTo(298, 274, 306, 279);
        wing.moveTo(338, 266);
        wing.quadTo(343, 274, 335, 279);
        p.setPen(RoundPen(QColor(140, 70, 55, 140), 1.4));
        p.setBrush(Qt::NoBrush);
        p.drawPath(wing);
    }

    // Mouth.
    {
        QPainterPath upper, lower;
        // The two lips are separate shapes that don't quite meet: in the middle the upper one ends
        // near y 303.5 and the lower one begins near 305.3. The dark line drawn at the end runs at
        // about 304.3 and fills that slit, so it must follow any change to either lip.
        upper.moveTo(290, 302);
        upper.cubicTo(300, 296, 310, 289, 318, 293);
        upper.cubicTo(320, 294, 321, 294, 323, 293);
        upper.cubicTo(331, 289, 341, 296, 351, 302);
        upper.cubicTo(336, 304, 306, 304, 290, 302);
        lower.moveTo(292, 303);
        lower.cubicTo(306, 306, 336, 306, 349, 303);
        lower.cubicTo(344, 318, 332, 324, 320, 324);
        lower.cubicTo(308, 324, 296, 318, 292, 303);
        const QLinearGradient lipFill = LinearFill(
            QPointF(0, 288), QPointF(0, 326),
            {{0, QColor(150, 30, 46)}, {0.45, QColor(196, 50, 66)}, {1, QColor(168, 38, 54)}});
        p.fillPath(upper, lipFill);
        p.fillPath(lower, lipFill);
        const QRadialGradient shine =
            RadialFill(QPointF(322, 312), 12,
                       {{0, QColor(255, 200, 200, 150)}, {1, QColor(255, 200, 200, 0)}});
        p.setPen(Qt::NoPen);
        p.setBrush(shine);
        p.drawEllipse(QPointF(322, 312), 14, 5);
        QPainterPath line;
        line.moveTo(290, 302);
        line.cubicTo(306, 305, 336, 305, 351, 302);
        p.setPen(RoundPen(QColor(90, 18, 26), 1.6));
        p.setBrush(Qt::NoBrush);
        p.drawPath(line);
    }

    // Eyes and brows are placed in mirrored pairs about x 320: the eyes 38 pixels either side, the
    // brows starting 58 and ending 14 away. They have to be painted after the face and before the
    // fringe, which lies over them.
    DrawEye(p, QPointF(282, 206), true, random);
    DrawEye(p, QPointF(358, 206), false, random);
    DrawBrow(p, QPointF(262, 181), QPointF(280, 166), QPointF(306, 178), random);
    DrawBrow(p, QPointF(378, 181), QPointF(360, 166), QPointF(334, 178), random);

    // A fringe swept from a side parting over the forehead and down both sides of the face.
    QPainterPath fringe;
    fringe.moveTo(338, 60);
    fringe.cubicTo(420, 70, 440, 160, 418, 250);
    fringe.cubicTo(412, 290, 420, 320, 430, 350);
    fringe.cubicTo(400, 330, 398, 270, 402, 226);
    fringe.cubicTo(404, 190, 392, 150, 360, 132);
    fringe.cubicTo(330, 148, 292, 160, 262, 168);
    fringe.cubicTo(246, 200, 244, 240, 238, 272);
    fringe.cubicTo(234, 300, 220, 330, 206, 350);
    fringe.cubicTo(212, 300, 204, 250, 208, 200);
    fringe.cubicTo(212, 120, 250, 62, 338, 60);
    const QLinearGradient fringeFill =
        LinearFill(QPointF(220, 60), QPointF(420, 240),
                   {{0, QColor(150, 76, 36)}, {0.5, QColor(96, 44, 22)}, {1, QColor(52, 22, 12)}});
    p.fillPath(fringe, fringeFill);
    // The fringe repeats the hair recipe with lighter colours and its own starting point beside
    // the parting at (338, 64), so the front locks stand out from the darker hair behind.
    DrawHairStrands(p, fringe, random, 420, QPointF(338, 64), 1.4, QColor(40, 16, 10),
                    QColor(226, 150, 84));
    // A sheen on the crown.
    p.save();
    p.setClipPath(fringe);
    const QRadialGradient sheen = RadialFill(
        QPointF(300, 98), 60, {{0, QColor(255, 200, 140, 90)}, {1, QColor(255, 200, 140, 0)}});
    p.setPen(Qt::NoPen);
    p.setBrush(sheen);
    p.drawEllipse(QPointF(300, 98), 80, 34);
    p.restore();

    // The painter must be closed before the finishing step receives the picture, so that all
    // drawing has reached the pixels. The other photos end in the same way.
    p.end();
    FinishPhoto(image, 7001, 2.2, 0.35);
    return image;
}

// ---------------------------------------------------------------- SP2: city at dusk

struct Building {
    // Here x is the left edge, and height is measured up from the base to the main roof line.
    // Steps, spires, antennas and slants rise above that height, so code that needs the real top
    // has to add the roof's share.
    double x, width, height;
    int roof; // 0 flat, 1 stepped, 2 spire, 3 antenna, 4 slanted
};

// Lays towers from left to right, starting 20 pixels outside the picture so that the row does not
// begin with a neat edge. Gaps are zero or more, so towers of one row don't overlap, and the
// minimum width must stay above zero for the loop to move on. The braced initialiser fixes the
// order of the random draws: width, height, then roof.
std::vector<Building> MakeSkyline(Random& random, double minH, double maxH, double minW,
                                  double maxW, double gapMax)
{
    std::vector<Building> row;
    double x = -20;
    while (x < kW + 20) {
        Building b{x, random.Range(minW, maxW), random.Range(minH, maxH), random.Int(0, 4)};
        row.push_back(b);
        x += b.width + random.Range(0, gapMax);
    }
    return row;
}

// Turns one tower into a single outline standing on `base`. Since y grows downwards, the roof line
// is the base minus the height, and the body runs one pixel below the base so that no seam shows
// there.
QPainterPath BuildingShape(const Building& b, double base)
{
    QPainterPath path;
    const double top = base - b.height;
    path.addRect(QRectF(b.x, top, b.width, b.height + 1));
    switch (b.roof) {
    // Two smaller blocks stand on the roof. For a tower 100 high, the first rises 8 and is 64
    // percent as wide, and the second rises to 14 and is 32 percent as wide. Each is one pixel
    // taller than its step so that it overlaps the block beneath.
    case 1:
        path.addRect(QRectF(b.x + b.width * 0.18, top - b.height * 0.08, b.width * 0.64,
                            b.height * 0.08 + 1));
        path.addRect(QRectF(b.x + b.width * 0.34, top - b.height * 0.14, b.width * 0.32,
                            b.height * 0.06 + 1));
        break;
    case 2: {
        QPainterPath spire;
        spire.moveTo(b.x + b.width * 0.2, top + 1);
        spire.lineTo(b.x + b.width * 0.5, top - b.height * 0.28);
        spire.lineTo(b.x + b.width * 0.8, top + 1);
        spire.closeSubpath();
        path.addPath(spire);
        break;
    }
    case 3:
        path.addRect(QRectF(b.x + b.width * 0.5 - 1, top - b.height * 0.22, 2, b.height * 0.22));
        break;
    case 4: {
        QPainterPath slant;
        slant.moveTo(b.x, top + 1);
        slant.lineTo(b.x, top - b.width * 0.35);
        slant.lineTo(b.x + b.width, top + 1);
        slant.closeSubpath();
        path.addPath(slant);
        break;
    }
    default:
        break;
    }
    // Merging the pieces is needed as well as tidy. A QPainterPath fills by the odd-even rule
    // unless told otherwise, so the one pixel overlaps between body and roof would otherwise come
    // out as unpainted slits.
    return path.simplified();
}

// Builds the upper picture completely, from sky and stars to towers and lamps, and then makes the
// river by reading those finished rows back. Anything that should be mirrored must therefore be
// painted before the river loop.
QImage Skyline()
{
    QImage image = NewPhoto();
    constexpr double horizon = 350;
    const QPointF sun(452, 268);
    // Sky from night blue through violet to the orange glow round the setting sun.
    for (int y = 0; y < int(horizon); ++y) {
        for (int x = 0; x < kW; ++x) {
            const double t = y / horizon;
            QColor c = Ramp({{0.0, QColor(14, 18, 58)},
                             {0.35, QColor(58, 40, 108)},
                             {0.62, QColor(170, 70, 118)},
                             {0.82, QColor(246, 128, 78)},
                             {1.0, QColor(255, 196, 112)}},
                            t);
            // The vertical distance is stretched by 1.6, which makes the glow wider than it is
            // high. It falls to 37 percent 120 pixels to the side of the sun, but already 75
            // pixels above it.
            const double glow = std::exp(-std::hypot(x - sun.x(), (y - sun.y()) * 1.6) / 120.0);
            c = MixColor(c, QColor(255, 226, 150), glow * 0.75);
            // Long thin clouds lit from below.
            const double band = Smooth(90, 160, y) * (1 - Smooth(250, 320, y));
            // Dividing x by 210 and y by 16 stretches the noise about 13 times wider than high,
            // which turns it into streaks of cloud. The second sample further down must use the
            // same scales, seed and detail, or the comparison between the two would mean nothing.
            const double n = Fbm(x / 210.0, y / 16.0, 31, 5);
            const double cloud = Smooth(0.05, 0.45, n) * band;
            if (cloud > 0) {
                // Compares the cloud three rows lower with the cloud here. Equal density gives
                // 0.5, and 0.05 more density below gives 0.95, so the colour moves towards the
                // warm tone where the cloud thickens downwards.
                const double under = Clamp01((Fbm(x / 210.0, (y + 3) / 16.0, 31, 5) - n) * 9 + 0.5);
                const QColor lit = MixColor(QColor(110, 50, 100), QColor(255, 150, 120), under);
                c = MixColor(c, lit, cloud * 0.85);
            }
            Pixel(image, x, y) = c.rgb();
        }
    }
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    Random random(2);
    // Stars, fading towards the glow.
    for (int i = 0; i < 170; ++i) {
        // The power of 1.6 crowds the stars towards the top: a draw of 0.5 lands at about y 49
        // instead of 75. Their opacity also drops with y, to about 6 percent of its top value at
        // the lowest place, y 150.
        const QPointF at(random.Range(0, kW), std::pow(random.Unit(), 1.6) * 150);
        const int a = int(230 * (1 - at.y() / 160) * random.Range(0.3, 1));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 250, 235, std::max(0, a)));
        const double r = random.Range(0.4, 1.1);
        p.drawEllipse(at, r, r);
    }
    // The sun, half behind the far towers.
    const QRadialGradient sunFill = RadialFill(
        sun, 30,
        {{0, QColor(255, 250, 220)}, {0.8, QColor(255, 214, 140)}, {1, QColor(255, 190, 110)}});
    p.setPen(Qt::NoPen);
    p.setBrush(sunFill);
    p.drawEllipse(sun, 30, 30);

    // Three rows of towers, hazier with distance.
    struct Row {
        // Each row gives its ranges for height and width, the widest gap, the base colour, the
        // share of lit windows and the window pitch in pixels. The table is filled by position, so
        // the order of these fields must match the values below.
        double minH, maxH, minW, maxW, gap;
        QColor colour;
        double windowChance;
        double cell;
    } rows[] = {{40, 130, 18, 46, 6, QColor(118, 70, 120), 0.08, 6},
                {60, 190, 26, 62, 14, QColor(62, 38, 82), 0.18, 8},
                {24, 200, 30, 76, 46, QColor(20, 14, 32), 0.38, 10}};
    // Rows are painted from the farthest to the nearest, so nearer towers cover farther ones. All
    // three rows draw from the same generator, so a change to one alters the rows after it.
    for (int r = 0; r < 3; ++r) {
        const Row& row = rows[r];
        const bool middle = r == 1, front = r == 2;
        const std::vector<Building> skyline =
            MakeSkyline(random, row.minH, row.maxH, row.minW, row.maxW, row.gap);
        // The tower is copied because its height may be lowered. Its shape, windows and beacon all
        // use that lowered value. The sun's zone runs from x 408 to 496, and a middle tower capped
        // at 40 has its main roof at y 310, below the sun's lower edge at 298.
        for (Building b : skyline) {
            // Keep the sun in sight: no near tower in front of it, only low ones in the middle.
            const bool overSun = b.x < sun.x() + 44 && b.x + b.width > sun.x() - 44;
            if (overSun && front)
                continue;
            if (overSun && middle)
                b.height = std::min(b.height, 40.0);
            const QPainterPath shape = BuildingShape(b, horizon);
            const QLinearGradient fill = LinearFill(
                QPointF(b.x, 0), QPointF(b.x + b.width, 0),
                {{0, row.colour.lighter(118)}, {0.5, row.colour}, {1, row.colour.darker(125)}});
            p.fillPath(shape, fill);
            // Lit windows in a grid, some floors dark, some windows warmer.
            const double cell = row.cell;
            const double winW = cell * 0.45, winH = cell * 0.55;
            const double top = horizon - b.height + cell;
            // Floors are 1.2 cells apart, starting one cell under the roof line and stopping one
            // cell above the ground. A tower lower than about two cells gets no windows.
            for (double y = top; y < horizon - cell; y += cell * 1.2) {
                const bool floorLit = random.Unit() < 0.8;
                for (double x = b.x + cell * 0.5; x < b.x + b.width - cell * 0.6; x += cell) {
                    // The table's chance is multiplied by 1.6 and applies to lit floors, which are
                    // about four in five. For the front row that gives 0.38 times 1.6, or 61
                    // percent of windows on a lit floor and about 49 percent overall. Dark floors
                    // skip the draw, so the floor test also affects the random sequence.
                    if (!floorLit || random.Unit() > row.windowChance * 1.6)
                        continue;
                    const QColor warm =
                        MixColor(QColor(255, 214, 130), QColor(255, 246, 210), random.Unit());
                    const QColor w = MixColor(row.colour, warm, front ? 1.0 : 0.55);
                    p.fillRect(QRectF(x, y, winW, winH), w);
                }
            }
            // A red beacon on the tallest tops.
            if (b.height > row.maxH * 0.85 && (b.roof == 2 || b.roof == 3)) {
                // The factors 0.28 and 0.22 repeat the spire and antenna heights used in
                // BuildingShape. They must be kept the same there and here, or the beacon will
                // float above the tip or sink into it.
                const double tip = horizon - b.height - b.height * (b.roof == 2 ? 0.28 : 0.22);
                p.setBrush(QColor(255, 60, 40));
                p.drawEllipse(QPointF(b.x + b.width * 0.5, tip), 1.8, 1.8);
            }
        }
    }
    // The embankment: a dark line with a row of street lamps.
    p.fillRect(QRectF(0, horizon - 6, kW, 8), QColor(12, 8, 20));
    // Seventeen lamps stand 38 pixels apart. Their glow is centred at y 338, inside the range of
    // rows that the river copies, so they are reflected too.
    for (double x = 14; x < kW; x += 38) {
        const QRadialGradient lamp =
            RadialFill(QPointF(x, horizon - 12), 9,
                       {{0, QColor(255, 236, 180, 230)}, {1, QColor(255, 200, 120, 0)}});
        p.setBrush(lamp);
        p.drawEllipse(QPointF(x, horizon - 12), 9, 9);
        p.fillRect(QRectF(x - 0.6, horizon - 12, 1.2, 8), QColor(12, 8, 20));
    }
    // The painter must be finished here, because the river loop reads the city's pixels directly
    // and writes its own beside them.
    p.end();

    // The river mirrors the city, broken by ripples, and catches the sun in a glitter path.
    for (int y = int(horizon) + 2; y < kH; ++y) {
        // The loop starts at row 352, exactly where the embankment strip ends. Depth runs from
        // nearly 0 at the far bank to nearly 1 at the bottom, and makes the water sway more, take
        // on more blue and spread the sun's path as it comes closer.
        const double depth = (y - horizon) / (kH - horizon);
        for (int x = 0; x < kW; ++x) {
            const double wave =
                std::sin(y * 0.5 + Fbm(x / 220.0, y / 14.0, 77, 3) * 4) * (1.0 + depth * 6);
            const int sx = std::clamp(int(x + wave), 0, kW - 1);
            // The mirrored row is counted back from the horizon. Row 352 reads row 343 and row 479
            // reads row 211, so the sources lie entirely in the finished city and the river never
            // copies its own output. The clamps keep the swaying column, and the row, inside the
            // picture.
            const int sy = std::clamp(int(2 * horizon - y - 4 - depth * 6), 0, int(horizon) - 1);
            const QColor src = QColor::fromRgb(Pixel(image, sx, sy));
            QColor c = MixColor(src, QColor(18, 20, 52), 0.35 + depth * 0.35);
            // The sun's path has its middle under the sun and widens from about 18 pixels at the
            // far bank to about 78 at the bottom. It is multiplied by fine noise, so it breaks
            // into glints instead of forming a solid beam.
            const double glitterBand = std::exp(-std::abs(x - sun.x()) / (18 + depth * 60));
            const double sparkle = Smooth(0.35, 0.7, Fbm(x / 9.0, y / 1.6, 78, 2));
            c = MixColor(c, QColor(255, 222, 160), glitterBand * sparkle * 0.9);
            Pixel(image, x, y) = c.rgb();
        }
    }
    FinishPhoto(image, 7002, 2.0, 0.25);
    return image;
}

// ---------------------------------------------------------------- SP3: fruit on a table

void DrawShadow(QImage& image, const std::vector<QRectF>& ellipses, int blur, int alpha)
{
    // All shadows share one layer and are blurred together. Where two ellipses overlap their
    // darkness adds up: two layers of opacity 150 give about 212. The blur then softens that step.
    QImage layer = TransparentLayer();
    QPainter p(&layer);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(20, 10, 5, alpha));
    for (const QRectF& e : ellipses)
        p.drawEllipse(e);
    p.end();
    DrawBlurredLayer(image, layer, blur);
}

// Alternates between writing pixels directly and painting shapes: wall and table, the table edge,
// the napkin, the shadows, then the fruit from back to front. Each painter is closed before the
// next direct write or helper call, which has to be kept when parts are moved.
QImage Fruit()
{
    QImage image = NewPhoto();
    constexpr double tableTop = 282;
    // A dark plaster wall with a pool of window light, then a wooden table in perspective.
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            QColor c;
            if (y < tableTop) {
                const double lit = Clamp01(1 - std::hypot(x - 170, (y - 60) * 1.3) / 520);
                const double n = Fbm(x / 40.0, y / 40.0, 41, 4) * 0.06;
                c = Ramp(
                    {{0, QColor(22, 16, 14)}, {0.6, QColor(84, 58, 40)}, {1, QColor(150, 112, 78)}},
                    lit * lit + n);
            } else {
                const double d = (y - tableTop) / (kH - tableTop); // 0 far, 1 near
                const double z = 1.0 / (0.25 + d);                 // distance
                const double u = (x - 320) * (0.25 + d) / 140.0;
                const double warp = Fbm(u * 0.8, z * 0.7, 42, 3) * 1.6;
                const double grain = std::sin((u * 7 + warp) * kPi);
                const double fine = Fbm(u * 25, z * 2.5, 43, 2);
                // A narrow seam takes 1.2 percent of each plank's width and darkens it to 55
                // percent. The added 40 keeps the value positive over the whole table, since the
                // scaled position goes no lower than about minus 5.4. Without it the pattern would
                // be mirrored at the middle of the picture.
                const double plank = std::fmod(std::abs(u * 1.9 + 40), 1.0) < 0.012 ? 0.55 : 1.0;
                double tone = 0.62 + 0.16 * grain + 0.10 * fine;
                tone *= plank * (0.55 + 0.45 * d);
                const double sheen = std::exp(-std::hypot(x - 220, (y - 310) * 3) / 110) * 0.45;
                c = Ramp({{0, QColor(40, 20, 10)},
                          {0.5, QColor(120, 66, 32)},
                          {1, QColor(196, 128, 72)}},
                         tone);
                c = MixColor(c, QColor(255, 226, 180), sheen);
            }
            Pixel(image, x, y) = c.rgb();
        }
    }
    {
        // The block ends this painter before the napkin loop writes pixels into the same image.
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        // The table's back edge catches the light.
        const QLinearGradient edge =
            LinearFill(QPointF(0, tableTop - 1), QPointF(0, tableTop + 3),
                       {{0, QColor(255, 220, 170, 150)}, {1, QColor(255, 220, 170, 0)}});
        p.fillRect(QRectF(0, tableTop - 1, kW, 4), edge);
    }

    // A gingham napkin lying across the front of the table.
    {
        // The corners are listed clockwise from the top left: top left, top right, bottom right,
        // bottom left. The side edges below are mixed from corners 0 and 3 and from corners 1 and
        // 2, so the order matters. Two of them lie outside the picture.
        const QPointF q[4] = {{30, 352}, {420, 328}, {500, 480}, {-20, 480}};
        for (int y = 320; y < kH; ++y) {
            for (int x = 0; x < kW; ++x) {
                // The napkin is close to a trapezoid: v runs down from its top edge to the
                // picture's bottom, u across each row between its left and right edges.
                const double v =
                    (y - Mix(q[0].y(), q[1].y(), 0.5)) / (q[3].y() - Mix(q[0].y(), q[1].y(), 0.5));
                if (v < 0 || v > 1)
                    continue;
                const double yTop =
                    Mix(q[0].y(), q[1].y(), Clamp01((x - q[0].x()) / (q[1].x() - q[0].x())));
                if (y < yTop)
                    continue;
                const double left = Mix(q[0].x(), q[3].x(), v);
                const double right = Mix(q[1].x(), q[2].x(), v);
                const double u = (x - left) / (right - left);
                if (u < 0 || u > 1)
                    continue;
                // This second measure starts at the slanted top edge of this column, so the checks
                // follow the slope of the cloth. The divisor is at least 128, because the top edge
                // is no lower than 352 and the bottom lies at 480.
                const double vv = (y - yTop) / (q[3].y() - yTop);
                const double fold = 0.85 + 0.15 * std::sin(u * 9 + vv * 3);
                // Two sets of stripes make the gingham: where both are on the cloth is red, where
                // one is on it is pink, and where neither is it is near white. At u 0.1 the first
                // set gives 1.4, whose fraction 0.4 is below 0.5, so it is on. The small u term
                // slants the second set.
                const bool su = std::fmod(u * 14, 1.0) < 0.5;
                const bool sv = std::fmod(vv * 5 + u * 0.3, 1.0) < 0.5;
                QColor c = su && sv ? QColor(186, 26, 40)
                                    : (su || sv ? QColor(226, 130, 136) : QColor(246, 240, 232));
                // Dims every other pixel in a chessboard to 94 percent to suggest a weave. The
                // fold factor lies between 0.70 and 1.00, so the product is at most 1 and the
                // colour parts stay in the 0 to 1 range that fromRgbF expects.
                const double weave = 0.94 + 0.06 * ((x + y) % 2);
                c = QColor::fromRgbF(float(c.redF() * fold * weave),
                                     float(c.greenF() * fold * weave),
                                     float(c.blueF() * fold * weave));
                Pixel(image, x, y) = c.rgb();
            }
        }
    }

    // Soft shadows thrown to the right by the window light.
    DrawShadow(image,
               {QRectF(130, 384, 170, 46), QRectF(296, 364, 160, 46), QRectF(440, 318, 140, 36),
                QRectF(190, 290, 200, 24), QRectF(500, 394, 150, 40)},
               9, 150);

    // The fruit's painter is opened after the shadow call, which needs the image for a painter of
    // its own. The fruits are then painted from back to front, so a later block can cover an
    // earlier one.
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    Random random(3);

    // Banana at the back.
    {
        QPainterPath banana;
        banana.moveTo(150, 292);
        banana.cubicTo(190, 250, 300, 232, 378, 262);
        banana.lineTo(384, 272);
        banana.cubicTo(300, 262, 210, 282, 160, 306);
        banana.closeSubpath();
        const QLinearGradient fill = LinearFill(
            QPointF(0, 240), QPointF(0, 306),
            {{0, QColor(255, 236, 120)}, {0.5, QColor(236, 196, 40)}, {1, QColor(150, 110, 20)}});
        p.fillPath(banana, fill);
        QPainterPath ridge;
        ridge.moveTo(160, 296);
        ridge.cubicTo(210, 262, 300, 250, 380, 266);
        p.setPen(RoundPen(QColor(150, 110, 30, 120), 1.2));
        p.setBrush(Qt::NoBrush);
        p.drawPath(ridge);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(70, 46, 20));
        p.drawEllipse(QPointF(153, 298), 5, 6);
        p.drawRect(QRectF(376, 258, 12, 8));
        for (int i = 0; i < 30; ++i) {
            // The blemishes follow the ridge line, leaving out a tenth at each end so that none
            // lands on the dark tips.
            const QPointF at =
                ridge.pointAtPercent(random.Range(0.1, 0.9)) + QPointF(0, random.Range(-6, 10));
            p.setBrush(QColor(110, 70, 20, 90));
            p.drawEllipse(at, random.Range(0.6, 1.6), random.Range(0.5, 1.2));
        }
    }

    // A pear standing at the right.
    {
        QPainterPath pear;
        pear.moveTo(478, 196);
        pear.cubicTo(500, 200, 500, 236, 506, 258);
        pear.cubicTo(540, 282, 548, 332, 522, 352);
        pear.cubicTo(500, 368, 448, 368, 428, 350);
        pear.cubicTo(404, 326, 416, 282, 450, 258);
        pear.cubicTo(458, 236, 456, 198, 478, 196);
        const QRadialGradient fill = RadialFill(
            QPointF(455, 270), 110,
            {{0, QColor(236, 230, 120)}, {0.5, QColor(180, 190, 60)}, {1, QColor(80, 90, 20)}});
        p.fillPath(pear, fill);
        p.save();
        p.setClipPath(pear);
        const QRadialGradient blush = RadialFill(
            QPointF(510, 320), 60, {{0, QColor(200, 90, 40, 120)}, {1, QColor(200, 90, 40, 0)}});
        p.setPen(Qt::NoPen);
        p.setBrush(blush);
        p.drawEllipse(QPointF(510, 320), 60, 60);
        // Speckles are thrown over the pear's whole bounding box and the clip drops those that
        // miss. The number seen is therefore lower than 260 and depends on the outline.
        for (int i = 0; i < 260; ++i) {
            p.setBrush(QColor(110, 80, 30, random.Int(60, 140)));
            const double r = random.Range(0.5, 1.3);
            p.drawEllipse(QPointF(random.Range(410, 550), random.Range(196, 368)), r, r);
        }
        p.restore();
        p.setPen(RoundPen(QColor(80, 50, 20), 3.4));
        QPainterPath stem;
        stem.moveTo(478, 198);
        stem.cubicTo(476, 186, 482, 176, 490, 170);
        p.drawPath(stem);
    }

    // An orange in the middle, its peel dimpled.
    {
        const QPointF c(372, 330);
        const double r = 62;
        QPainterPath orange;
        orange.addEllipse(c, r, r * 0.97);
        const QRadialGradient fill = RadialFill(
            c + QPointF(-22, -26), r * 1.5,
            {{0, QColor(255, 196, 90)}, {0.45, QColor(246, 132, 20)}, {1, QColor(120, 46, 4)}});
        p.fillPath(orange, fill);
        p.save();
        p.setClipPath(orange);
        for (int i = 0; i < 900; ++i) {
            // The square root spreads the dimples evenly over the area. A draw of 0.25 gives half
            // the radius, 31 pixels, and the inner half of a disc does hold a quarter of its area.
            // Without the root the dimples would crowd at the centre.
            const double a = random.Range(0, 2 * kPi), d = std::sqrt(random.Unit()) * r;
            const QPointF at = c + QPointF(std::cos(a) * d, std::sin(a) * d);
            // Uses the same light point as the orange's gradient, 22 left and 26 up from the
            // centre. The limit of 0.55 is crossed about 58 pixels from that point: closer dimples
            // are light and farther ones dark. If the gradient's centre moves, this must move too.
            const double lit = 1 - std::hypot(at.x() - (c.x() - 22), at.y() - (c.y() - 26)) / 130;
            p.setPen(Qt::NoPen);
            p.setBrush(lit > 0.55 ? QColor(255, 230, 170, 70) : QColor(130, 50, 0, 60));
            p.drawEllipse(at, 0.9, 0.9);
        }
        p.setBrush(QColor(255, 255, 240, 160));
        p.drawEllipse(c + QPointF(-26, -30), 11, 7);
        p.restore();
        p.setBrush(QColor(90, 110, 30));
        p.drawEllipse(c + QPointF(4, -58), 5, 3);
    }

    // A red apple in front at the left.
    {
        const QPointF c(220, 362);
        QPainterPath apple;
        apple.moveTo(c + QPointF(0, -46));
        apple.cubicTo(c + QPointF(30, -66), c + QPointF(72, -50), c + QPointF(70, 0));
        apple.cubicTo(c + QPointF(68, 46), c + QPointF(36, 66), c + QPointF(14, 60));
        apple.cubicTo(c + QPointF(6, 58), c + QPointF(-6, 58), c + QPointF(-14, 60));
        apple.cubicTo(c + QPointF(-40, 66), c + QPointF(-72, 44), c + QPointF(-70, 0));
        apple.cubicTo(c + QPointF(-70, -50), c + QPointF(-30, -66), c + QPointF(0, -46));
        const QRadialGradient fill = RadialFill(
            c + QPointF(-24, -22), 110,
            {{0, QColor(250, 90, 70)}, {0.4, QColor(196, 24, 30)}, {1, QColor(70, 4, 10)}});
        p.fillPath(apple, fill);
        p.save();
        p.setClipPath(apple);
        // Each streak starts in the hollow by the stalk and bulges sideways by the sine of a
        // random angle, so the streaks bend round the apple like lines of longitude. They are
        // faint, with opacity 10 to 30, so that they tint the red and don't cover it.
        for (int i = 0; i < 44; ++i) {
            const double a = random.Range(-kPi, kPi);
            QPainterPath streak;
            streak.moveTo(c + QPointF(0, -44));
            streak.quadTo(c + QPointF(std::sin(a) * 80, -20),
                          c + QPointF(std::sin(a) * 60, 50 + std::cos(a) * 8));
            p.setPen(RoundPen(QColor(255, 170, 70, random.Int(10, 30)), random.Range(0.8, 2.2)));
            p.setBrush(Qt::NoBrush);
            p.drawPath(streak);
        }
        const QRadialGradient shine =
            RadialFill(c + QPointF(-30, -22), 18,
                       {{0, QColor(255, 255, 255, 200)}, {1, QColor(255, 255, 255, 0)}});
        p.setPen(Qt::NoPen);
        p.setBrush(shine);
        p.drawEllipse(c + QPointF(-30, -22), 18, 12);
        p.restore();
        // The stalk and leaf come after the restore because they stand above the apple's outline
        // and the clip would cut them off.
        p.setPen(RoundPen(QColor(70, 40, 20), 3.2));
        QPainterPath stem;
        stem.moveTo(c + QPointF(0, -42));
        stem.cubicTo(c + QPointF(-2, -56), c + QPointF(2, -66), c + QPointF(8, -74));
        p.drawPath(stem);
        QPainterPath leaf;
        leaf.moveTo(c + QPointF(4, -62));
        leaf.cubicTo(c + QPointF(20, -84), c + QPointF(46, -80), c + QPointF(56, -70));
        leaf.cubicTo(c + QPointF(40, -58), c + QPointF(20, -56), c + QPointF(4, -62));
        const QLinearGradient leafFill =
            LinearFill(c + QPointF(4, -62), c + QPointF(56, -70),
                       {{0, QColor(40, 90, 30)}, {1, QColor(110, 160, 60)}});
        p.setPen(Qt::NoPen);
        p.fillPath(leaf, leafFill);
        p.setPen(RoundPen(QColor(200, 230, 150, 150), 1.0));
        p.drawLine(c + QPointF(6, -62), c + QPointF(52, -70));
    }

    // A bunch of grapes at the front right.
    {
        struct Grape {
            QPointF c;
            double r;
        };
        std::vector<Grape> grapes;
        // Thirty grapes in eight rows, and the loop's limit of 8 must match this table. A row of
        // six is centred on x 560 and spans 500 to 620. Spacings of 24 across and 18 down are
        // smaller than a grape's width of at least 26, so neighbours overlap into a bunch.
        const int rows[] = {5, 6, 5, 4, 4, 3, 2, 1};
        for (int row = 0; row < 8; ++row) {
            for (int i = 0; i < rows[row]; ++i) {
                const double x = 560 + (i - (rows[row] - 1) / 2.0) * 24 + random.Range(-3, 3);
                const double y = 330 + row * 18 + random.Range(-3, 3);
                grapes.push_back({QPointF(x, y), random.Range(13, 15.5)});
            }
        }
        p.setPen(RoundPen(QColor(90, 70, 30), 3));
        QPainterPath stalk;
        stalk.moveTo(560, 322);
        stalk.cubicTo(562, 306, 574, 298, 586, 296);
        p.drawPath(stalk);
        // The grapes are painted in the order they were added, from the top row down, so lower
        // ones lie over those above. The stalk was drawn first, and the top grapes hide its lower
        // end.
        for (const Grape& g : grapes) {
            const QRadialGradient fill = RadialFill(
                g.c + QPointF(-g.r * 0.35, -g.r * 0.4), g.r * 1.5,
                {{0, QColor(170, 110, 170)}, {0.35, QColor(92, 30, 96)}, {1, QColor(26, 6, 30)}});
            p.setPen(QPen(QColor(20, 4, 24, 160), 0.8));
            p.setBrush(fill);
            p.drawEllipse(g.c, g.r, g.r);
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(255, 255, 255, 170));
            p.drawEllipse(g.c + QPointF(-g.r * 0.38, -g.r * 0.42), g.r * 0.2, g.r * 0.14);
            p.setBrush(QColor(190, 170, 210, 50)); // the bloom
            p.drawEllipse(g.c + QPointF(g.r * 0.2, g.r * 0.25), g.r * 0.55, g.r * 0.45);
        }
    }
    p.end();
    FinishPhoto(image, 7003, 2.4, 0.4);
    return image;
}

// ---------------------------------------------------------------- SP4: flower close-up

QPainterPath PetalPath(double length, double width)
{
    // Along +x from the centre: narrow at the base, widest two thirds out, a notched tip.
    QPainterPath petal;
    // The outline is symmetric about the x axis, and the caller turns it into place. The tip's two
    // corners stand at 97 percent of the length and the notch between them at 92, so a petal 200
    // long has a notch 10 deep. The curves reach about 93 percent of the nominal width.
    petal.moveTo(0, 0);
    petal.cubicTo(length * 0.3, -width * 0.55, length * 0.75, -width * 0.62, length * 0.97,
                  -width * 0.2);
    petal.lineTo(length * 0.92, 0);
    petal.lineTo(length * 0.97, width * 0.2);
    petal.cubicTo(length * 0.75, width * 0.62, length * 0.3, width * 0.55, 0, 0);
    return petal;
}

// Lays a blurred garden, then a blurred layer of light spots, leaf and far bloom, and paints the
// sharp flower over them. Both blurs are finished before the flower's painter opens, so the flower
// is not softened by them.
QImage Flower()
{
    QImage image = NewPhoto();
    // A garden far out of focus: greens with patches of light.
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            const double n = Fbm(x / 160.0, y / 160.0, 51, 4);
            const double m = Fbm(x / 60.0, y / 60.0, 52, 2);
            Pixel(image, x, y) = Ramp({{-0.6, QColor(8, 30, 14)},
                                       {-0.1, QColor(34, 76, 34)},
                                       {0.3, QColor(96, 142, 58)},
                                       {0.7, QColor(200, 214, 120)}},
                                      n + m * 0.25)
                                     .rgb();
        }
    }
    // Out of focus: the blur also hides the noise lattice.
    Blur(image, 6);
    // Brings the picture back to the format that NewPhoto gave it, whichever one the blur left
    // behind. If the format is already right, nothing changes.
    image = image.convertToFormat(QImage::Format_RGB32);
    {
        QImage layer = TransparentLayer();
        QPainter p(&layer);
        p.setRenderHint(QPainter::Antialiasing);
        Random random(404);
        for (int i = 0; i < 40; ++i) {
            const QPointF at(random.Range(0, kW), random.Range(0, kH));
            const double r = random.Range(8, 26);
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(230, 245, 180, random.Int(30, 90)));
            p.drawEllipse(at, r, r);
        }
        // Two leaves and a second, distant bloom.
        p.setBrush(QColor(20, 70, 30, 230));
        QPainterPath leaf;
        leaf.moveTo(0, 420);
        leaf.cubicTo(100, 330, 220, 360, 300, 470);
        leaf.cubicTo(200, 480, 80, 480, 0, 460);
        p.drawPath(leaf);
        p.setBrush(QColor(240, 120, 170, 120));
        p.drawEllipse(QPointF(78, 90), 52, 46);
        p.end();
        DrawBlurredLayer(image, layer, 6);
    }

    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    Random random(4);
    const QPointF centre(352, 236);

    // Stem going down out of the picture.
    {
        QPainterPath stem;
        // The stem begins 40 pixels under the flower's centre, where the disc covers its end, and
        // runs to y 490, below the picture, so its flat lower end is not seen.
        stem.moveTo(centre + QPointF(-4, 40));
        stem.cubicTo(QPointF(340, 360), QPointF(300, 420), QPointF(290, 490));
        QPen pen(QColor(60, 110, 40), 14);
        pen.setCapStyle(Qt::FlatCap);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawPath(stem);
        p.setPen(RoundPen(QColor(150, 200, 100, 120), 3));
        p.drawPath(stem.translated(-3, 0));
    }

    // Two rings of petals, each with veins and a darker base.
    for (int ring = 0; ring < 2; ++ring) {
        const int count = 24;
        const double length = ring == 0 ? 205 : 168, width = ring == 0 ? 52 : 46;
        for (int i = 0; i < count; ++i) {
            const double angle = 360.0 * (i + (ring == 0 ? 0 : 0.5)) / count + random.Range(-4, 4);
            const double len = length * random.Range(0.9, 1.06);
            const QPainterPath petal = PetalPath(len, width * random.Range(0.9, 1.1));
            QTransform t;
            t.translate(centre.x(), centre.y());
            t.rotate(angle);
            t.scale(1.0, 1.0);
            // Seen a little from below: the flower is an ellipse, flatter top to bottom.
            QTransform tilt;
            tilt.translate(centre.x(), centre.y());
            tilt.scale(1.0, 0.84);
            tilt.translate(-centre.x(), -centre.y());
            // In Qt the left factor is applied first: the petal is turned and moved to the centre,
            // and then the whole flower is flattened about that centre. A point 200 along a petal
            // that points straight down goes to y 436 and then to 404. Swapping the factors would
            // flatten the petal about the wrong point, before it is in place.
            const QTransform m = t * tilt;
            const QPainterPath shape = m.map(petal);
            const QColor deep = ring == 0 ? QColor(150, 10, 80) : QColor(176, 20, 96);
            // The gradient's two ends go through the same transform as the petal, so the dark base
            // stays at the flower's centre and the pale tone at the tip whichever way the petal
            // points.
            const QLinearGradient fill = LinearFill(m.map(QPointF(0, 0)), m.map(QPointF(len, 0)),
                                                    {{0, deep.darker(150)},
                                                     {0.35, deep},
                                                     {0.8, QColor(244, 110, 170)},
                                                     {1, QColor(255, 190, 220)}});
            p.setPen(QPen(QColor(90, 0, 40, 110), 1.0));
            p.setBrush(fill);
            p.drawPath(shape);
            p.save();
            p.setClipPath(shape);
            // Seven veins leave one point near the base and fan out towards the tip. With a ring
            // width of 52 the outermost ends about 17 pixels from the middle line. They use the
            // ring's nominal width, not the petal's randomised one, and the clip catches any that
            // overrun.
            for (int v = -3; v <= 3; ++v) {
                QPainterPath vein;
                vein.moveTo(m.map(QPointF(len * 0.12, 0)));
                vein.quadTo(m.map(QPointF(len * 0.55, v * width * 0.1)),
                            m.map(QPointF(len * 0.93, v * width * 0.11)));
                p.setPen(RoundPen(v == 0 ? QColor(110, 0, 50, 110) : QColor(255, 220, 240, 60),
                                  v == 0 ? 1.4 : 0.8));
                p.setBrush(Qt::NoBrush);
                p.drawPath(vein);
            }
            p.restore();
        }
    }

    // The disc: florets on a golden-angle spiral, dark at the heart, gold at the rim, with a
    // ring of pollen.
    {
        const double discR = 64;
        const QRadialGradient base = RadialFill(
            centre, discR,
            {{0, QColor(40, 20, 6)}, {0.7, QColor(120, 60, 10)}, {1, QColor(90, 40, 8)}});
        p.setPen(Qt::NoPen);
        p.setBrush(base);
        p.drawEllipse(centre, discR, discR * 0.84);
        const int florets = 1100;
        for (int i = 1; i < florets; ++i) {
            // The square root of the index gives each floret an equal share of the area: number
            // 275 of 1100 sits at half the radius, 32 pixels. Together with the golden angle,
            // about 137.5 degrees per step, this fills the disc evenly without visible spokes.
            const double r = discR * std::sqrt(double(i) / florets);
            const double a = i * 2.39996322972865332;
            // The factor 0.84 is the same flattening that the petals receive. It appears again in
            // the disc's ellipse and the pollen ring, and the four must be changed together.
            const QPointF at = centre + QPointF(std::cos(a) * r, std::sin(a) * r * 0.84);
            const double t = r / discR;
            const QColor c = Ramp({{0, QColor(60, 40, 10)},
                                   {0.45, QColor(150, 90, 10)},
                                   {0.8, QColor(250, 190, 40)},
                                   {1, QColor(255, 220, 90)}},
                                  t);
            const double size = 0.9 + 1.6 * t;
            // Each floret is a darker dot with a smaller bright one over it, shifted up and to the
            // left, which leaves a thin shadow. They are painted from the centre outwards, so
            // outer florets overlap inner ones.
            p.setBrush(c.darker(160));
            p.drawEllipse(at + QPointF(0.4, 0.5), size, size);
            p.setBrush(c);
            p.drawEllipse(at, size * 0.8, size * 0.8);
        }
        for (int i = 0; i < 220; ++i) {
            const double a = random.Range(0, 2 * kPi), r = discR * random.Range(0.56, 0.74);
            p.setBrush(QColor(255, 240, 130, 200));
            p.drawEllipse(centre + QPointF(std::cos(a) * r, std::sin(a) * r * 0.84), 0.9, 0.9);
        }
    }

    // Dew drops resting on a few petals.
    const QPointF drops[] = {{210, 170}, {480, 300}, {430, 120}, {250, 320}, {520, 190}};
    for (const QPointF& d : drops) {
        const double r = random.Range(5, 9);
        const QRadialGradient drop = RadialFill(d + QPointF(0, r * 0.4), r * 1.2,
                                                {{0, QColor(255, 230, 245, 120)},
                                                 {0.8, QColor(120, 10, 60, 60)},
                                                 {1, QColor(60, 0, 30, 160)}});
        // A drop is built in three layers: a shadow shifted down and to the right, a translucent
        // body with a dark rim, and a small highlight at the upper left. The order matters,
        // because the body has to cover most of the shadow.
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(40, 0, 20, 70));
        p.drawEllipse(d + QPointF(2, 3), r, r);
        p.setBrush(drop);
        p.drawEllipse(d, r, r);
        p.setBrush(QColor(255, 255, 255, 230));
        p.drawEllipse(d + QPointF(-r * 0.35, -r * 0.4), r * 0.25, r * 0.2);
    }
    p.end();
    FinishPhoto(image, 7004, 2.0, 0.35);
    return image;
}

// ---------------------------------------------------------------- SP5: mountain lake

// A ridge line across the picture: midpoint displacement between the given end heights.
std::vector<double> Ridge(Random& random, double left, double right, double roughness,
                          double amplitude)
{
    // The count must be a power of two, so that halving the step reaches every point down to 1.
    // The extra element holds the right end. Values are y positions, so a smaller number means a
    // higher ridge.
    const int n = 1024;
    std::vector<double> h(n + 1, 0.0);
    h[0] = left;
    h[n] = right;
    for (int step = n; step > 1; step /= 2) {
        // Each pass fills the midpoints between points set by earlier passes: first 512, then 256
        // and 768, and so on for ten passes. The random shift is scaled by the roughness after
        // each pass. With 60 and 0.6 it goes 60, 36, 21.6, so the total stays under 150.
        for (int i = 0; i < n; i += step) {
            const int mid = i + step / 2;
            h[std::size_t(mid)] = (h[std::size_t(i)] + h[std::size_t(i + step)]) / 2 +
                                  random.Range(-1, 1) * amplitude;
        }
        amplitude *= roughness;
    }
    // Shrinks the 1025 points to one per picture column. Column 639 reads point 1022, so the index
    // stays inside the array and the right end height itself is approached but not used.
    std::vector<double> out(kW);
    for (int x = 0; x < kW; ++x)
        out[std::size_t(x)] = h[std::size_t(x * n / kW)];
    return out;
}

// Paints the land and sky one pixel at a time, adds the pines, mirrors the result into the lake,
// and puts boulders and reeds on top. These last two come after the lake loop and so have no
// reflection.
QImage MountainLake()
{
    QImage image = NewPhoto();
    constexpr int shore = 318;
    Random random(5);
    // The three ridge lines are drawn from the generator in a fixed order, and the same generator
    // goes on to the pines, rocks and reeds. Changing the number of draws in any ridge changes
    // everything random after it.
    const std::vector<double> far = Ridge(random, 200, 170, 0.6, 60);
    std::vector<double> farPeak = far;
    // Lift one broad massif in the middle of the far range.
    for (int x = 0; x < kW; ++x)
        farPeak[std::size_t(x)] -= 130 * std::exp(-std::abs(x - 330) / 110.0);
    const std::vector<double> mid = Ridge(random, 230, 250, 0.52, 38);
    const std::vector<double> hills = Ridge(random, 282, 276, 0.5, 12);

    for (int y = 0; y < shore; ++y) {
        for (int x = 0; x < kW; ++x) {
            // The tests below run from far to near and each may replace the colour found so far.
            // Hills thus cover the middle range, which covers the far range, which covers the sky.
            // Changing their order would put distant land in front.
            const double t = y / double(shore);
            QColor c = Ramp({{0, QColor(38, 92, 168)},
                             {0.55, QColor(120, 170, 214)},
                             {1, QColor(214, 228, 236)}},
                            t);
            // Fair-weather clouds, white on top and grey underneath.
            const double n = Fbm(x / 150.0, y / 60.0, 61, 5) + (0.3 - t) * 0.6;
            const double cloud = Smooth(0.05, 0.35, n) * (1 - Smooth(0.3, 0.55, t));
            if (cloud > 0) {
                const double below = Fbm(x / 150.0, (y - 6) / 60.0, 61, 5) + (0.3 - t) * 0.6;
                // The second sample is taken six rows higher in the picture. Where the cloud is
                // denser here than up there, this is an upper edge and turns white: a difference
                // of 0.05 gives 0.9. Where it is thinner by 0.1 the value falls to 0, the grey
                // end.
                const double shade = Clamp01((n - below) * 6 + 0.6);
                c = MixColor(c, MixColor(QColor(150, 160, 180), QColor(255, 255, 255), shade),
                             cloud);
            }
            const std::size_t i = std::size_t(x);
            if (y >= farPeak[i]) {
                // Far range: blue rock, snow above the snow line, lit from the left.
                // Rock faces lit from the left: the slope of a terrain of ribs that run down
                // and outwards from the summit.
                const double run = (x - 330) * 0.6 + (y - farPeak[i]) * (x < 330 ? -0.9 : 0.9);
                // Samples the same terrain slightly to the left and right, so that the difference
                // gives its slope. The rib offset is worked out beforehand for the unshifted
                // column, so the shift affects just the x term. The 0.12 added or removed makes
                // level ground 0.62 left of the summit and 0.38 right of it.
                auto terrain = [&](double dx) {
                    return Fbm((x + dx) / 14.0 + run / 40.0, y / 26.0, 62, 5);
                };
                const double lit =
                    Clamp01(0.5 + (terrain(-1.5) - terrain(1.5)) * 5.0 + (x < 330 ? 0.12 : -0.12));
                const double gully = Fbm(x / 9.0 + run / 30.0, y / 30.0, 69, 3);
                const double snowLine = 150 + 30 * Fbm(x / 30.0, 0.5, 63, 3) + gully * 18;
                const double depth = Clamp01((y - farPeak[i]) / 120.0);
                QColor rock = MixColor(QColor(70, 84, 120), QColor(140, 156, 190), lit);
                rock = MixColor(rock, QColor(40, 50, 80), gully * 0.5 + 0.15);
                QColor snow = MixColor(QColor(170, 186, 216), QColor(252, 252, 255), lit);
                // Snow needs two things: the pixel must lie above the wavering snow line, and the
                // gully noise must not be too low. The second test keeps streaks of bare rock
                // inside the snow field.
                c = y < snowLine && gully > -0.25 ? snow : rock;
                // Haze takes 25 percent of the colour at the crest and 55 percent from 120 pixels
                // below it. The middle range gets a flat 18 percent and the near hills none, and
                // this difference is what makes the ranges recede.
                c = MixColor(c, QColor(170, 196, 222), 0.25 + depth * 0.3);
            }
            if (y >= mid[i]) {
                const double n2 = Fbm(x / 12.0, y / 12.0, 64, 4);
                const double depth = Clamp01((y - mid[i]) / 80.0);
                QColor c2 = MixColor(QColor(62, 92, 96), QColor(36, 62, 58), depth);
                c = MixColor(c2, QColor(20, 40, 36), Clamp01(n2 * 0.6 + 0.2));
                c = MixColor(c, QColor(150, 180, 200), 0.18);
            }
            if (y >= hills[i])
                c = MixColor(QColor(22, 48, 34), QColor(12, 30, 22),
                             Clamp01((y - hills[i]) / 40.0 + Fbm(x / 6.0, y / 6.0, 65, 2) * 0.4));
            Pixel(image, x, y) = c.rgb();
        }
    }
    {
        // Pines along the hills' crest and down to the shore.
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        // The first pass sets small trees along the hills' crest and the second sets larger,
        // darker ones along the shore, painted over the first to stand in front.
        for (int pass = 0; pass < 2; ++pass) {
            // The loop runs a little past both sides so that trees are cut by the picture's edge.
            // That is why the column is clamped before the hill height is looked up: x can be
            // negative or beyond the last element.
            for (double x = -4; x < kW + 4; x += random.Range(3, 7)) {
                const double base = pass == 0 ? hills[std::size_t(std::clamp(int(x), 0, kW - 1))] +
                                                    random.Range(2, 14)
                                              : shore - random.Range(0, 6);
                const double h = pass == 0 ? random.Range(14, 30) : random.Range(22, 46);
                const double w = h * random.Range(0.26, 0.34);
                const QColor c = pass == 0 ? QColor(14, 36, 26) : QColor(8, 24, 16);
                QPainterPath tree;
                // Four triangles narrow from the full half width to 40 percent of it. Each stands
                // 22 percent of the height above the last and is 42 percent tall, so the top
                // reaches 1.08 times h: about 32 pixels for a tree of 30.
                for (int tier = 0; tier < 4; ++tier) {
                    const double ty = base - h * tier * 0.22;
                    const double tw = w * (1 - tier * 0.2);
                    tree.moveTo(x - tw, ty);
                    tree.lineTo(x, ty - h * 0.42);
                    tree.lineTo(x + tw, ty);
                    tree.closeSubpath();
                }
                tree.addRect(QRectF(x - 0.7, base - 2, 1.4, 4));
                p.fillPath(tree, c);
            }
        }
        p.fillRect(QRectF(0, shore - 2, kW, 3), QColor(30, 40, 30));
    }

    // The lake mirrors the scene, darker and bluer, with ripples breaking the reflection.
    for (int y = shore; y < kH; ++y) {
        const double depth = (y - shore) / double(kH - shore);
        for (int x = 0; x < kW; ++x) {
            // The sideways sway grows with depth, from a factor of 2 at the shore to nearly 14 at
            // the bottom. Dividing y by 3 and x by 50 makes the noise change quickly from row to
            // row, which cuts the reflection into flat bands.
            const double wave = Fbm(x / 50.0, y / 3.0, 66, 3) * (2 + depth * 12);
            const int sx = std::clamp(int(x + wave), 0, kW - 1);
            // Row 318 reads row 316 and row 479 reads row 155. The source is therefore above the
            // shore in each case, and the loop can write into the same image without reading water
            // it has already made.
            const int sy = std::clamp(2 * shore - y - 2, 0, shore - 1);
            QColor c = QColor::fromRgb(Pixel(image, sx, sy));
            c = MixColor(c, QColor(16, 44, 64), 0.3 + depth * 0.35);
            const double ripple = Fbm(x / 30.0, y / 1.2, 67, 2);
            // Pale ripples appear where the fine noise passes 0.35, starting from zero strength at
            // that limit so that they have no hard edge. They fade towards the viewer, to about
            // half strength at the bottom.
            if (ripple > 0.35)
                c = MixColor(c, QColor(220, 236, 246), (ripple - 0.35) * 0.9 * (1 - depth * 0.5));
            Pixel(image, x, y) = c.rgb();
        }
    }

    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Boulders at the lower left, and reeds at the lower right.
    const struct {
        // The point c is the middle of the rock's flat base, not of its body. The stone rises by
        // ry above it and spreads by rx to either side.
        QPointF c;
        double rx, ry;
    } rocks[] = {{{70, 470}, 110, 58}, {{180, 468}, 62, 34}, {{20, 420}, 48, 30}};
    for (const auto& rock : rocks) {
        QPainterPath stone;
        const int n = 18;
        for (int i = 0; i <= n; ++i) {
            // The angle goes from pi to twice pi, where the sine is zero or negative, so with y
            // growing downwards the points trace the upper half of an ellipse from left to right.
            // Closing the path then draws the flat base. The rock's x feeds the noise, so each
            // rock gets its own outline.
            const double a = kPi + kPi * i / n;
            const double wobble = 1 + 0.08 * Noise(i * 0.9, rock.c.x(), 68);
            const QPointF v =
                rock.c + QPointF(std::cos(a) * rock.rx * wobble, std::sin(a) * rock.ry * wobble);
            if (i == 0)
                stone.moveTo(v);
            else
                stone.lineTo(v);
        }
        stone.closeSubpath();
        const QRadialGradient fill = RadialFill(
            rock.c + QPointF(-rock.rx * 0.3, -rock.ry * 0.7), rock.rx * 1.3,
            {{0, QColor(168, 160, 146)}, {0.5, QColor(100, 96, 90)}, {1, QColor(34, 34, 36)}});
        p.fillPath(stone, fill);
        p.save();
        p.setClipPath(stone);
        for (int i = 0; i < 500; ++i) {
            const QPointF at =
                rock.c + QPointF(random.Range(-rock.rx, rock.rx), random.Range(-rock.ry, 0));
            p.setPen(Qt::NoPen);
            p.setBrush(random.Unit() < 0.5 ? QColor(30, 30, 30, 60) : QColor(230, 225, 210, 50));
            p.drawEllipse(at, random.Range(0.6, 1.8), random.Range(0.5, 1.4));
        }
        // Cracks, and the dark wet band where the water laps.
        for (int i = 0; i < 5; ++i) {
            // A crack starts in the upper part of the rock and takes four steps downwards of 5 to
            // 12 pixels with random sideways moves. The pale copy shifted up and to the left gives
            // it a lit edge.
            QPainterPath crack;
            QPointF at = rock.c + QPointF(random.Range(-rock.rx * 0.7, rock.rx * 0.7),
                                          -rock.ry * random.Range(0.6, 0.95));
            crack.moveTo(at);
            for (int k = 0; k < 4; ++k) {
                at += QPointF(random.Range(-8, 8), random.Range(5, 12));
                crack.lineTo(at);
            }
            p.setPen(RoundPen(QColor(20, 20, 22, 150), random.Range(0.8, 1.6)));
            p.setBrush(Qt::NoBrush);
            p.drawPath(crack);
            p.setPen(RoundPen(QColor(220, 214, 200, 70), 0.8));
            p.drawPath(crack.translated(-1.2, -0.6));
        }
        // The gradient and the rectangle below both cover the lowest quarter of the rock, 14.5
        // pixels for the largest one. They must be changed together, or the band would begin with
        // a visible edge.
        const QLinearGradient wet =
            LinearFill(QPointF(0, rock.c.y() - rock.ry * 0.25), QPointF(0, rock.c.y()),
                       {{0, QColor(10, 16, 20, 0)}, {1, QColor(10, 16, 20, 170)}});
        p.fillRect(
            QRectF(rock.c.x() - rock.rx, rock.c.y() - rock.ry * 0.25, 2 * rock.rx, rock.ry * 0.25),
            wet);
        p.restore();
    }
    for (int i = 0; i < 90; ++i) {
        const double x = random.Range(470, 650);
        const double h = random.Range(40, 130);
        QPainterPath reed;
        // Reeds are rooted at y 482, just below the picture, so their round ends stay out of
        // sight. Tips may lean 22 pixels left but 14 right, which bends the clump slightly
        // leftwards.
        reed.moveTo(x, 482);
        reed.quadTo(x + random.Range(-6, 6), 482 - h * 0.6, x + random.Range(-22, 14), 482 - h);
        p.setPen(RoundPen(MixColor(QColor(40, 50, 20), QColor(170, 160, 90), random.Unit()),
                          random.Range(1.0, 2.4)));
        p.setBrush(Qt::NoBrush);
        p.drawPath(reed);
    }
    p.end();
    FinishPhoto(image, 7005, 2.0, 0.3);
    return image;
}

} // namespace

// Draws and saves the photos one after another and stops at the first that can't be written, so
// earlier files stay in the folder and later ones are not made. Each painter seeds its own
// generator, so the photos don't depend on one another or on their order here.
bool WriteStockPhotos(const QString& folder)
{
    const struct {
        const char* name;
        QImage (*draw)();
    } photos[] = {{"SP1-640x480", Portrait},
                  {"SP2-640x480", Skyline},
                  {"SP3-640x480", Fruit},
                  {"SP4-640x480", Flower},
                  {"SP5-640x480", MountainLake}};
    for (const auto& photo : photos) {
        // The picture is a temporary that lives until the save has finished, so the table holds
        // functions and not finished images, and one full photo is kept at a time.
        if (!SavePicture(photo.draw(), folder + "/" + photo.name + ".jpg", 90))
            return false;
    }
    return true;
}

} // namespace Art
