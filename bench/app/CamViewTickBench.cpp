// One whole camera tick of the camera view: the grabber's idle, the decode of the synthetic
// camera's '2vuy' frame, the pixel pass and pyramid, the composition of the layer stack and the
// blit of the composition into the window (rendered into an image, as the screen would be), at
// 640x480 and 1280x720, for the camera picture alone, a halftone design and a generator design.
// Reports milliseconds per tick and the ratio to a memcpy of the frame, measured in the same run.
#include "app/TessamoCamView.h"

#include "QuickTime/SequenceGrabberBackend.h"
#include "engine/LayerDivider.h"
#include "engine/LayerGenOpArt.h"
#include "engine/LayerHalftoneImage.h"
#include "engine/LayerPixMap.h"

#include "BenchSupport.h"

#include <QApplication>
#include <QImage>

#include <chrono>
#include <memory>

namespace {

// Creates the application on the first call and returns the same one afterwards. QApplication
// keeps references to argc and argv, so these are static and outlive the call.
QApplication& App()
{
    static int argc = 1;
    static char name[] = "CamViewTickBench";
    static char* argv[] = {name, nullptr};
    // Qt reads the platform name while the application is being constructed, so it has to be set
    // before the line below. The offscreen platform needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(argc, argv);
    return app;
}

// The generator of kGenerator draws stars and is redrawn only when its settings change; that of
// kGeneratorSampling tiles the camera picture and is redrawn on every frame.
enum Stack { kCameraOnly = 0, kHalftone = 1, kGenerator = 2, kGeneratorSampling = 3 };

// Stands in for the background controls: a plain opaque colour, with neither an image nor a pixel
// map.
class Background : public TSBackgroundLayerCtrlOutlet {
public:
    bool backgroundColor(CoreGeometry::color_4D& c) const override
    {
        c = CoreGeometry::color_4D(0.9f, 0.85f, 0.7f, 1);
        return true;
    }
    std::shared_ptr<NSImage> backgroundImage() const override { return nullptr; }
    PixMapHandle backgroundPixMap() const override { return nullptr; }
    void constructSize(Point) override {}
};

// Answers with constants, so the camera settings are the same in every run. getLayerUI reports
// success and leaves the layer as it was passed in.
class CameraBox : public TSCameraLayerCtrlOutlet {
public:
    bool layerEnabled() const override { return true; }
    bool getLayerUI(LayerCamera&, bool) const override { return true; }
    int currentVideoResolution() const override { return 0; }
    int currentVideoPosterizeBinCount() const override { return 0; }
    int currentVideoAlphaPosterizeBinValue() const override { return 0; }
    CoreGeometry::color_4D imageTintColor() const override { return {0, 0, 0, 1}; }
    void setImageTintColor(const CoreGeometry::color_4D&) override {}
    bool imageInvertPixels() const override { return false; }
    float imageBrightness() const override { return 0.5f; }
    float imageContrast() const override { return 0.5f; }
    float imageGamma() const override { return 0.5f; }
    bool imageEqualize() const override { return false; }
    float imageBlackLevelNormal() const override { return 0.5f; }
    float imageWhiteLevelNormal() const override { return 0; }
    float imageVerticalHoldNormal() const override { return 0; }
    float imageHorizontalHoldNormal() const override { return 1; }
};

// Supplies a fixed halftone design. The benchmark sets enabled before the view exists, and the
// screen type it reports matches the object type it writes into the layer.
class Halftone : public TSHalftoneLayerCtrlOutlet {
public:
    bool layerEnabled() const override { return enabled; }
    int currentHalftoneScreenType() const override { return 3; }
    bool getLayerUI(LayerHalftoneImage& layer, bool, bool) const override
    {
        layer.mObjectType = 3;
        layer.mObjectCount = 80;
        layer.mObjectSize = 90;
        layer.mFillColor = CoreGeometry::color_4D(0.1f, 0.1f, 0.3f, 1);
        layer.mStrokeColor = CoreGeometry::color_4D(0, 0, 0, 0);
        return true;
    }
    bool enabled = false;
};

// Supplies a fixed generator design. The reported shape and the one written into the layer both
// come from the shape field, so they cannot disagree.
class Generator : public TSShapeGeneratorCtrlOutlet {
public:
    bool layerEnabled() const override { return enabled; }
    int currentGeneratorShape() const override { return shape; }
    bool getLayerUI(LayerGenOpArt& layer, bool) const override
    {
        layer.mGenShapeType = shape;
        layer.mCount = 24;
        layer.mSize = 90;
        layer.mStrokeSize = 0.05f;
        layer.mFillColor = CoreGeometry::color_4D(0.9f, 0.2f, 0.3f, 1);
        layer.mStrokeColor = CoreGeometry::color_4D(0, 0, 0, 1);
        return true;
    }
    bool enabled = false;
    int shape = 15;
};

// Leaves the repeats at whatever values the caller passed in.
class Repeats : public TSShapeRepeatsCtrlOutlet {
public:
    void getShapeRepeats(ShapeRepeats&) const override {}
};

// Reports no modulation for any type and leaves the passed Modulation untouched.
class Modulators : public TSGeneratorModulatorOutlet {
public:
    bool modulatorForType(int, Modulation&) const override { return false; }
};

// Sets up the synthetic camera, a view wired to the fixed outlets above and an image as its
// window, then times ticks one by one. The camera settings are global, so they are put back at the
// end whether or not the camera opened.
void BM_CamViewTick(benchmark::State& state)
{
    // Qt needs the application object before any widget is created, and the view is one.
    App();
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    const auto stack = static_cast<Stack>(state.range(2));
    // Selected before the view opens its grab, so that the benchmark runs on the synthetic camera
    // and not on attached hardware.
    SGCapture::SetOnlySyntheticCameraForTesting(true);
    SGCapture::SyntheticDeviceScript script;
    script.paced = false; // a frame on every idle that wants one
    SGCapture::SetSyntheticScript({script});
    {
        // The view's clock, in microseconds, read through the lambda below. It is declared ahead
        // of the view, so it is still there while the view is destroyed.
        double micros = 1e9;
        Background background;
        CameraBox camera;
        Halftone halftone;
        Generator generator;
        Repeats repeats;
        Modulators modulators;
        halftone.enabled = stack == kHalftone;
        generator.enabled = stack == kGenerator || stack == kGeneratorSampling;
        // Shape 25 is the one that samples the camera picture, so it is redrawn for each frame; 15
        // draws the stars that can be kept between ticks.
        generator.shape = stack == kGeneratorSampling ? 25 : 15;

        TessamoCamView view(
            NSRect{{0, 0}, {static_cast<CGFloat>(width), static_cast<CGFloat>(height)}}, nullptr,
            [&micros] { return micros; });
        // The outlets point at locals of this block. These are declared before the view and so
        // outlive it; moving one below the view would break that.
        view.mBackgroundGroupBox = &background;
        view.mCameraGroupBox = &camera;
        view.mHalftoneGroupBox = &halftone;
        view.mOpGenShapeCtrl = &generator;
        view.mOpGenShapeRepeatsBox = &repeats;
        view.mOpGenModulatorController = &modulators;
        // Opened at the view's own size and only after the outlets are set. On failure the
        // benchmark is skipped, and the cleanup after the block still runs.
        if (view.cameraBeginSequenceGrabWithRect(
                NSRect{{0, 0}, {static_cast<CGFloat>(width), static_cast<CGFloat>(height)}},
                false) != noErr) {
            state.SkipWithError("the synthetic camera did not open");
        } else {
            // Matches the clock step in the loop, where each tick advances the time by one
            // thirtieth of a second.
            view.setCameraFramesPerSec(30);
            QImage window(width, height, QImage::Format_ARGB32_Premultiplied);
            double total = 0;
            for (auto _ : state) {
                // Moves the view's clock on by about 33,333 microseconds, however long the tick
                // really takes. This keeps the simulated frame rate at 30 on slow and fast
                // machines alike.
                micros += 1e6 / 30;
                const auto start = std::chrono::steady_clock::now();
                view.cameraTimer(nullptr);
                // Paints the view into the image synchronously, so the blit is finished before the
                // end time is read.
                view.render(&window);
                total += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() -
                                                                  start)
                             .count();
            }
            // In nanoseconds; dividing by 1e6 gives the milliseconds of the counter, so 5,000,000
            // becomes 5.
            const double perTick = total / static_cast<double>(state.iterations());
            state.counters["ms_per_tick"] = perTick / 1e6;
            // The yardstick grows with the frame: 1,228,800 bytes at 640x480 and 3,686,400 at
            // 1280x720. Each ratio is therefore relative to its own size.
            TessamoBench::ReportRatioToMemcpy(
                state, static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4u,
                perTick);
            // Reached only when the grab was opened, and before the view leaves scope.
            view.cameraEndSequenceGrab();
        }
    }
    // The block above has ended, so the view is already destroyed when the script and the camera
    // choice are reset for the next benchmark.
    SGCapture::ResetSyntheticScript();
    SGCapture::SetOnlySyntheticCameraForTesting(false);
}

// Arguments: width, height, stack.
BENCHMARK(BM_CamViewTick)
    ->ArgNames({"w", "h", "stack"})
    ->Args({640, 480, kCameraOnly})
    ->Args({640, 480, kHalftone})
    ->Args({640, 480, kGenerator})
    ->Args({640, 480, kGeneratorSampling})
    ->Args({1280, 720, kCameraOnly})
    ->Args({1280, 720, kHalftone})
    ->Args({1280, 720, kGenerator})
    ->Args({1280, 720, kGeneratorSampling})
    ->Unit(benchmark::kMillisecond);

} // namespace
