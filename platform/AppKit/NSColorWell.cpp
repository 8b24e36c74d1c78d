/*
 * Links colour wells to one lazily made colour dialog. A click toggles a well's activation;
 * activating it registers it with the panel, loads its colour into the dialog and shows it. From
 * then on each colour change made in the dialog reaches the active well, which stores it, repaints
 * and sends its action. Colours set from code travel the other way, and a flag in the panel stops
 * them from echoing back as picks.
 */
#include "AppKit/NSColorWell.h"

#include "AppKit/NSEvent.h"
#include "AppKit/NSGraphicsContext.h"
#include "CoreGraphics/CoreGraphicsQt.h"

#include <QApplication>
#include <QColorDialog>
#include <QPainter>

namespace {

// Set on first use and cleared by the panel's destructor; non-null means a panel exists.
NSColorPanel* gSharedPanel = nullptr;

NSColor ColorFromQt(const QColor& color)
{
    const QColor rgb = color.toRgb();
    return NSColor::colorWithCalibratedRed(rgb.redF(), rgb.greenF(), rgb.blueF(), rgb.alphaF());
}

QColor QtColorOf(const NSColor& color)
{
    return color.isNil() ? QColor(Qt::black) : color.qColor();
}

} // namespace

NSColorPanel* NSColorPanel::sharedColorPanel()
{
    if (gSharedPanel == nullptr)
        gSharedPanel = new NSColorPanel;
    return gSharedPanel;
}

bool NSColorPanel::sharedColorPanelExists()
{
    return gSharedPanel != nullptr;
}

// Parented to the application object, so that must exist before the first use. The dialog itself
// has no parent and is deleted by the destructor. With no buttons there is nothing to confirm:
// currentColorChanged reports each change as it happens.
NSColorPanel::NSColorPanel() : QObject(qApp), mDialog(new QColorDialog)
{
    mDialog->setOption(QColorDialog::DontUseNativeDialog);
    mDialog->setOption(QColorDialog::NoButtons);
    mDialog->setModal(false);
    mDialog->setWindowTitle(QStringLiteral("Colors"));
    connect(mDialog, &QColorDialog::currentColorChanged, this, &NSColorPanel::dialogColorChanged);
}

NSColorPanel::~NSColorPanel()
{
    delete mDialog;
    // Wells destroyed after the panel test this pointer, so it must not be left dangling.
    gSharedPanel = nullptr;
}

bool NSColorPanel::showsAlpha() const
{
    return mDialog->testOption(QColorDialog::ShowAlphaChannel);
}

void NSColorPanel::setShowsAlpha(bool shows)
{
    mDialog->setOption(QColorDialog::ShowAlphaChannel, shows);
}

NSColor NSColorPanel::color() const
{
    return ColorFromQt(mDialog->currentColor());
}

void NSColorPanel::setColor(const NSColor& color)
{
    // setCurrentColor emits currentColorChanged before it returns. Without the flag,
    // dialogColorChanged would hand the colour back to the active well, overwrite its original
    // colour space or nil, and send its action.
    mSettingColor = true;
    mDialog->setCurrentColor(QtColorOf(color));
    mSettingColor = false;
}

bool NSColorPanel::isVisible() const
{
    return mDialog->isVisible();
}

void NSColorPanel::orderFront(QObject*)
{
    mDialog->show();
    mDialog->raise();
}

void NSColorPanel::close()
{
    mDialog->hide();
}

NSColorWell* NSColorPanel::activeWell() const
{
    return mActiveWell.data();
}

void NSColorPanel::setActiveWell(NSColorWell* well)
{
    NSColorWell* before = mActiveWell.data();
    // Assigned before the repaint request, because a well's border depends on isActive, which
    // reads this pointer. Repainting the newly active well is left to activate.
    mActiveWell = well;
    if (before != nullptr && before != well)
        before->setNeedsDisplay(true);
}

void NSColorPanel::dialogColorChanged(const QColor& color)
{
    if (mSettingColor || mActiveWell.isNull())
        return;
    // Without the opacity slider the panel picks opaque colours only; the well takes the
    // panel's answer as it is.
    mActiveWell->takeColorFromPanel(ColorFromQt(color));
}

NSColorWell::NSColorWell(QWidget* parent) : NSControl(parent) {}

// Asks whether a panel exists first, so destroying a well never creates one.
NSColorWell::~NSColorWell()
{
    if (NSColorPanel::sharedColorPanelExists() &&
        NSColorPanel::sharedColorPanel()->activeWell() == this)
        NSColorPanel::sharedColorPanel()->setActiveWell(nullptr);
}

