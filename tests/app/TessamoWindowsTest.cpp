// The camera window and the floating panels: the overlay lying over the camera view through
// resizes and moves, OK and Cancel of the dial, the progress meter, keys and Copy, the colorizer
// panel's reset, and the big slider panel naming the attached setting and formatting its value.
#include "app/GeneratorControlParam.h"
#include "app/TessamoBigLinearSliderPanel.h"
#include "app/TessamoColorizerPanel.h"
#include "app/TessamoInspectorPanel.h"
#include "app/TessamoParams.h"
#include "app/TessamoUnderwear.h"
#include "app/TessamoWindow.h"

#include "AppKit/NSEvent.h"
#include "AppKit/NSSlider.h"
#include "LogCapture.h"
#include "TestSupport.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>

namespace {

// Renders the widget into an ARGB32 image, a format whose alpha can be read pixel by pixel, and
// returns it. The tests check the returned image, and the saved PNG is for looking at afterwards.
// The folder is static, so it is made at the first call and shared by later ones; a name used
// again overwrites the earlier picture.
QImage GrabAndKeep(QWidget& widget, const char* name)
{
    const QImage picture = widget.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    static const std::string folder = TessamoTest::MakeTempFolder("grabs");
    picture.save(QString::fromStdString(folder + "/" + name + ".png"));
    // The variable must name a folder that already exists, as QImage::save creates none. The
    // result of the save is ignored, so a wrong folder does not fail a test.
    if (const char* keep = std::getenv("TESSAMO_KEEP_GRABS"))
        picture.save(QString::fromUtf8(keep) + "/" + name + ".png");
    return picture;
}

// The camera view's stand-in: a red view that takes Copy.
class PictureView : public TessamoUnderwear {
    Q_OBJECT
public:
    explicit PictureView(NSRect frame) : TessamoUnderwear(frame)
    {
        // As 8-bit channels this is 229.5, 25.5 and 25.5, which is why the dial test looks for a
        // colour close to (230, 26, 26).
        const float red[3] = {0.9f, 0.1f, 0.1f};
        setColor(red);
    }
    int copies = 0;
    QObject* copySender = nullptr;
    // Q_INVOKABLE lets this be called by name through the meta-object, so a caller needs no
    // knowledge of this class.
    Q_INVOKABLE void copyDesignToClipboard(QObject* sender)
    {
        ++copies;
        copySender = sender;
    }
};

// The application delegate's side of the keys.
class KeyDelegate : public QObject {
    Q_OBJECT
public:
    bool take = false;
    int asked = 0;
    Q_INVOKABLE bool delegatedKeyDown(NSEvent*)
    {
        ++asked;
        return take;
    }
};

// Builds a fresh camera window around a PictureView for each test. The view is a raw pointer that
// the fixture passes to TessamoWindow_Build and never deletes itself.
struct CameraWindowFixture {
    PictureView* view = new PictureView(NSMakeRect(0, 0, 640, 480));
    std::unique_ptr<TessamoWindow> window;
    CameraWindowFixture()
    {
        LogCapture quiet; // the stand-in view is not a camera view
        window.reset(TessamoWindow_Build(view));
    }
    NSUIBigControlsView* overlay() const { return window->mUIOverlayWindow->bigControlsView(); }
};

// Compares exactly, without a tolerance, so a frame that is off by a fraction of a point counts as
// different.
bool SameRect(NSRect a, NSRect b)
{
    return a.origin.x == b.origin.x && a.origin.y == b.origin.y && a.size.width == b.size.width &&
           a.size.height == b.size.height;
}

// Adds up the differences of red, green and blue and ignores alpha, giving 0 to 765. For example
// (230, 26, 26) against (229, 25, 25) gives 3, well under the dial test's limit of 12.
double ChannelDistance(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
           std::abs(qBlue(a) - qBlue(b));
}

} // namespace

