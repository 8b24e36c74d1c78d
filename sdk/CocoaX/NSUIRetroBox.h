// Retro boxes: flat, dark boxes that paint their own fill and one-point border, write their
// title small and bold in the top right corner, and carry a row of small button and slider
// cells along their top edge. The reset box adds a reset button and a target that hears resets
// and changes; the reset lock box adds a lock button whose state is the lock.
//
// The design's initialisation hooks run in the constructors, base first (so setBoxDefaults has
// no separate override point: a subclass sets its defaults in its own constructor). The reset
// and lock buttons are added by awakeFromNib, which the interface builders call.
//
// Main thread only.
#pragma once

#include "AppKit/NSBox.h"
#include "AppKit/NSButtonCell.h"
#include "AppKit/NSSliderCell.h"
#include "CocoaX/NSViewCellAttachments.h"
#include "CoreG/CoreGeometry.h"

#include <QFont>
#include <QPointer>

// The text attributes of box titles: bold system font at the mini control size, grey 0.1 at
// alpha 0.8, left aligned, truncated at the tail.
struct NSUIRetroBoxTitleAttributes {
    QFont font;
    QColor color;
};

class NSUIRetroBox : public NSBox {
    Q_OBJECT
public:
    explicit NSUIRetroBox(QWidget* parent = nullptr);
    ~NSUIRetroBox() override;

    static float borderWidth() { return 1; }
    static float constAttachmentsMargin() { return 2; }
    static float constTitleMargin() { return 2; }
    static float constButtonCellMargin() { return 4; }

    // A new button cell of `type`: shadowless square, image only, no bezel or border, no title,
    // the image; with a down image, that as the alternate image, highlighting by nothing and
    // lighting by its contents. Then action and target. Images are named pictures of the bundle.
    static NSButtonCell* buttonCellType(int type, const QString& upImage, const QString& downImage,
                                        const SEL& action, QObject* target);
    // A new mini slider cell of `count` values 0..count-1 with that many ticks, tick values only,
    // continuous, ticks above, value 0, then action and target.
    static NSSliderCell* kindSliderCell(int count, const SEL& action, QObject* target);
    static const NSUIRetroBoxTitleAttributes& titleTextAttributesOfClass();
    virtual const NSUIRetroBoxTitleAttributes& titleTextAttributes() const;

    Q_INVOKABLE virtual void awakeFromNib();

    void setBoxFillColor(const CoreGeometry::color_4D& color);
    CoreGeometry::color_4D boxFillColor() const { return mFillColor; }
    void setBoxBorderColor(const CoreGeometry::color_4D& color);
    CoreGeometry::color_4D boxBorderColor() const { return mBorderColor; }
    float leftButtonX() const { return mLeftButtonX; }

    // Places a cell in the top row: x = origin x + the next free x, y = origin y + bounds
    // height - height - margin; the next free x then moves by width + margin. Returns the cell.
    NSCell* addAttachmentCell(NSCell* cell, NSPoint origin, NSSize size, float margin);
    NSCell* addAttachmentCell(NSCell* cell);
    NSCell* addButtonCell(NSCell* cell);
    // Width 20 x the slider's maximum truncated (at least 0), height 12; nil logs "sliderCell".
    NSSliderCell* addSliderCell(NSSliderCell* cell);
    // Momentary push-in (7) with the box as target.
    NSButtonCell* addPushButton(const QString& image, const QString& downImage, const SEL& action);
    NSButtonCell* addPushButton(const QString& image, const SEL& action);
    // Toggle (2), keeping its on or off state, with the box as target.
    NSButtonCell* addPushOnOffButton(const QString& image, const QString& onImage,
                                     const SEL& action);
    NSSliderCell* addIntSliderCell(int count, const SEL& action);
    NSPoint attachmentOrigin(const NSCell* cell) const;
    const NSViewCellAttachments& attachments() const { return mAttachments; }

    void drawRect(NSRect dirtyRect) override;
    void drawBackground(const NSRect& dirtyRect);
    void drawTitleText(const NSRect& bounds);
    void drawAttachments(const NSRect& dirtyRect);
    // The title placement hook: the title ends constTitleMargin from the right edge.
    virtual NSRect adjustTitleRectSelf(const NSRect& titleRect) const;
    // A rounded rectangle with oval size min(width, height) x 0.5 x (0.05 + radius), filled and
    // stroked at width 1.
    static void drawRoundRect(CGContextRef context, NSRect boxRect, NSRect roundRect,
                              const CoreGeometry::color_4D& fillColor,
                              const CoreGeometry::color_4D& strokeColor, float radius);

    // The title's rectangle as last drawn (bottom-up), for tests and subclasses.
    NSRect lastTitleRect() const { return mLastTitleRect; }

    // Clicks go to the attached cells first; others get the box's normal handling (the view's:
    // up the responder chain).
    void mouseDown(NSEvent* event) override;
    void mouseDragged(NSEvent* event) override;
    void mouseUp(NSEvent* event) override;

private:
    void initBoxAttributes();

    NSViewCellAttachments mAttachments;
    float mLeftButtonX = 0;
    CoreGeometry::color_4D mBorderColor{0, 0, 0, 1};
    CoreGeometry::color_4D mFillColor{0, 0, 0, 1};
    NSRect mLastTitleRect = NSMakeRect(0, 0, 0, 0);
};

class NSUIResetBox : public NSUIRetroBox {
    Q_OBJECT
public:
    explicit NSUIResetBox(QWidget* parent = nullptr);

    // Not retained: a destroyed target reads as nil.
    Q_INVOKABLE QObject* target() const { return mTarget.data(); }
    Q_INVOKABLE void setTarget(QObject* target) { mTarget = target; }
    Q_INVOKABLE SEL action() const { return mAction; }
    Q_INVOKABLE void setAction(const SEL& action) { mAction = action; }
    Q_INVOKABLE bool acceptsFirstMouse(QObject*) const { return true; }

    // Logs " code : mTarget" without a target, then adds the reset button (leftmost).
    void awakeFromNib() override;
    // The box's action to its target with `object`, waiting.
    Q_INVOKABLE void performTargetActionWithObject(const QVariant& object);
    // The reset button's action: resetBoxControls: to the box itself when it answers it (a
    // direct call with the button), else queued to the target with the box.
    Q_INVOKABLE void buttonResetBoxControls(QObject* sender);
    // The change report: changedBoxControls: to the box itself when it answers it (a direct call
    // with the object), else to the target with the box, waiting.
    Q_INVOKABLE void performChangedBoxControlsNotification(QObject* object);

    NSButtonCell* resetButton() const { return mResetButton.data(); }

private:
    QPointer<QObject> mTarget;
    SEL mAction;
    QPointer<NSButtonCell> mResetButton;
};

class NSUIResetLockBox : public NSUIResetBox {
    Q_OBJECT
public:
    explicit NSUIResetLockBox(QWidget* parent = nullptr);

    // The reset box's, then the lock button after the reset button.
    void awakeFromNib() override;
    // The lock button's state; without one, logs " code : mLockButton!=nil" and answers NO.
    Q_INVOKABLE bool controlsLocked() const;
    Q_INVOKABLE void setControlsLocked(bool locked);
    // The lock button's action: the button keeps its own state.
    Q_INVOKABLE void buttonLockControls(QObject* sender);

    NSButtonCell* lockButton() const { return mLockButton.data(); }

private:
    QPointer<NSButtonCell> mLockButton;
};

bool import_NSUIRetroBox();
bool import_NSUIResetBox();
bool import_NSUIResetLockBox();
