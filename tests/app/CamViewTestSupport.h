// Fakes of the objects around the camera view, and a fixture that opens the synthetic camera
// with a manual microsecond clock.
#pragma once

#include "app/TessamoCamView.h"
#include "app/TessamoCamViewMask.h"

#include "AppKit/NSButton.h"
#include "AppKit/NSColorWell.h"
#include "AppKit/NSImage.h"
#include "AppKit/NSImageView.h"
#include "AppKit/NSSlider.h"
#include "CocoaX/NSColorWell_AlphaHandling.h"
#include "CocoaX/NSUIMaskController.h"
#include "app/TessamoParams.h"
#include "CoreG/CompositeMask.h"
#include "QuickTime/PixelARGB.h"
#include "QuickTime/SequenceGrabberBackend.h"
#include "engine/LayerDivider.h"
#include "engine/LayerGenOpArt.h"
#include "engine/LayerHalftoneImage.h"
#include "engine/LayerPixMap.h"
#include "engine/ShapeRepeats.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <random>
#include <utility>
#include <memory>
#include <vector>

namespace CamViewTest {

// Starts far from 0, as a monotonic clock does, and moves only when told.
struct ManualClock {
    // In microseconds, so the start is 1000 seconds.
    double micros = 1.0e9;
    // The returned function holds this object's address and reads `micros` afresh on each call, so
    // the ManualClock must stay in place and outlive whatever keeps the function.
    TessamoCamView::Clock clock()
    {
        return [this] { return micros; };
    }
    // Takes seconds and stores microseconds: 0.5 adds 500000.
    void advanceSeconds(double seconds) { micros += seconds * 1.0e6; }
};

// Real controls made on demand by outlet name: sliders (…Slider), buttons (…Button) and colour
// wells (…Well), as the boxes hold them.
class ControlSet {
public:
    // The first request for a name makes the control and later requests return the same pointer,
    // so a value written through one call is seen by the next. The set keeps ownership. A name
    // with none of the three endings yields null and leaves no entry, so it never shows up in
    // all().
    QObject* control(const char* outlet) const
    {
        const QString name = QString::fromLatin1(outlet);
        auto found = mControls.find(name);
        if (found != mControls.end())
            return found->second.get();
        std::unique_ptr<QObject> made;
        if (name.endsWith("Slider")) {
            auto slider = std::make_unique<NSSlider>();
            // The range takes in 0, the value reset() gives every slider.
            slider->setMinValue(-10);
            slider->setMaxValue(10);
            made = std::move(slider);
        } else if (name.endsWith("Button")) {
            auto button = std::make_unique<NSButton>();
            button->setButtonType(NSSwitchButton);
            made = std::move(button);
        } else if (name.endsWith("Well")) {
            made = std::make_unique<NSColorWell>();
        } else {
            return nullptr;
        }
        // The raw pointer has to be taken before the move, which leaves `made` empty.
        QObject* control = made.get();
        mControls.emplace(name, std::move(made));
        return control;
    }
    const std::map<QString, std::unique_ptr<QObject>>& all() const { return mControls; }
    // A switch as the box reads it: its button when the settings bound one, else `fallback`.
    bool switchOn(const char* outlet, bool fallback) const
    {
        // A plain lookup rather than control(), which would create the button: merely asking
        // whether a layer is on must not bind a switch that then reads as off.
        auto found = mControls.find(QString::fromLatin1(outlet));
        if (found == mControls.end())
            return fallback;
        return static_cast<NSControl*>(found->second.get())->intValue() != 0;
    }
    // The defaults: sliders at 0, buttons off, wells opaque black (left alone while the colours
    // are locked, as the boxes' colour setters do).
    void reset() const
    {
        // Only controls already requested are visited, and they stay in the map. A switch made
        // earlier therefore reads as off after a reset, and switchOn() no longer falls back to the
        // fake's own flag.
        for (const auto& [name, control] : mControls) {
            if (auto* slider = qobject_cast<NSSlider*>(control.get())) {
                slider->setDoubleValue(0);
            } else if (auto* well = qobject_cast<NSColorWell*>(control.get())) {
                if (!NSColorWell_colorParamsLocked())
                    setColor4D(well, CoreGeometry::color_4D(0, 0, 0, 1));
            } else if (auto* button = qobject_cast<NSButton*>(control.get())) {
                button->setState(0);
            }
        }
    }

private:
    // Mutable because the outlets' paramControl() is const, yet may have to create the control it
    // returns.
    mutable std::map<QString, std::unique_ptr<QObject>> mControls;
};

// A user slider that remembers what it was attached to under which name.
class FakeUserSlider : public TSUserSliderOutlet {
public:
    // Records the last attachment only. The slider is not owned, so `attached` is good only while
    // the slider's owner keeps it.
    void attachSlider(QObject* slider, const QString& name) override
    {
        attached = slider;
        paramName = name;
    }
    // The parameter shadows the member, hence the explicit `this->`.
    void setUserSliderHidden(bool hidden) override { this->hidden = hidden; }
    QObject* attached = nullptr;
    QString paramName;
    bool hidden = true;
};

class FakeLock : public TSLockOutlet {
public:
    bool controlsLocked() const override { return locked; }
    bool locked = false;
};

class FakeWindow : public TSCamWindowOutlet {
public:
    // Each call appends, so `shown` keeps the whole progress sequence in order, while hiding the
    // meter only raises a count and leaves the sequence intact.
    void showProgressMeter(double percent) override { shown.push_back(percent); }
    void hideProgressMeter() override { ++hidden; }
    std::vector<double> shown;
    int hidden = 0;
};

class FakePictureBox : public TSPictureSnapBoxOutlet {
public:
    int pictureSource() const override { return source; }
    // Every call counts, even one that passes null, so `recentCount` tells "never called" apart
    // from "called with no image".
    void setRecentImage(std::shared_ptr<NSImage> image) override
    {
        recent = std::move(image);
        ++recentCount;
    }
    // Returns the source that was in force before the call, so a caller can put it back later:
    // from the initial 2, setting 0 returns 2 and leaves 0.
    int setPictureSource(int newSource) override { return std::exchange(source, newSource); }
    NSImageView* stillInputView() const override { return &stillWell; }
    int source = 2;
    std::shared_ptr<NSImage> recent;
    int recentCount = 0;
    // Mutable so that the const stillInputView() can hand out a pointer through which the well may
    // be changed.
    mutable NSImageView stillWell;
};

class FakeBackground : public TSBackgroundLayerCtrlOutlet {
public:
    // Always reports a colour; a test varies the colour itself, not whether there is one.
    bool backgroundColor(CoreGeometry::color_4D& out) const override
    {
        out = color;
        return true;
    }
    std::shared_ptr<NSImage> backgroundImage() const override { return image; }
    PixMapHandle backgroundPixMap() const override { return pixMap; }
    void constructSize(Point size) override { constructed = size; }
    QObject* paramControl(const char* outlet) const override { return controls.control(outlet); }
    void resetAllControls() override { controls.reset(); }
    ControlSet controls;
    CoreGeometry::color_4D color{0, 0, 0, 1};
    std::shared_ptr<NSImage> image;
    // A bare handle that this fake neither allocates nor releases; whoever sets it keeps charge of
    // its lifetime.
    PixMapHandle pixMap = nullptr;
    Point constructed{0, 0};
};

class FakeDivider : public TSDividerLayerCtrlOutlet {
public:
    // Once the button has been requested through paramControl() it decides and `enabled` is
    // ignored: with `enabled` true and a fresh button switched off, the layer is off.
    bool layerEnabled() const override
    {
        return controls.switchOn("mDividerLayerEnabledButton", enabled);
    }
    bool layerDrawUnderneath() const override { return under; }
    // Writes the position and the two colours and leaves the rest of the layer as the caller
    // passed it. The flag argument has no effect.
    bool getLayerUI(LayerDivider& layer, bool) const override
    {
        layer.mPosition = position;
        layer.mLeftColor = left;
        layer.mRightColor = right;
        return true;
    }
    QObject* paramControl(const char* outlet) const override { return controls.control(outlet); }
    void resetAllControls() override { controls.reset(); }
    ControlSet controls;
    bool enabled = false;
    bool under = false;
    float position = 0.5f;
    CoreGeometry::color_4D left{1, 0, 0, 1};
    CoreGeometry::color_4D right{0, 0, 1, 1};
};

class FakeCameraBox : public TSCameraLayerCtrlOutlet {
public:
    // Unlike the divider, halftone and generator fakes, this one does not consult its control set,
    // so only the `enabled` field turns the camera layer on or off.
    bool layerEnabled() const override { return enabled; }
    bool getLayerUI(LayerCamera& layer, bool) const override
    {
        layer.SetOpacity(opacity);
        return true;
    }
    int currentVideoResolution() const override { return resolution; }
    int currentVideoPosterizeBinCount() const override { return 0; }
    int currentVideoAlphaPosterizeBinValue() const override { return 0; }
    CoreGeometry::color_4D imageTintColor() const override { return tint; }
    void setImageTintColor(const CoreGeometry::color_4D& c) override { tint = c; }
    // This and the other adjustments returned as literals are the same in every test; the tint,
    // levels, holds, opacity and resolution are fields a test can set.
    bool imageInvertPixels() const override { return false; }
    float imageBrightness() const override { return 0.5f; }
    float imageContrast() const override { return 0.5f; }
    float imageGamma() const override { return 0.5f; }
    bool imageEqualize() const override { return false; }
    float imageBlackLevelNormal() const override { return black; }
    float imageWhiteLevelNormal() const override { return white; }
    float imageVerticalHoldNormal() const override { return vhold; }
    float imageHorizontalHoldNormal() const override { return hhold; }
    QObject* paramControl(const char* outlet) const override { return controls.control(outlet); }
    void resetAllControls() override { controls.reset(); }
    ControlSet controls;
    bool enabled = true;
    float opacity = 1;
    int resolution = 0;
    CoreGeometry::color_4D tint{0, 0, 0, 1};
    float black = 0.5f; // level 0.5: the picture's own blacks
    float white = 0.0f; // level 1
    float vhold = 0;
    float hhold = 1; // level 0
};

class FakeHalftone : public TSHalftoneLayerCtrlOutlet {
public:
    bool layerEnabled() const override
    {
        return controls.switchOn("mHalftoneEnabledButton", enabled);
    }
    bool layerDrawMasked() const override { return stencil; }
    bool layerDrawUnderneath() const override { return under; }
    float layerOpacity() const override { return 1; }
    int currentHalftoneScreenType() const override { return screenType; }
    // The coverage colour follows the `asMask` argument, not the fake's `stencil` field. With the
    // default fill {0, 1, 0, 1}, an ordinary call gives opaque green and a mask call gives {0, 0,
    // 0, 1}.
    bool getLayerUI(LayerHalftoneImage& layer, bool, bool asMask) const override
    {
        layer.mObjectType = 3;
        layer.mObjectCount = count;
        layer.mObjectSize = 100;
        // As a mask the box draws coverage only: black at the well's alpha, full opacity.
        layer.mFillColor = asMask ? CoreGeometry::color_4D(0, 0, 0, fill.alpha) : fill;
        // A fully transparent stroke leaves the fill as the only visible colour, so expected
        // pixels can be worked out from `fill` alone.
        layer.mStrokeColor = CoreGeometry::color_4D(0, 0, 0, 0);
        return true;
    }
    QObject* paramControl(const char* outlet) const override { return controls.control(outlet); }
    void resetAllControls() override { controls.reset(); }
    ControlSet controls;
    bool enabled = false;
    bool stencil = false;
    bool under = false;
    int screenType = 3;
    int count = 4;
    CoreGeometry::color_4D fill{0, 1, 0, 1};
};

class FakeGenerator : public TSShapeGeneratorCtrlOutlet {
public:
    bool layerEnabled() const override { return controls.switchOn("mOpGenEnabledButton", enabled); }
    bool layerDrawMasked() const override { return stencil; }
    bool layerDrawUnderneath() const override { return under; }
    float layerOpacity() const override { return 1; }
    int currentGeneratorShape() const override { return shape; }
    // Here the choice of coverage colour comes from the fake's own `stencil` field, since this
    // call has no mask argument. A test that sets `stencil` thus changes both layerDrawMasked()
    // and the colour: the default yellow becomes opaque black.
    bool getLayerUI(LayerGenOpArt& layer, bool) const override
    {
        layer.mGenShapeType = shape;
        layer.mCount = count;
        layer.mSize = size;
        layer.mStrokeSize = 0;
        // Drawn as a stencil, the box draws coverage only.
        layer.mFillColor = stencil ? CoreGeometry::color_4D(0, 0, 0, fill.alpha) : fill;
        layer.mStrokeColor = CoreGeometry::color_4D(0, 0, 0, 0);
        return true;
    }
    QObject* paramControl(const char* outlet) const override { return controls.control(outlet); }
    void resetAllControls() override { controls.reset(); }
    ControlSet controls;
    bool enabled = false;
    bool stencil = false;
    bool under = false;
    int shape = 1; // circles
    int count = 1;
    float size = 100;
    CoreGeometry::color_4D fill{1, 1, 0, 1};
};

class FakeRepeats : public TSShapeRepeatsCtrlOutlet {
public:
    // Leaves the caller's repeats untouched, so whatever they held before the call stays in
    // effect.
    void getShapeRepeats(ShapeRepeats&) const override {}
};

class FakeModulators : public TSGeneratorModulatorOutlet {
public:
    // Reports no modulator for any type and never writes to the Modulation, so callers must rely
    // on the return value.
    bool modulatorForType(int, Modulation&) const override { return false; }
};

// A mask controller whose composite mask is set by the test.
class FakeMask : public TSMaskControllerOutlet {
public:
    // Independent of what `mask` contains: a test that wants a mask applied sets this flag as well
    // as filling the mask.
    bool hasEitherMaskEnabled() const override { return enabled; }
    const CoreGraphics::CompositeMask* compositeMask() const override { return &mask; }
    void setMaskDimensions(CGSize size) override { (void)mask.SetMaskDimensions(size, false); }
    // Counts the call and returns the preset answer without touching the mask, so a test can
    // announce a change, or withhold one, whatever the mask holds.
    bool updateMaskContext() override
    {
        ++updates;
        return changes;
    }
    // Adds a recognisable entry under the prefix, then the mapped parameters. The prefix "cam",
    // for instance, gives the key "camrefines". Seeing that key in the saved settings shows that
    // they passed through this controller.
    void addControlParamsForPrefix(const ParamMapping& mapping, QVariantMap& settings,
                                   const QString& namePrefix, bool) override
    {
        settings.insert(namePrefix + "refines", "defaults");
        mapping.AddParamsWithPrefixToDictionary(&settings, namePrefix);
    }
    QObject* paramControl(const char* outlet) const override { return controls.control(outlet); }
    void resetAllControls() override { controls.reset(); }
    void maskControlsReset() override { controls.reset(); }
    bool enabled = false;
    bool changes = false;
    int updates = 0;
    CoreGraphics::CompositeMask mask;
    ControlSet controls;
};

// A toolkit mask controller with every slider, as its box's builder wires it.
template <class Controller>
struct MaskBox {
    Controller box;
    NSUIContextMaskShapeTypeSlider shapeType;
    NSUIContextMaskScreenTypeSlider screenType;
    NSUIContextMaskOperatorTypeSlider operatorType;
    // Held by pointer so the addresses given to the box stay valid while the vector grows. Being
    // declared after `box`, the sliders are destroyed first, and the box's QPointer outlets to
    // them then become null.
    std::vector<std::unique_ptr<NSSlider>> sliders;

