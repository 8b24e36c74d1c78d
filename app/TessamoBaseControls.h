// The application's slider family.
//
// Every member reports to its target by performing the action on the main thread and waiting
// until it has run. The cell sliders keep small push buttons inside their own frame, at the
// start of the track (left of a horizontal slider, top of a vertical one); the track is
// shortened by the room they take, and a press on a button never reaches the knob. The default
// sliders carry a reset button, know their default value and show whether they stand at it:
// graphite tint at the default, blue elsewhere. The leaves differ only in their default, their
// range or how they reset.
//
// Construction is the attribute hook: each level sets up its own attributes after its base's
// (the cell slider starts with no buttons, the default slider adds its reset button, the scale
// slider sets its range), so a slider made in code and one made by the interface loader are
// alike.
//
// Main thread only.
#pragma once

#include "AppKit/NSButtonCell.h"
#include "AppKit/NSImage.h"
#include "CocoaX/NSUISliderBase.h"
#include "CocoaX/NSViewCellAttachments.h"

#include <memory>

// The gaps around attached buttons, each an (x, y) pair in points.
inline constexpr NSSize ConstHorizontalButtonMargin{2, 0};
inline constexpr NSSize ConstVerticalButtonMargin{0, 1};

class TessamoBaseSlider : public NSUIClearSlider {
    Q_OBJECT
public:
    explicit TessamoBaseSlider(QWidget* parent = nullptr);

    // A new button cell for a slider: the given type, a shadowless square bezel, image only, no
    // bezel or border, an empty title, `up` as its image and `down` (when given) as its
    // alternate image, no highlighting, and the action to the target. The caller owns it (a
    // slider that attaches it takes it over).
    static NSButtonCell* buttonCellType_upImage_withDownImage_withAction_withTarget(
        int type, std::shared_ptr<NSImage> up, std::shared_ptr<NSImage> down, const SEL& action,
        QObject* target);

    // Performs the action on the target on the main thread with `object`, waiting until it has
    // run. Without a target ("[self target]") or an action (" code : [self action]") it logs and
    // sends nothing.
    Q_INVOKABLE void performTargetActionWithObject(QObject* object);
};

// Nothing of its own: a kind the interface files name.
class TessamoKindSlider : public TessamoBaseSlider {
    Q_OBJECT
public:
    explicit TessamoKindSlider(QWidget* parent = nullptr);
};

class TessamoCellSlider : public TessamoBaseSlider {
    Q_OBJECT
public:
    explicit TessamoCellSlider(QWidget* parent = nullptr);
    ~TessamoCellSlider() override;

    Q_INVOKABLE bool isVerticalSlider() const { return isVertical(); }

    // Places the cell after the buttons already attached (edge to edge) and takes it over;
    // answers it.
    NSButtonCell* addButtonCell(NSButtonCell* cell);
    // A momentary push-in button with the slider as its target.
    NSButtonCell* addPushButton_withDownImage_withAction(std::shared_ptr<NSImage> up,
                                                         std::shared_ptr<NSImage> down,
                                                         const SEL& action);
    NSButtonCell* addPushButton_withAction(std::shared_ptr<NSImage> up, const SEL& action);

    // How far the attached buttons reach from the slider's origin.
    NSPoint buttonsOrigin() const { return mOrigin; }
    const NSViewCellAttachments& attachments() const { return mAttachments; }

    // Where the slider's own track goes inside `rect` (bounds coordinates, y up): a horizontal
    // track starts after the buttons and the margin, a vertical one is shorter by the buttons.
    NSRect sliderCellRect(NSRect rect) const;
    NSRect sliderCellFrame() const { return sliderCellRect(frame()); }
    NSRect sliderCellBounds() const { return sliderCellRect(bounds()); }
    // The bounds; for a vertical slider only the buttons' height, moved by -1 on both axes.
    NSRect buttonCellBounds() const;
    // Fits the track to sliderCellBounds and the buttons to the bounds.
    void recalculateSliderCell();

    void drawRect(NSRect dirtyRect) override;
    // A press on an attached button is the button's alone; elsewhere the slider's own handling
    // (report, then knob tracking) runs.
    void mouseDown(NSEvent* event) override;
    void mouseDragged(NSEvent* event) override;
    void mouseUp(NSEvent* event) override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void drawAttachments(NSRect dirtyRect);
    void drawCell(NSCell* cell);
    // Places the buttons again, in order, for the present orientation (a slider made before its
    // frame was set learns it is vertical only then).
    void layOutButtons();