// Does not send the action; that is kept for colours picked in the panel.
void NSColorWell::setColor(const NSColor& color)
{
    mColor = color;
    if (isActive())
        NSColorPanel::sharedColorPanel()->setColor(color);
    setNeedsDisplay(true);
}

bool NSColorWell::isActive() const
{
    return NSColorPanel::sharedColorPanelExists() &&
           NSColorPanel::sharedColorPanel()->activeWell() == this;
}

void NSColorWell::activate(bool)
{
    // One panel serves one well at a time, so every activation is exclusive here.
    NSColorPanel* panel = NSColorPanel::sharedColorPanel();
    // The old well is unhooked before the dialog changes colour, so the panel already belongs to
    // this well when it shows the new one.
    panel->setActiveWell(this);
    panel->setColor(mColor);
    panel->orderFront(this);
    setNeedsDisplay(true);
}

// Leaves the panel on screen; with no active well, later picks are dropped.
void NSColorWell::deactivate()
{
    if (isActive())
        NSColorPanel::sharedColorPanel()->setActiveWell(nullptr);
    setNeedsDisplay(true);
}

void NSColorWell::setBordered(bool bordered)
{
    mBordered = bordered;
    setNeedsDisplay(true);
}

// Unlike the base control's click, this sends no action, since toggling changes no colour.
void NSColorWell::performClick(QObject*)
{
    if (!isEnabled())
        return;
    if (isActive())
        deactivate();
    else
        activate(true);
}

void NSColorWell::takeColorFromPanel(const NSColor& color)
{
    // Stored directly, as setColor would push the colour back into the panel it came from. It is
    // stored before the action goes out, so a target that reads the well sees the new colour.
    mColor = color;
    setNeedsDisplay(true);
    sendAction(action(), target());
}

void NSColorWell::drawRect(NSRect)
{
    const NSRect b = bounds();
    CGContextPaintWithQPainter(
        NSCurrentCGContext(), b, [&](QPainter& painter, const QTransform& t) {
            // The transform takes the y-up bounds to the painter's y-down pixels; mapRect returns
            // an upright rectangle even when the axis flips.
            paintWell(painter,
                      t.mapRect(QRectF(b.origin.x, b.origin.y, b.size.width, b.size.height)));
        });
}

void NSColorWell::paintWell(QPainter& painter, QRectF frame) const
{
    if (mBordered) {
        painter.fillRect(frame, isActive() ? QColor(90, 90, 90) : QColor(200, 200, 200));
        painter.setPen(QColor(80, 80, 80));
        // The half-pixel inset centres a one-pixel line on the pixels at the edge. The colour area
        // is then inset by 4 on each side: a 44 x 24 frame leaves 36 x 16.
        painter.drawRect(frame.adjusted(0.5, 0.5, -0.5, -0.5));
        frame = frame.adjusted(4, 4, -4, -4);
    }
    // A translucent colour shows over a checkerboard in its left half.
    const QColor shown = QtColorOf(mColor);
    if (shown.alphaF() < 1.0f) {
        const QRectF left(frame.left(), frame.top(), frame.width() / 2, frame.height());
        painter.fillRect(left, Qt::white);
        painter.save();
        // Cuts off squares that overrun the half: with a width of 18, the square starting at 16
        // would reach 20. The restore lifts the clip so the final fill covers both halves.
        painter.setClipRect(left);
        for (int y = 0; y < frame.height(); y += 4)
            for (int x = 0; x < left.width(); x += 4)
                if (((x + y) / 4) % 2 == 0)
                    painter.fillRect(QRectF(left.left() + x, frame.top() + y, 4, 4), Qt::black);
        painter.restore();
    }
    painter.fillRect(frame, shown);
}

void NSColorWell::mouseDown(NSEvent* event)
{
    if (!isEnabled()) {
        NSControl::mouseDown(event);
        return;
    }
    mPressed = true;
}

void NSColorWell::mouseUp(NSEvent* event)
{
    if (!mPressed) {
        NSControl::mouseUp(event);
        return;
    }
    // Cleared whether or not the release is inside, so dragging out and letting go cancels the
    // click. performClick checks the enabled flag again, in case the well was disabled during the
    // press.
    mPressed = false;
    if (NSMouseInRect(convertPoint_fromView(event->locationInWindow(), nullptr), bounds(), false))
        performClick(this);
}
