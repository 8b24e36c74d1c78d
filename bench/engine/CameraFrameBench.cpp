// One camera frame end to end: the synthetic camera's 640x480 '2vuy' frame through the grabber's
// idle, the decode into the frame buffer, the pixel pass and the pyramid, as the camera tick does.
#include "engine/QNSViewForCamera.h"
#include "QuickTime/SequenceGrabberBackend.h"

#include "BenchSupport.h"

#include <chrono>

namespace {

void BM_CameraFrame(benchmark::State& state)
{
    const bool equalize = state.range(0) != 0;
    SGCapture::SetOnlySyntheticCameraForTesting(true);
    SGCapture::SyntheticDeviceScript script;
    script.paced = false; // a frame on every idle
    SGCapture::SetSyntheticScript({script});
    {
        QNSViewForCamera camera;
        const Rect frame{0, 0, 480, 640};
        if (camera.OpenInitialize(frame, k32ARGBPixelFormat, nullptr) != noErr ||
            camera.StartRecord() != noErr) {
            state.SkipWithError("the synthetic camera did not open");
        } else {
            camera.SetBlackLevelWhiteLevel(equalize, 0.0f, 1.0f);
            camera.UpdateApplicator();
            double total = 0;
            for (auto _ : state) {
                const auto start = std::chrono::steady_clock::now();
                if (camera.FlushIdle(1) != noErr) {
                    state.SkipWithError("idle failed");
                    break;
                }
                total += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() -
                                                                  start)
                             .count();
            }
            const double perFrame = total / static_cast<double>(state.iterations());
            state.counters["ms_per_frame"] = perFrame / 1e6;
            TessamoBench::ReportRatioToMemcpy(state, 640u * 480u * 4u, perFrame);
        }
    }
    SGCapture::ResetSyntheticScript();
    SGCapture::SetOnlySyntheticCameraForTesting(false);
}
BENCHMARK(BM_CameraFrame)->ArgName("equalize")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
