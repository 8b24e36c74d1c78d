/*
 * Renders the off and on pictures of graphic buttons into off-screen images and gives them to the
 * button's cell as its image and alternate image. A constructor first puts title and size on the
 * button, then starts the rendering, which goes through setButtonCellImages_forKind to
 * imageForSizeState once for each state, and from there to drawRect for the plate and drawImage
 * for the artwork. Size and title must be in place before that, since the pictures are made at the
 * frame's size of that moment. Buttons derived from NSUINfoGraffik keep their kind and name and
 * render again when a new name is set; the toggles render once, in their constructors.
 */
#include "CocoaX/NSUINfoGraffik.h"

#include "CocoaX/CocoaXVerify.h"
#include "CoreFoundation/CFBundle.h"
#include "CoreG/CoreGraphicsContext.h"
#include "CoreG/RoundRectPath.h"
#include "AppKit/NSGraphicsContext.h"

#include <algorithm>

namespace {

// The bundle's PDF resource of that name, silently absent (a named picture may stand in).
CFURLRef CopyPDFResourceURL(const QString& name)
{
    CFStringRef cfName =
        CFStringCreateWithCString(nullptr, name.toUtf8().constData(), kCFStringEncodingUTF8);
    if (cfName == nullptr)
        return nullptr;
    CFURLRef url = CFBundleCopyResourceURL(CFBundleGetMainBundle(), cfName, CFSTR("pdf"), nullptr);
    CFRelease(cfName);
    return url;
}

} // namespace

std::shared_ptr<NSImage> NSUINfoGraffikImage::imageForSizeState(const QString& name, NSSize size,
                                                                int state, int kind)
{
    std::shared_ptr<NSImage> image;
    // A side below 1 leaves the image null, and the check further down turns that into the logged
    // null return.
    if (size.width >= 1 && size.height >= 1)
        image = std::make_shared<NSImage>(size);
    if (image != nullptr) {
        image->lockFocus();
        // Without the focus, the clear and the drawing below would land in whatever context is
        // current, so the image is dropped instead.
        if (!image->isFocused())
            image.reset();
    }
    if (!CocoaXVerifyText(image != nullptr, " code : image"))
        return nullptr;
    CGContextRef context = NSCurrentCGContext();
    // For kind 3 at 32 by 32 the margin of 2 gives the rectangle (2, 2, 28, 28); kind 0 draws over
    // the full 32 by 32.
    const float margin = kind != 0 ? 2.0f : 0.0f;
    CGContextSaveGState(context);
    CGContextClearRect(context, NSMakeRect(0, 0, size.width, size.height));
    drawRect(name, NSMakeRect(margin, margin, size.width - 2 * margin, size.height - 2 * margin),
             state, margin, kind);
    CGContextRestoreGState(context);
    image->unlockFocus();
    return image;
}

void NSUINfoGraffikImage::drawRect(const QString& name, NSRect rect, int state, float margin,
                                   int kind)
{
    CGContextRef context = NSCurrentCGContext();
    if (context == nullptr)
        return;
    const CGFloat side = std::min(rect.size.width, rect.size.height);
    // The side is measured after the margin is taken off: a 66-point square button of kind 0 keeps
    // side 66 and gets radius 12, while kind 2 has side 62 and gets 8. A side of exactly 64 still
    // gets 8.
    const CGFloat radius = side > 64 ? 12 : 8;
    const bool on = state != 0;
    float opacity = 0.3f;
    CGContextSaveGState(context);
    if (on) {
        const QColor tint = NSColorForControlTint(NSCurrentControlTint());
        CGContextSetRGBFillColor(context, static_cast<CGFloat>(tint.redF()),
                                 static_cast<CGFloat>(tint.greenF()),
                                 static_cast<CGFloat>(tint.blueF()), 1);
        opacity = 0.5f;
    } else {
        CGContextSetRGBFillColor(context, 0.1f, 0.1f, 0.1f, 0.5f);
    }
    CGContextSetRGBStrokeColor(context, 0.1f, 0.1f, 0.1f, 0.8f);
    // The largest square centred in the rectangle: 60 by 40 at (0, 0) gives side 40 at (10, 0).
    NSRect square = NSMakeRect(rect.origin.x + (rect.size.width - side) / 2,
                               rect.origin.y + (rect.size.height - side) / 2, side, side);
    NSRect imageSquare = square;
    if (kind == 1 || kind == 3 || kind == 4) {
        CGContextFillEllipseInRect(context, square);
        // With side 40, kind 1 gives an artwork square of 32 set in by 4 on each edge, and kinds 3
        // and 4 one of 36 set in by 2.
        const CGFloat inner = side * (kind == 1 ? 0.8f : 0.9f);
        imageSquare = NSMakeRect(square.origin.x + (side - inner) / 2,
                                 square.origin.y + (side - inner) / 2, inner, inner);
    } else {
        const CoreGraphics::RoundRectPath plate(
            NSMakeRect(square.origin.x - margin / 2, square.origin.y - margin / 2, side, side),
            radius, radius);
        plate.Draw(context, CGPoint{0, 0}, 0);
    }
    CGContextRestoreGState(context);
    drawImage(name, imageSquare, opacity);
}

