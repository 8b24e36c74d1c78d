/*
 * Supplies what cells have in common: tint colours, values, mouse tracking and sending the action.
 * Numeric and text getters all derive from the single object value, and the typed setters write to
 * it. Tracking runs from a press, which records the view and frame, through drags to a release,
 * which ends it; the start, continue and stop steps are where a cell reacts. A release inside the
 * frame sends the action to the target, if the target responds to it.
 */
#include "AppKit/NSCell.h"

#include "AppKit/NSEvent.h"
#include "AppKit/NSGraphicsContext.h"
#include "AppKit/NSUserDefaults.h"
#include "AppKit/NSView.h"
#include "CoreGraphics/CoreGraphicsQt.h"

#include <QLocale>
#include <QPainter>

NSControlTint NSCurrentControlTint()
{
    const int tint = NSUserDefaults::standardUserDefaults()->integerForKey(
        QStringLiteral("AppleAquaColorVariant"));
    // Any other stored number, including one that names no tint, falls back to blue.
    if (tint == NSGraphiteControlTint || tint == NSBlueControlTint || tint == NSClearControlTint)
        return static_cast<NSControlTint>(tint);
    return NSBlueControlTint;
}

QColor NSColorForControlTint(int tint)
{
    switch (tint) {
    case NSBlueControlTint:
        return QColor::fromRgbF(0.22f, 0.46f, 0.84f, 1.0f);
    case NSGraphiteControlTint:
        return QColor::fromRgbF(0.50f, 0.54f, 0.59f, 1.0f);
    case NSClearControlTint:
        return QColor::fromRgbF(0.85f, 0.85f, 0.85f, 0.3f);
    default:
        // This recursion ends after one step, because NSCurrentControlTint returns only the three
        // tints handled above.
        return NSColorForControlTint(NSCurrentControlTint());
    }
}

QPalette NSPaletteForControlTint(const QPalette& current, int tint)
{
    // An empty palette sets no roles of its own, so a widget given it goes back to inherited
    // colours.
    if (tint == NSDefaultControlTint)
        return QPalette();
    QPalette tinted = current;
    tinted.setColor(QPalette::Highlight, NSColorForControlTint(tint));
    return tinted;
}

bool NSSendActionToTarget(const SEL& action, QObject* target, QObject* sender)
{
    if (target == nullptr || action.isNull() || !respondsToSelector(target, action))
        return false;
    return NSInvokeSelector(target, action, {NSArg(sender)});
}

NSCell::NSCell(QObject* parent) : QObject(parent) {}

NSCell::~NSCell() = default;

// Stores only off, on or mixed: mixed turns into on when it is not allowed, and so does any
// unknown number.
void NSCell::setState(int state)
{
    if (state == NSMixedState && !mAllowsMixedState)
        state = NSOnState;
    else if (state != NSMixedState && state != NSOffState)
        state = NSOnState;
    mState = state;
}

int NSCell::intValue() const
{
    // The cast drops the fraction towards zero: 2.9 gives 2 and -2.9 gives -2.
    return static_cast<int>(doubleValue());
}

float NSCell::floatValue() const
{
    return static_cast<float>(doubleValue());
}

double NSCell::doubleValue() const
{
    bool ok = false;
    const QVariant value = objectValue();
    const double number = value.toDouble(&ok);
    // A value that does not convert, such as the text abc, reads as zero.
    return ok ? number : 0.0;
}

QString NSCell::stringValue() const
{
    const QVariant value = objectValue();
    // The C locale keeps the decimal point a dot whatever the user's settings, and the shortest
    // form writes 0.1 as 0.1 rather than with trailing digits.
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float)
        return QLocale::c().toString(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    return value.toString();
}

void NSCell::setIntValue(int value)
{
    setObjectValue(value);
}

void NSCell::setFloatValue(float value)
{
    setObjectValue(static_cast<double>(value));
}

void NSCell::setDoubleValue(double value)
{
    setObjectValue(value);
}

void NSCell::setStringValue(const QString& value)
{
    setObjectValue(value);
}

void NSCell::drawWithFrame(NSRect cellFrame, NSView* controlView) const
{
    CGContextPaintWithQPainter(
        NSCurrentCGContext(), cellFrame, [&](QPainter& painter, const QTransform& toPixels) {
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.setRenderHint(QPainter::TextAntialiasing);
            // The painter works in pixels, so the frame is mapped before it is handed on.
            paintWithFrame(toPixels.mapRect(QRectF(cellFrame.origin.x, cellFrame.origin.y,
                                                   cellFrame.size.width, cellFrame.size.height)),
                           painter, controlView);
        });
}

void NSCell::paintWithFrame(const QRectF&, QPainter&, QWidget*) const {}

NSPoint NSCell::trackedPoint(NSEvent* event) const
{
    const NSPoint location = event->locationInWindow();
    // A null source view means window coordinates, which are converted to the tracked view's own
    // so they can be compared with the frame.
    return mTrackView ? mTrackView->convertPoint_fromView(location, nullptr) : location;
}

bool NSCell::trackMouseDown(NSEvent* event, NSRect cellFrame, NSView* controlView)
{
    if (event == nullptr || controlView == nullptr || !mEnabled)
        return false;
    // View and frame are set before the first point is converted, and the same frame serves until
    // the release, even if the view's bounds change meanwhile.
    mTrackView = controlView;
    mTrackFrame = cellFrame;
    mTracking = true;
    startTracking(trackedPoint(event), cellFrame);
    return true;
}

void NSCell::trackMouseDragged(NSEvent* event)
{
    if (!mTracking || event == nullptr)
        return;
    continueTracking(trackedPoint(event), mTrackFrame);
}

void NSCell::trackMouseUp(NSEvent* event)
{
    if (!mTracking || event == nullptr)
        return;
    const NSPoint point = trackedPoint(event);
    // Tracking ends before stopTracking runs, so events arriving while the action executes are not
    // taken for part of this click.
    mTracking = false;
    stopTracking(point, mTrackFrame, NSMouseInRect(point, mTrackFrame, false));
}

void NSCell::startTracking(NSPoint point, NSRect frame)
{
    mHighlighted = NSMouseInRect(point, frame, false);
}

// Dragging out of the frame clears the highlight and dragging back in restores it.
void NSCell::continueTracking(NSPoint point, NSRect frame)
{
    mHighlighted = NSMouseInRect(point, frame, false);
}

void NSCell::stopTracking(NSPoint, NSRect, bool inside)
{
    mHighlighted = false;
    if (inside)
        sendAction(actionSender());
}

// Without a control view, the cell itself is the sender.
QObject* NSCell::actionSender()
{
    return mControlView ? static_cast<QObject*>(mControlView.data()) : this;
}

bool NSCell::sendAction(QObject* sender)
{
    return NSSendActionToTarget(mAction, mTarget.data(), sender);
}
