/*
 * Strips a button cell down to its bare image, then lets subclasses put back the feedback they
 * need. Each constructor runs after its base's, so the toggle's settings land on top of the
 * cleared defaults. The oval button leaves the cell alone and paints underneath the image instead.
 */
#include "CocoaX/NSUIToolButton.h"

#include "AppKit/NSGraphicsContext.h"
#include "CocoaX/CocoaXVerify.h"

NSUIToolButton::NSUIToolButton(QWidget* parent) : NSButton(parent)
{
    initCellAttributes(buttonCell());
}

bool NSUIToolButton::setDefaultCellAttributes(NSButtonCell* buttonCell)
{
    if (!CocoaXVerifyText(buttonCell != nullptr, "buttonCell"))
        return false;
    buttonCell->setBezelStyle(NSShadowlessSquareBezelStyle);
    buttonCell->setImagePosition(NSImageOnly);
    buttonCell->setBezeled(false);
    buttonCell->setBordered(false);
    buttonCell->setTitle(QString());
    // Both masks and the separate lighting attributes are cleared, leaving the cell no pressed or
    // on-state look of its own.
    buttonCell->setHighlightsBy(NSNoCellMask);
    buttonCell->setShowsStateBy(NSNoCellMask);
    buttonCell->setCellAttribute(NSCellLightsByBackground, 0);
    buttonCell->setCellAttribute(NSCellLightsByGray, 0);
    buttonCell->setCellAttribute(NSCellLightsByContents, 0);
    return true;
}

bool NSUIToolButton::hasOnlyOneImage() const
{
    return alternateImage() == nullptr;
}

void NSUIToolButton::initCellAttributes(NSButtonCell* buttonCell)
{
    // A nil cell therefore logs twice: once inside the defaults and once here.
    CocoaXVerifyText(setDefaultCellAttributes(buttonCell),
                     " code : [NSUIToolButton setDefaultCellAttributes:buttonCell]");
}

NSUIToggleButton::NSUIToggleButton(QWidget* parent) : NSUIToolButton(parent)
{
    initToggleAttributes(buttonCell());
}

void NSUIToggleButton::initToggleAttributes(NSButtonCell* buttonCell)
{
    // Must follow the base constructor, which sets this same attribute to 0.
    buttonCell->setCellAttribute(NSCellLightsByContents, 1);
    buttonCell->setCellAttribute(NSCellChangesContents, 1);
}

NSUIOvalToolButton::NSUIOvalToolButton(QWidget* parent) : NSUIToolButton(parent) {}

void NSUIOvalToolButton::drawRect(NSRect dirtyRect)
{
    // A button with an alternate image already shows its state through that image. The ellipse
    // fills the whole bounds, not the dirty part, and goes first so the image lies over it.
    if (hasOnlyOneImage())
        drawBackground(bounds(), state());
    NSUIToolButton::drawRect(dirtyRect);
}

void NSUIOvalToolButton::drawBackground(NSRect rect, int state)
{
    CGContextRef context = NSCurrentCGContext();
    if (context == nullptr)
        return;
    // Saved so that the fill colour does not leak into the button drawing that follows.
    CGContextSaveGState(context);
    // Any non-zero state takes the tint, so a mixed state of -1 looks the same as on.
    if (state != 0) {
        const QColor tint = NSColorForControlTint(NSCurrentControlTint());
        CGContextSetRGBFillColor(context, static_cast<CGFloat>(tint.redF()),
                                 static_cast<CGFloat>(tint.greenF()),
                                 static_cast<CGFloat>(tint.blueF()), 0.8f);
    } else {
        CGContextSetRGBFillColor(context, 0.1f, 0.1f, 0.1f, 0.8f);
    }
    CGContextFillEllipseInRect(context, rect);
    CGContextRestoreGState(context);
}

NS_REGISTER_CLASS(NSUIToolButton);
NS_REGISTER_CLASS(NSUIToggleButton);
NS_REGISTER_CLASS(NSUIOvalToolButton);

bool import_NSUIToolButton()
{
    return true;
}