void NSUINfoGraffikImage::drawImage(const QString& name, NSRect rect, float opacity)
{
    if (!CocoaXVerifyText(!name.isEmpty(), "imageName"))
        return;
    CGContextRef context = NSCurrentCGContext();
    if (context == nullptr)
        return;
    // The PDF wins over a named picture. The URL comes from a Copy function, so it is released
    // here once drawn, and the alpha is set inside its own saved state so that it does not outlast
    // the artwork.
    if (CFURLRef url = CopyPDFResourceURL(name)) {
        CGContextSaveGState(context);
        CGContextSetAlpha(context, opacity);
        CoreGraphics::Context::DrawPDF(context, url, rect, CGSize{1, 1});
        CGContextRestoreGState(context);
        CFRelease(url);
        return;
    }
    // Source-in: the picture shows only where the plate already covers, weighted by its alpha.
    if (const std::shared_ptr<NSImage> picture = NSImage::imageNamed(name))
        picture->compositeToPoint(rect.origin, NSCompositeSourceIn, opacity);
}

// The two pictures are made and installed independently: if one cannot be rendered, the cell keeps
// what it had in that place and the other is still set. They go to the cell and not through the
// button's setImage, which NSUINfoGraffik overrides to come back here.
void setButtonCellImages_forKind(NSUIToolButton* button, const QString& imageName, int kind)
{
    // A null button becomes a null cell, so one check covers both.
    NSButtonCell* buttonCell = button != nullptr ? button->buttonCell() : nullptr;
    if (!CocoaXVerifyText(buttonCell != nullptr, " code : buttonCell"))
        return;
    if (!CocoaXVerifyText(!imageName.isEmpty(), "imageName"))
        return;
    const NSSize size = button->frame().size;
    std::shared_ptr<NSImage> offImage =
        NSUINfoGraffikImage::imageForSizeState(imageName, size, 0, kind);
    if (CocoaXVerifyText(offImage != nullptr, " code : offImage"))
        buttonCell->setImage(std::move(offImage));
    std::shared_ptr<NSImage> onImage =
        NSUINfoGraffikImage::imageForSizeState(imageName, size, 1, kind);
    if (CocoaXVerifyText(onImage != nullptr, "onImage"))
        buttonCell->setAlternateImage(std::move(onImage));
    button->setNeedsDisplay(true);
}

void initInfoGraffik(NSUIToolButton* button, int kind)
{
    if (button != nullptr)
        setButtonCellImages_forKind(button, button->title(), kind);
}

namespace {

// Gives a made button its interface-file title and size before its pictures are rendered.
void PrepareButton(NSButton* button, const QString& title, const QSize& size)
{
    // A default QSize is invalid and leaves the frame as it is.
    if (size.isValid())
        button->setFrameSize(NSMakeSize(size.width(), size.height()));
    // Set on the cell, because NSUINfoGraffik's own setTitle would render at once, before the
    // constructor has chosen the kind.
    button->buttonCell()->setTitle(title);
}

} // namespace

// Renders nothing, which lets the derived classes prepare the button and then initialise it once
// with their own kind.
NSUINfoGraffik::NSUINfoGraffik(QWidget* parent) : NSUIToolButton(parent) {}

NSUINfoGraffik::NSUINfoGraffik(const QString& title, const QSize& size, QWidget* parent)
    : NSUIToolButton(parent)
{
    PrepareButton(this, title, size);
    initToolAttributes(0);
}