TEST(CameraWindow, TheOverlayLiesOverTheCameraViewThroughResizesAndMoves)
{
    CameraWindowFixture f;
    NSUIBigControlsView* overlay = f.overlay();
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->superview(), f.view);
    EXPECT_TRUE(SameRect(overlay->frame(), f.view->bounds()));
    // The dial stays hidden until a slider is attached.
    EXPECT_TRUE(overlay->isHidden());
    EXPECT_EQ(f.window->level(), NSNormalWindowLevel);
    EXPECT_FALSE(f.window->hidesOnDeactivate());

    f.window->setFrameOrigin(NSMakePoint(100, 200));
    f.window->show();
    // Starting from a 640 by 480 view, the sizes go smaller, then larger, then to an upright
    // format, so both sides shrink and grow at least once.
    for (const NSSize size : {NSMakeSize(320, 240), NSMakeSize(800, 600), NSMakeSize(240, 320)}) {
        SCOPED_TRACE(size.width);
        f.window->resizeWindowForVideoFrameSize(size);
        EXPECT_TRUE(SameRect(overlay->frame(), f.view->bounds()));
        // The same check in Qt's own coordinates: the widget itself must have been resized, not
        // just the NSRect that frame() reports.
        EXPECT_EQ(overlay->geometry(), f.view->rect());
        EXPECT_TRUE(SameRect(f.window->mUIOverlayWindow->frame(), f.window->frame()));
    }
    // A move of the window carries the overlay: it is part of the window.
    const QPoint before = overlay->mapToGlobal(QPoint(0, 0));
    const NSRect frame = f.window->frame();
    // The origin's y grows upwards here while Qt's global y grows downwards, so moving by (30,
    // -20) has to show up as (30, 20) in mapToGlobal.
    f.window->setFrameOrigin(NSMakePoint(frame.origin.x + 30, frame.origin.y - 20));
    EXPECT_EQ(overlay->mapToGlobal(QPoint(0, 0)), before + QPoint(30, 20));
    EXPECT_EQ(overlay->window(), f.window.get());
}

TEST(CameraWindow, OkKeepsTheDialledAngleAndCancelRestoresTheSlider)
{
    // Each pass builds its own window and slider, so the Cancel pass starts again from 90 and not
    // from the 270 left by OK.
    for (const bool ok : {true, false}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        CameraWindowFixture f;
        NSSlider angle;
        angle.setMinValue(0);
        angle.setMaxValue(360);
        angle.setDoubleValue(90);
        // attachRadial is static and is given no window, so it has to find the overlay of the
        // window just built. The checks that follow read that overlay through the fixture.
        NSUIBigControlsView::attachRadial(&angle);
        NSUIBigControlsView* overlay = f.overlay();
        EXPECT_FALSE(overlay->isHidden());
        ASSERT_EQ(overlay->mSliderView->synchronizedSlider(), &angle);

        // Turn the dial to three quarters.
        overlay->mSliderView->setSynchronizedSliderNormalValue(0.75);
        // The normal value is a fraction of the slider's range: 0 + 0.75 * (360 - 0) = 270. The
        // slider already follows the dial before OK is pressed.
        EXPECT_NEAR(angle.doubleValue(), 270, 1e-3);
        // The grab has to come before OK or Cancel, while the dial is still showing. The sampled
        // pixel lies 60 pixels from the right edge at half height, beside the dial.
        const QImage shown = GrabAndKeep(*f.window, ok ? "camera-window-dial" : "dial-cancel");
        // The camera picture shows through the overlay around the dial.
        EXPECT_LT(
            ChannelDistance(shown.pixel(shown.width() - 60, shown.height() / 2), qRgb(230, 26, 26)),
            12);

        if (ok)
            f.window->mUIOverlayWindow->buttonOK(nullptr);
        else
            f.window->mUIOverlayWindow->buttonCancel(nullptr);
        // OK leaves the 270 that the dial has already written; Cancel has to bring back 90, the
        // value at the time of attaching.
        EXPECT_NEAR(angle.doubleValue(), ok ? 270 : 90, 1e-3);
        EXPECT_TRUE(overlay->isHidden());
        EXPECT_EQ(overlay->mSliderView->synchronizedSlider(), nullptr);
    }
}