    // No nib is loaded here, so the constructor connects the outlets and makes the awakeFromNib()
    // calls itself.
    explicit MaskBox(QObject* target)
    {
        box.setFrameSize(NSMakeSize(200, 200));
        box.setTarget(target);
        box._MaskShapeTypeSlider = &shapeType;
        box._MaskScreenTypeSlider = &screenType;
        box._MaskCombineOperatorSlider = &operatorType;
        operatorType.awakeFromNib();
        // Pointers to the box's own outlet members, so that the loop below can fill each one in
        // place.
        QPointer<NSSlider>* plain[] = {&box._MaskShapeAngleSlider,   &box._MaskShapeParam0Slider,
                                       &box._MaskShapeParam1Slider,  &box._MaskShapeOpacitySlider,
                                       &box._MaskScreenAngleSlider,  &box._MaskScreenParam0Slider,
                                       &box._MaskScreenParam1Slider, &box._MaskScreenParam2Slider,
                                       &box._MaskScreenOpacitySlider};
        for (QPointer<NSSlider>* outlet : plain) {
            sliders.push_back(std::make_unique<NSSlider>());
            sliders.back()->setMaxValue(1);
            *outlet = sliders.back().get();
        }
        // Comes last, as after a nib load: by now every outlet is connected and each plain slider
        // has its range.
        box.awakeFromNib();
    }

