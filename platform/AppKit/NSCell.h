// Cells: the painter classes of the controls. A cell keeps a control's settings and value and
// knows how to draw and track itself in a frame of the view that hosts it; it is no widget.
// Controls own one cell; boxes may keep several cells of their own (attachments).
//
// Frames given to a cell's drawing and tracking are rectangles of the hosting view's bounds, y
// upward, as the view's own drawRect: and event points are. A cell draws through the current
// graphics context (the one the view's drawRect: runs in), and it tracks a click from the
// view's mouse events: the view hands over its mouseDown:, each mouseDragged: and the mouseUp:.
//
// Main thread only.
#pragma once

#include "AppKit/NSFont.h"
#include "AppKit/NSGeometry.h"
#include "AppKit/NSObjCRuntime.h"
#include "AppKit/NSView.h"

#include <QColor>
#include <QPalette>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QVariant>

class NSEvent;
class QPainter;
class QWidget;

// Control tints, as the platform numbers them.
enum NSControlTint : int {
    NSDefaultControlTint = 0,
    NSBlueControlTint = 1,
    NSGraphiteControlTint = 6,
    NSClearControlTint = 7,
};

// The user's current control tint: the setting "AppleAquaColorVariant" of the user defaults when
// it names a tint, else blue.
NSControlTint NSCurrentControlTint();
// The colour of a tint in calibrated RGB, opaque (clear is a light grey at alpha 0.3, default is
// the current tint's colour).
QColor NSColorForControlTint(int tint);
// `current` with `tint` as its highlight, as tinted controls show it; the default tint gives
// the platform's own palette back.
QPalette NSPaletteForControlTint(const QPalette& current, int tint);

// Cell states; mixed only where the cell allows it.
enum : int {
    NSMixedState = -1,
    NSOffState = 0,
    NSOnState = 1,
};

// Sends `action` to `target` with `sender` as the argument, now: what the shared application's
// sendAction:to:from: does for an explicit target. NO (and nothing sent) for a nil target, a null
// action or a target that does not answer the action.
bool NSSendActionToTarget(const SEL& action, QObject* target, QObject* sender);

class NSCell : public QObject {
    Q_OBJECT
public:
    explicit NSCell(QObject* parent = nullptr);
    ~NSCell() override;

    // Target (not retained: a destroyed target reads as nil) and action.
    Q_INVOKABLE QObject* target() const { return mTarget.data(); }
    Q_INVOKABLE void setTarget(QObject* target) { mTarget = target; }
    SEL action() const { return mAction; }
    void setAction(const SEL& action) { mAction = action; }

    // The control the cell belongs to; nil for a cell kept by a box. Actions name it as sender.
    NSView* controlView() const { return mControlView.data(); }
    void setControlView(NSView* view) { mControlView = view; }

    Q_INVOKABLE bool isEnabled() const { return mEnabled; }
    Q_INVOKABLE void setEnabled(bool enabled) { mEnabled = enabled; }
    Q_INVOKABLE bool isContinuous() const { return mContinuous; }
    Q_INVOKABLE void setContinuous(bool continuous) { mContinuous = continuous; }
    Q_INVOKABLE bool isHighlighted() const { return mHighlighted; }
    Q_INVOKABLE void setHighlighted(bool highlighted) { mHighlighted = highlighted; }
    Q_INVOKABLE int tag() const { return mTag; }
    Q_INVOKABLE void setTag(int tag) { mTag = tag; }
    Q_INVOKABLE int controlSize() const { return mControlSize; }
    Q_INVOKABLE void setControlSize(int size) { mControlSize = size; }
    Q_INVOKABLE int controlTint() const { return mControlTint; }
    Q_INVOKABLE void setControlTint(int tint) { mControlTint = tint; }

    // The state: on, off, or mixed when allowed (a mixed state set on a cell that does not allow
    // it reads as on). Any non-zero value other than -1 is on.
    Q_INVOKABLE int state() const { return mState; }
    Q_INVOKABLE virtual void setState(int state);
    Q_INVOKABLE bool allowsMixedState() const { return mAllowsMixedState; }
    Q_INVOKABLE void setAllowsMixedState(bool allows) { mAllowsMixedState = allows; }

    // Values. The base keeps an object value; numeric getters read it (0 when it is no number),
    // numeric setters store a number.
    Q_INVOKABLE virtual QVariant objectValue() const { return mObjectValue; }
    Q_INVOKABLE virtual void setObjectValue(const QVariant& value) { mObjectValue = value; }
    Q_INVOKABLE virtual int intValue() const;
    Q_INVOKABLE virtual float floatValue() const;
    Q_INVOKABLE virtual double doubleValue() const;
    Q_INVOKABLE virtual QString stringValue() const;
    Q_INVOKABLE virtual void setIntValue(int value);
    Q_INVOKABLE virtual void setFloatValue(float value);
    Q_INVOKABLE virtual void setDoubleValue(double value);
    Q_INVOKABLE virtual void setStringValue(const QString& value);

    // The size the cell needs, in points.
    virtual NSSize cellSize() const { return NSMakeSize(0, 0); }

    // Draws the cell in `cellFrame` (bounds of `controlView`, y up) through the current graphics
    // context; nothing without one or for an empty frame.
    virtual void drawWithFrame(NSRect cellFrame, NSView* controlView) const;

    // trackMouse:inRect:ofView:untilMouseUp:, driven by the view's events: the view calls
    // trackMouseDown with its mouseDown: event, then trackMouseDragged with each mouseDragged:
    // and trackMouseUp with the mouseUp:. The frame and view given on the press hold until the
    // release. A disabled cell does not track (NO). A mouse-up inside the frame (as
    // NSMouseInRect counts it) is a click.
    bool trackMouseDown(NSEvent* event, NSRect cellFrame, NSView* controlView);
    void trackMouseDragged(NSEvent* event);
    void trackMouseUp(NSEvent* event);
    bool isTracking() const { return mTracking; }

    // The steps of a tracked click, at points of the view's bounds: begin on the press, continue
    // on each drag, stop on the release (`inside`: the mouse went up inside the frame). The
    // base highlights while the mouse is inside and, on a release inside, sends the action.
    virtual void startTracking(NSPoint point, NSRect frame);
    virtual void continueTracking(NSPoint point, NSRect frame);
    virtual void stopTracking(NSPoint point, NSRect frame, bool inside);

    // Sends the cell's action to its target with `sender` (the control, or the cell itself for a
    // cell kept by a box). NO when nothing was sent.
    bool sendAction(QObject* sender);

protected:
    // The drawing of the base drawWithFrame:inView:, with a painter over the view's pixels: `frame`
    // is the cell frame in those pixels (y down) and `view` the view drawn in (for its style).
    // Nothing by default.
    virtual void paintWithFrame(const QRectF& frame, QPainter& painter, QWidget* view) const;
    // The sender of the cell's actions: its control, else the cell itself.
    QObject* actionSender();

    QPointer<QObject> mTarget;
    SEL mAction;
    QPointer<NSView> mControlView;
    QVariant mObjectValue;
    int mState = NSOffState;
    int mTag = 0;
    int mControlSize = NSRegularControlSize;
    int mControlTint = NSDefaultControlTint;
    bool mEnabled = true;
    bool mContinuous = false;
    bool mHighlighted = false;
    bool mAllowsMixedState = false;

private:
    NSPoint trackedPoint(NSEvent* event) const;

    QPointer<NSView> mTrackView;
    NSRect mTrackFrame{{0, 0}, {0, 0}};
    bool mTracking = false;
};