TEST(CameraWindow, TheMeterKeysAndCopyReachWhereTheyBelong)
{
    CameraWindowFixture f;
    NSProgressIndicator* meter = f.window->mProgressMeter;
    ASSERT_NE(meter, nullptr);
    EXPECT_TRUE(meter->isHidden());
    EXPECT_EQ(meter->controlTint(), NSBlueControlTint);
    f.window->showProgressMeter(40);
    EXPECT_FALSE(meter->isHidden());
    EXPECT_DOUBLE_EQ(meter->doubleValue(), 40);
    const QImage withMeter = GrabAndKeep(*f.window, "camera-window-meter");
    EXPECT_FALSE(withMeter.isNull());
    // Hiding also puts the value back to 0, so the 40 shown before does not linger in the hidden
    // meter.
    f.window->hideProgressMeter();
    EXPECT_TRUE(meter->isHidden());
    EXPECT_DOUBLE_EQ(meter->doubleValue(), 0);

    QObject sender;
    f.window->copy(&sender);
    EXPECT_EQ(f.view->copies, 1);
    // The sender has to arrive unchanged: the window passes on the object it was given, not
    // itself.
    EXPECT_EQ(f.view->copySender, &sender);

    KeyDelegate delegate;
    f.window->setDelegate(&delegate);
    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ");
    // sendEvent delivers before it returns, so the delegate's count can be read on the next line
    // without running an event loop.
    QApplication::sendEvent(f.window.get(), &space);
    EXPECT_EQ(delegate.asked, 1);
    delegate.take = true;
    QApplication::sendEvent(f.window.get(), &space);
    EXPECT_EQ(delegate.asked, 2);
}

TEST(ColorizerPanel, ResetGivesBlackGreyWhiteAndTurnsTheLinkOn)
{
    std::unique_ptr<TessamoColorizerPanel> panel(TessamoColorizerPanel_Build(nullptr));
    NSUIColorizer* box = panel->colorizer();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(panel->level(), NSFloatingWindowLevel);
    EXPECT_EQ(box->boxFillColor().alpha, 0.0f);
    EXPECT_EQ(box->boxBorderColor().alpha, 0.0f);

    // The link is switched off and one well given an odd colour first, so that the reset has
    // something to change and the checks cannot pass on the starting state alone.
    box->colorWellLinkButton()->setState(0);
    setColor4D(box->dominantColorWell(), CoreGeometry::color_4D{0.2f, 0.7f, 0.1f, 0.3f});
    panel->resetAllControls(nullptr);
    // One grey value stands for red, green and blue alike: opaque black, half-transparent mid
    // grey, and white at 0.8 alpha.
    const struct {
        NSColorWell* well;
        float grey, alpha;
    } expected[] = {{box->dominantColorWell(), 0, 1},
                    {box->highlightColorWell(), 0.5f, 0.5f},
                    {box->secondaryColorWell(), 1, 0.8f}};
    for (const auto& e : expected) {
        const NSColor c = e.well->color();
        // The tolerance also rules out a detour through 8-bit channels: 0.5 would come back as
        // 128/255, about 0.50196, and fail.
        EXPECT_NEAR(c.redComponent(), e.grey, 1e-6);
        EXPECT_NEAR(c.greenComponent(), e.grey, 1e-6);
        EXPECT_NEAR(c.blueComponent(), e.grey, 1e-6);
        EXPECT_NEAR(c.alphaComponent(), e.alpha, 1e-6);
    }
    EXPECT_EQ(box->colorWellLinkButton()->state(), 1);

    const QImage picture = GrabAndKeep(*panel, "colorizer-panel");
    // The grey backing fills the panel's corners: nothing there is transparent.
    EXPECT_EQ(qAlpha(picture.pixel(1, 1)), 255);
}