    // Every slider at a random value within its range; each kind is "none" one time in three.
    template <class Random>
    void Randomise(Random& random)
    {
        // Draws lie in [0, 1). The order of draws is fixed by the code, so the same seed gives the
        // same settings.
        std::uniform_real_distribution<double> unit(0, 1);
        for (NSSlider* kind :
             {static_cast<NSSlider*>(&shapeType), static_cast<NSSlider*>(&screenType),
              static_cast<NSSlider*>(&operatorType)}) {
            const double range = kind->maxValue() - kind->minValue();
            // Kinds are stepped, so the drawn value is rounded to a whole step from the minimum.
            // With a range of 4 from 0, a draw of 0.6 gives 2.4 and so kind 2. The second draw
            // happens only when the first did not choose 0.
            kind->setDoubleValue(
                unit(random) < 1.0 / 3 ? 0 : kind->minValue() + std::round(unit(random) * range));
        }
        for (const auto& slider : sliders)
            slider->setDoubleValue(slider->minValue() +
                                   unit(random) * (slider->maxValue() - slider->minValue()));
    }
};

// The toolkit's two mask controllers behind the view's mask outlets, as the application wires
// them: the camera's mask reference and the picture's mask instance.
struct ToolkitMasks {
    // The boxes are declared before the outlets because the outlets are built from their addresses
    // and must be destroyed before them.
    MaskBox<NSUIMaskReference> camera;
    MaskBox<NSUIMaskInstance> picture;
    TessamoCamViewMask cameraOutlet;
    TessamoCamViewMask pictureOutlet;