    NSViewCellAttachments mAttachments;
    NSPoint mOrigin{0, 0};
    bool mLaidOutVertical = false;
};

class TessamoDefaultSlider : public TessamoCellSlider {
    Q_OBJECT
public:
    explicit TessamoDefaultSlider(QWidget* parent = nullptr);

    // The integer 0 here; each leaf answers its own double.
    Q_INVOKABLE virtual QVariant defaultObjectValue() const;
    // YES when the value equals the default (NaN on either side counts as equal).
    Q_INVOKABLE bool hasDefaultValue() const;
    // Graphite at the default, blue elsewhere.
    Q_INVOKABLE void updateCellTint();
    // Sets the default (retinting), then performs the action with `sender`.
    Q_INVOKABLE virtual void resetDefaultValue(QObject* sender);

    void mouseDown(NSEvent* event) override;

protected:
    // Every value change, in code or by the knob, retints.
    void valueChanged() override;
};

class TessamoDefaultZeroSlider : public TessamoDefaultSlider {
    Q_OBJECT
public:
    explicit TessamoDefaultZeroSlider(QWidget* parent = nullptr);
    QVariant defaultObjectValue() const override { return 0.0; }
};

class TessamoDefaultOneSlider : public TessamoDefaultSlider {
    Q_OBJECT
public:
    explicit TessamoDefaultOneSlider(QWidget* parent = nullptr);
    QVariant defaultObjectValue() const override { return 1.0; }
};

class TessamoNormalSlider : public TessamoDefaultSlider {
    Q_OBJECT
public:
    explicit TessamoNormalSlider(QWidget* parent = nullptr);
    QVariant defaultObjectValue() const override { return 0.5; }
};

class TessamoNormalOneSlider : public TessamoDefaultSlider {
    Q_OBJECT
public:
    explicit TessamoNormalOneSlider(QWidget* parent = nullptr);
    QVariant defaultObjectValue() const override { return 1.0; }
};

class TessamoNormalOneHalfSlider : public TessamoDefaultSlider {
    Q_OBJECT
public:
    explicit TessamoNormalOneHalfSlider(QWidget* parent = nullptr);
    QVariant defaultObjectValue() const override { return 0.5; }
};

class TessamoNormalZeroSlider : public TessamoDefaultSlider {
    Q_OBJECT
public:
    explicit TessamoNormalZeroSlider(QWidget* parent = nullptr);
    QVariant defaultObjectValue() const override { return 0.0; }
};

class TessamoDeltaSlider : public TessamoDefaultSlider {
    Q_OBJECT
public:
    explicit TessamoDeltaSlider(QWidget* parent = nullptr);
    QVariant defaultObjectValue() const override { return 0.5; }
};

// Range 0.1 to 6.0, default 1.0.
class TessamoScaleSlider : public TessamoDefaultSlider {
    Q_OBJECT
public:
    explicit TessamoScaleSlider(QWidget* parent = nullptr);
    QVariant defaultObjectValue() const override { return 1.0; }
};

// Answers a default of 1.0; no reset button, no tint.
class TessamoOpacitySlider : public TessamoBaseSlider {
    Q_OBJECT
public:
    explicit TessamoOpacitySlider(QWidget* parent = nullptr);
    Q_INVOKABLE QVariant defaultObjectValue() const { return 1.0; }
};

// Resets to the start of its range, then performs the action with `sender`.
class TessamoAngleSlider : public TessamoBaseSlider {
    Q_OBJECT
public:
    explicit TessamoAngleSlider(QWidget* parent = nullptr);
    Q_INVOKABLE virtual void resetDefaultValue(QObject* sender);
};

// Resets to the middle of its range; the rotation dial turns it by half a turn.
class TessamoAngleDeltaSlider : public TessamoAngleSlider {
    Q_OBJECT
public:
    explicit TessamoAngleDeltaSlider(QWidget* parent = nullptr);
    void resetDefaultValue(QObject* sender) override;
    double radialSliderOffsetDegrees() override { return 180.0; }
};

bool import_TessamoBaseControls();