TEST(BigSliderPanel, NamesTheAttachedSettingAndEmptiesOnDetach)
{
    std::unique_ptr<TessamoBigLinearSliderPanel> panel(TessamoBigLinearSliderPanel_Build());
    ASSERT_EQ(NSUIBigLinearSliderPanel::sharedPanel(), panel.get());
    NSSlider opacity, unbound;
    for (NSSlider* s : {&opacity, &unbound}) {
        s->setMinValue(0);
        s->setMaxValue(10);
    }
    opacity.setFloatValue(4.0000000596f);
    // The binding goes from a setting's name to a slider; the panel is then given just the slider
    // and has to find the name from it.
    GeneratorControlParam.SetParamControl("generator.shapetition.opacity", &opacity);

    NSUIBigLinearSliderPanel::attachSlider(&opacity);
    EXPECT_EQ(panel->_parameterName->stringValue(), "generator.shapetition.opacity");
    EXPECT_EQ(panel->_sliderValueCaption->stringValue(), "4");
    const QImage attached = GrabAndKeep(*panel, "big-slider-panel");
    EXPECT_EQ(qAlpha(attached.pixel(2, 2)), 255);

    // This slider is bound to no setting, so the caption must become empty instead of keeping the
    // name of the slider attached before.
    NSUIBigLinearSliderPanel::attachSlider(&unbound);
    EXPECT_EQ(panel->_parameterName->stringValue(), "");
    panel->detachFromSlider(false);
    EXPECT_EQ(panel->_parameterName->stringValue(), "");
    EXPECT_TRUE(import_TessamoBigLinearSliderPanel());
}

TEST(BigSliderPanel, MovingTheRepetitionOpacitySliderShowsItsSettingUntilOk)
{
    // The panel has to exist before the click, because the slider's action is given no panel and
    // must reach the one already built.
    std::unique_ptr<TessamoBigLinearSliderPanel> panel(TessamoBigLinearSliderPanel_Build());
    std::unique_ptr<TessamoInspectorPanel> inspector(TessamoInspectorPanel_Build(nullptr));
    NSSlider* opacity = inspector->_shapeRepeatsBox->mOpGenShapeRepeatsOpacitySlider;
    ASSERT_NE(opacity, nullptr);
    // The slider's own action, as a click on it sends it.
    opacity->performClick(nullptr);
    EXPECT_EQ(panel->attachedSlider(), opacity);
    EXPECT_EQ(panel->_parameterName->stringValue(), "generator.shapetition.opacity");
    GrabAndKeep(*panel, "big-slider-panel-repetition");
    // OK on the panel both lets go of the slider and clears the name, so a later attachment starts
    // from an empty caption.
    panel->_buttonOK->performClick(nullptr);
    EXPECT_EQ(panel->attachedSlider(), nullptr);
    EXPECT_EQ(panel->_parameterName->stringValue(), "");
}

TEST(BigSliderPanel, TheValueCaptionHasANumberFormat)
{
    // The cases fix the format: at most three decimals, no trailing zeros, no grouping or exponent
    // for 1e6, and no minus sign once -0.0001 has rounded to 0. NaN and infinity give an empty
    // caption. 0.1f becomes about 0.10000000149 as a double and must still read 0.1.
    const struct {
        double value;
        const char* text;
    } cases[] = {{4.000000059604645, "4"}, {0.25, "0.25"}, {-12.34567, "-12.346"}, {-0.0001, "0"},
                 {1e6, "1000000"},         {NAN, ""},      {INFINITY, ""},         {0.1f, "0.1"}};
    TessamoSliderValueCaption caption;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        caption.setDoubleValue(c.value);
        EXPECT_EQ(caption.stringValue(), c.text);
    }
    // The float and the object setters must end in the same format as setDoubleValue, whichever
    // one a caller uses.
    caption.setFloatValue(2.5f);
    EXPECT_EQ(caption.stringValue(), "2.5");
    caption.setObjectValue(QVariant(0.30000001192092896));
    EXPECT_EQ(caption.stringValue(), "0.3");
}

#include "TessamoWindowsTest.moc"