    // Overwrites the two mask fakes that the fixture's SetUp() installed, so build this after
    // SetUp(). The view then points into this struct, which must stay alive while the view is
    // being driven.
    explicit ToolkitMasks(TessamoCamView* view)
        : camera(view), picture(view), cameraOutlet(&camera.box), pictureOutlet(&picture.box)
    {
        view->mVideoMaskReference = &cameraOutlet;
        view->mImageMaskInstance = &pictureOutlet;
    }
};

// The view wired to every fake, opened on an unpaced synthetic camera.
class CamViewFixture : public ::testing::Test {
protected:
    // The same 4:3 shape as the 64 by 48 camera below, at 2.5 times its size, so the default view
    // and the camera picture have matching proportions.
    static constexpr int kWidth = 160;
    static constexpr int kHeight = 120;

    // Builds and wires the view but does not start the grab. A test adjusts the fakes first, then
    // calls Begin() and advances with Tick().
    void SetUp() override
    {
        // The camera switch and the script are settings shared beyond this fixture, so they are
        // put in place before the view exists and undone in TearDown().
        SGCapture::SetOnlySyntheticCameraForTesting(true);
        SGCapture::SyntheticDeviceScript script;
        script.name = "Cam";
        script.inputs = {"in"};
        script.width = 64;
        script.height = 48;
        SGCapture::SetSyntheticScript({script});
        view = std::make_unique<TessamoCamView>(NSRect{{0, 0}, {kWidth, kHeight}}, nullptr,
                                                clock.clock());
        view->mAppWindow = &window;
        view->mPictureSnapBox = &pictureBox;
        view->mBackgroundGroupBox = &background;
        view->mDividerGroupBox = &divider;
        view->mCameraGroupBox = &cameraBox;
        view->mHalftoneGroupBox = &halftone;
        view->mOpGenShapeCtrl = &generator;
        view->mOpGenShapeRepeatsBox = &repeats;
        view->mOpGenModulatorController = &modulators;
        view->mImageMaskInstance = &pictureMask;
        view->mVideoMaskReference = &cameraMask;
    }
    void TearDown() override
    {
        // The view goes first, while the synthetic camera and its script are still in place; only
        // then are the shared settings restored for the next test.
        view.reset();
        SGCapture::ResetSyntheticScript();
        SGCapture::SetOnlySyntheticCameraForTesting(false);
    }

