// The broadcast camera's work per frame: one 640x480 picture converted to YUYV, and converted and
// written whole to a device (here /dev/null through the writer's own write loop). Each reports
// its time over a memcpy of the 640x480 32-bit frame (1228800 bytes) measured in the same run.
#include "BenchSupport.h"

#include "Tessamo320/ARGBToYUYV.h"
#include "Tessamo320/LoopbackWriter.h"

#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <linux/videodev2.h>
#include <random>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kWidth = 640, kHeight = 480;
constexpr std::size_t kFrameBytes = std::size_t{kWidth} * kHeight * 4;

std::vector<std::uint32_t> Picture()
{
    std::mt19937 random(3);
    std::vector<std::uint32_t> picture(std::size_t{kWidth} * kHeight);
    for (std::uint32_t& p : picture)
        p = random() | 0xFF000000u;
    return picture;
}

// One loopback device whose frames go to /dev/null.
class NullDevice final : public Tessamo320::LoopbackSystem {
public:
    std::vector<std::string> ListVideoNodes() override { return {"/dev/video0"}; }
    int Open(const std::string&) override { return ::open("/dev/null", O_WRONLY | O_CLOEXEC); }
    int Ioctl(int, unsigned long request, void* argument) override
    {
        if (request == VIDIOC_QUERYCAP)
            std::strcpy(reinterpret_cast<char*>(static_cast<v4l2_capability*>(argument)->driver),
                        "v4l2 loopback");
        return 0;
    }
    ssize_t Write(int fd, const void* bytes, std::size_t length) override
    {
        return ::write(fd, bytes, length);
    }
    void Close(int fd) override { ::close(fd); }
    std::int64_t NowMilliseconds() override { return 0; }
};

template <class F>
void Run(benchmark::State& state, F work)
{
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        work();
    const double ns =
        std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() /
        static_cast<double>(state.iterations());
    TessamoBench::ReportRatioToMemcpy(state, kFrameBytes, ns);
}

void BM_ConvertARGBToYUYV_640x480(benchmark::State& state)
{
    const auto picture = Picture();
    std::vector<std::uint8_t> yuyv(std::size_t{kWidth} * kHeight * 2);
    Run(state, [&] {
        Tessamo320::ConvertARGBToYUYV(reinterpret_cast<const std::uint8_t*>(picture.data()),
                                      kWidth * 4, yuyv.data(), kWidth * 2, kWidth, kHeight);
        benchmark::DoNotOptimize(yuyv.data());
    });
}

void BM_LoopbackWriteFrame_640x480(benchmark::State& state)
{
    const auto picture = Picture();
    NullDevice device;
    Tessamo320::LoopbackWriter writer(device);
    if (writer.Open() != kTessamo320StatusOK) {
        state.SkipWithError("the writer did not open");
        return;
    }
    Run(state, [&] {
        benchmark::DoNotOptimize(
            writer.WriteFrame(reinterpret_cast<const std::uint8_t*>(picture.data()), kWidth * 4));
    });
}

} // namespace

BENCHMARK(BM_ConvertARGBToYUYV_640x480);
BENCHMARK(BM_LoopbackWriteFrame_640x480);