// Needs the title on the cell already. It is read from there because title() returns mButtonName,
// which this method is only now filling, and it is copied before being cleared so that the
// artwork's name never shows as text.
void NSUINfoGraffik::initToolAttributes(int kind)
{
    mButtonKind = kind;
    mButtonName = buttonCell()->title();
    buttonCell()->setTitle(QString());
    if (!mButtonName.isEmpty())
        setButtonCellImages_forKind(this, mButtonName, mButtonKind);
    buttonCell()->setCellAttribute(NSCellLightsByContents, 1);
}

bool NSUINfoGraffik::isButtonNamed(const QString& name) const
{
    // An unnamed button matches nothing, not even an empty name.
    return !mButtonName.isEmpty() && mButtonName.compare(name, Qt::CaseInsensitive) == 0;
}

void NSUINfoGraffik::setButtonImageName(const QString& name)
{
    if (isButtonNamed(name))
        return;
    // An empty name is refused there, so the old pictures stay while the stored name becomes
    // empty; the next real name then renders again.
    setButtonCellImages_forKind(this, name, mButtonKind);
    mButtonName = name;
    setNeedsDisplay(true);
}

void NSUINfoGraffik::setTitle(const QString& title)
{
    setButtonImageName(title);
}

void NSUINfoGraffik::setImage(std::shared_ptr<NSImage> image)
{
    // The name is read before the image is moved away. A null or unnamed image, or one with the
    // current name, goes to the base class as it is; otherwise just the name is used and the
    // pictures are rendered from it.
    const QString name = image != nullptr ? image->name() : QString();
    if (isButtonNamed(name) || name.isEmpty()) {
        NSUIToolButton::setImage(std::move(image));
        return;
    }
    setButtonImageName(name);
}

NSUINfoGraffikRound::NSUINfoGraffikRound(const QString& title, const QSize& size, QWidget* parent)
    : NSUINfoGraffik(parent)
{
    PrepareButton(this, title, size);
    initToolAttributes(3);
}

NSUINfoGraffikRoundRect::NSUINfoGraffikRoundRect(const QString& title, const QSize& size,
                                                 QWidget* parent)
    : NSUINfoGraffik(parent)
{
    PrepareButton(this, title, size);
    initToolAttributes(2);
}

NSUINfoGraffikToggle::NSUINfoGraffikToggle(const QString& title, const QSize& size, QWidget* parent)
    : NSUIToggleButton(parent)
{
    PrepareButton(this, title, size);
    initInfoGraffik(this, 0);
}

NSUINfoGraffikRadio::NSUINfoGraffikRadio(const QString& title, const QSize& size, QWidget* parent)
    : NSUIToggleButton(parent)
{
    PrepareButton(this, title, size);
    initInfoGraffik(this, 1);
}

NSUINfoGraffikRoundPushOnPushOff::NSUINfoGraffikRoundPushOnPushOff(const QString& title,
                                                                   const QSize& size,
                                                                   QWidget* parent)
    : NSUIToggleButton(parent)
{
    PrepareButton(this, title, size);
    initInfoGraffik(this, 4);
    buttonCell()->setCellAttribute(NSCellLightsByContents, 1);
    // Choosing a type sets how the cell highlights and shows its state, so the attributes that
    // differ from the type must come after it; lights-by-contents is set again below for that
    // reason.
    buttonCell()->setButtonType(NSPushOnPushOffButton);
    // The push-on/push-off type shows its state by its background; this button shows it by its
    // on picture.
    buttonCell()->setCellAttribute(NSChangeBackgroundCell, 0);
    buttonCell()->setCellAttribute(NSCellChangesContents, 1);
    buttonCell()->setCellAttribute(NSCellLightsByContents, 1);
}

NS_REGISTER_CLASS(NSUINfoGraffik);
NS_REGISTER_CLASS(NSUINfoGraffikRound);
NS_REGISTER_CLASS(NSUINfoGraffikRoundRect);
NS_REGISTER_CLASS(NSUINfoGraffikToggle);
NS_REGISTER_CLASS(NSUINfoGraffikRadio);
NS_REGISTER_CLASS(NSUINfoGraffikRoundPushOnPushOff);

bool import_NSUINfoGraffik()
{
    return import_NSUIToolButton();
}