    // Returns the view's own result code, which the test must check. The defaults cover the whole
    // view; other sizes or the portrait flag can be passed per test.
    OSErr Begin(int width = kWidth, int height = kHeight, bool portrait = false)
    {
        return view->cameraBeginSequenceGrabWithRect(
            NSRect{{0, 0}, {static_cast<CGFloat>(width), static_cast<CGFloat>(height)}}, portrait);
    }
    // One tick, 1/30 s after the last.
    void Tick()
    {
        // Time moves before the timer fires, so the view sees the new time during this tick.
        // Thirty ticks add up to one second.
        clock.advanceSeconds(1.0 / 30.0);
        view->cameraTimer(nullptr);
    }

    std::uint32_t CompositionPixel(int x, int row) const
    {
        // Rows are stepped by RowBytes(), which may be more than the visible pixels need. Row 0 is
        // the first in memory, and neither coordinate is checked against the bounds.
        const CoreGraphics::BitmapContext& c = view->composition();
        return PixelARGB::LoadAt(
            reinterpret_cast<char*>(c.Bytes() + static_cast<std::ptrdiff_t>(row) * c.RowBytes()),
            x);
    }

    // Declared ahead of `view`, which keeps a function pointing at this clock.
    ManualClock clock;
    FakeWindow window;
    FakePictureBox pictureBox;
    FakeBackground background;
    FakeDivider divider;
    FakeCameraBox cameraBox;
    FakeHalftone halftone;
    FakeGenerator generator;
    FakeRepeats repeats;
    FakeModulators modulators;
    FakeMask pictureMask;
    FakeMask cameraMask;
    // Declared last so that it is destroyed first, before the fakes its outlets point to, even if
    // TearDown() has not run.
    std::unique_ptr<TessamoCamView> view;
};

// Channels within `tolerance` of the expected ones.
inline ::testing::AssertionResult PixelNear(std::uint32_t actual, std::uint32_t expected,
                                            int tolerance)
{
    // Compares the four bytes one at a time, top byte included, so a carry between channels cannot
    // hide or exaggerate a difference.
    for (int shift : {24, 16, 8, 0}) {
        const int a = static_cast<int>((actual >> shift) & 0xFF);
        const int e = static_cast<int>((expected >> shift) & 0xFF);
        // The limit is inclusive: 0xFF102030 against 0xFF122030 differs by 2 in one channel, which
        // passes with tolerance 2 and fails with 1. The first channel out of range ends the check.
        if (std::abs(a - e) > tolerance)
            return ::testing::AssertionFailure()
                   << std::hex << "pixel 0x" << actual << " expected 0x" << expected;
    }
    return ::testing::AssertionSuccess();
}

} // namespace CamViewTest
