// The V4L2 camera both capture paths share, against scripted nodes: format negotiation, buffer
// request and mapping, busy and vanishing devices, damaged buffers and the newest-frame dequeue.
#include "FakeV4L2Device.h"
#include "QuickTime/V4L2Camera.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Script = FakeV4L2Device::Script;
using V4L2::Camera;
using V4L2::Error;

// Both take two bytes a pixel. The order counts: at equal size the earlier format is chosen.
const std::vector<std::uint32_t> kPacked{V4L2_PIX_FMT_UYVY, V4L2_PIX_FMT_YUYV};

// There is no default label, so a compiler can warn when an Error is added without a name. kFailed
// leaves the switch for the last return, which also covers values outside the enumeration.
const char* Name(Error error)
{
    switch (error) {
    case Error::kNone:
        return "ok";
    case Error::kGone:
        return "gone";
    case Error::kBusy:
        return "busy";
    case Error::kNoFormat:
        return "no format";
    case Error::kNoBuffers:
        return "no buffers";
    case Error::kFailed:
        break;
    }
    return "failed";
}

// V4L2 keeps the first character of a format code in the lowest byte, so shifting by 0, 8, 16 and
// 24 gives the letters in reading order.
std::string FourCC(std::uint32_t fourcc)
{
    std::string text(4, ' ');
    for (int i = 0; i < 4; ++i)
        text[static_cast<std::size_t>(i)] = static_cast<char>((fourcc >> (8 * i)) & 0xFF);
    return text;
}

// The separator goes in once there is text before it, so an empty log gives an empty string;
// expected texts such as "busy; mapped 0; " rely on that.
std::string Join(const std::vector<std::string>& entries)
{
    std::string text;
    for (const std::string& entry : entries)
        text += (text.empty() ? "" : ", ") + entry;
    return text;
}

// Negotiates 640 × 480 in a packed format: "UYVY 640x480 row 1280", or the error.
std::string Negotiate(Camera& camera, int width = 640, int height = 480)
{
    V4L2::Format format;
    // On an error the format is not looked at, and the error's name becomes the result, so one
    // string covers both outcomes in the table.
    const Error error = camera.Negotiate(width, height, kPacked, format);
    if (error != Error::kNone)
        return Name(error);
    std::ostringstream text;
    text << FourCC(format.fourcc) << ' ' << format.width << 'x' << format.height << " row "
         << format.rowBytes;
    return text.str();
}

// Negotiates and starts with four buffers; the start's answer.
std::string Start(Camera& camera)
{
    // A negotiated format is told from an error by the word "row", which none of the names from
    // Name contains. Changing either text can break this check.
    if (std::string negotiated = Negotiate(camera); negotiated.find("row") == std::string::npos)
        return negotiated;
    // Four is what is asked for; the driver may grant fewer, and the camera then works with those.
    return Name(camera.Start(4));
}

// The frame DequeueNewest gives: "fill 3, 614400 bytes", "damaged ...", "none", or the error.
std::string Dequeue(Camera& camera)
{
    // No error and a null data pointer together mean that no frame was waiting. The first byte is
    // enough to tell frames apart, because each scripted arrival has its own fill value.
    V4L2::Frame frame;
    if (const Error error = camera.DequeueNewest(frame); error != Error::kNone)
        return Name(error);
    if (frame.data == nullptr)
        return "none";
    return std::string(frame.damaged ? "damaged " : "") + "fill " + std::to_string(frame.data[0]) +
           ", " + std::to_string(frame.length) + " bytes";
}

// Applies a change to a default script and returns it, so a case in the table can state just what
// differs from a working camera.
Script With(const std::function<void(Script&)>& change)
{
    Script script;
    change(script);
    return script;
}

FakeV4L2Device::FormatEntry Discrete(std::uint32_t fourcc, std::vector<FakeV4L2Device::Size> sizes)
{
    FakeV4L2Device::FormatEntry entry;
    entry.fourcc = fourcc;
    entry.sizes = std::move(sizes);
    return entry;
}

// A consistent answer for unpadded UYVY: 640 × 480 gives rows of 1280 bytes and an image of
// 614400. The other fields stay zero.
v4l2_pix_format Answer(std::uint32_t width, std::uint32_t height)
{
    v4l2_pix_format pix{};
    pix.pixelformat = V4L2_PIX_FMT_UYVY;
    pix.width = width;
    pix.height = height;
    pix.bytesperline = 2 * width;
    pix.sizeimage = 2 * width * height;
    return pix;
}

// run gets a camera that is already open and the fake behind it, and puts results and driver calls
// into one string. Comparing it whole with expected also catches a call too many or in the wrong
// order.
struct Case {
    const char* what;
    Script script;
    std::function<std::string(Camera&, FakeV4L2Device&)> run;
    std::string expected;
};

} // namespace

TEST(V4L2Camera, FakeDeviceTable)
{
    const std::uint32_t uyvy = V4L2_PIX_FMT_UYVY;
    const std::uint32_t yuyv = V4L2_PIX_FMT_YUYV;
    const auto negotiate = [](Camera& camera, FakeV4L2Device&) { return Negotiate(camera); };
    // The log is read after Stop and from REQBUFS on, so it holds the whole life of the buffers
    // without the negotiation before it. Any mapping left over would show in the count.
    const auto startStop = [](Camera& camera, FakeV4L2Device& fake) {
        const std::string started = Start(camera);
        camera.Stop();
        return started + "; " + Join(fake.LogFrom("REQBUFS")) + "; mapped " +
               std::to_string(fake.MappedBuffers());
    };
    // Leaves out Stop on purpose of the check: the count and the log show what a failed Start
    // cleans up by itself. If streaming was never reached, both lookups are empty and so is the
    // end of the text.
    const auto started = [](Camera& camera, FakeV4L2Device& fake) {
        const std::string result = Start(camera);
        return result + "; mapped " + std::to_string(fake.MappedBuffers()) + "; " +
               Join(fake.LogFrom("STREAMON").empty() ? fake.LogFrom("STREAMOFF")
                                                     : fake.LogFrom("STREAMON"));
    };
    // Makes the run function for a case with the given arrivals. The inner lambda copies frames,
    // since the parameter is gone by the time the case runs.
    const auto arrive = [](std::vector<FakeV4L2Device::Arrival> frames) {
        return [frames](Camera& camera, FakeV4L2Device& fake) {
            if (const std::string result = Start(camera); result != "ok")
                return result;
            fake.Arrive(frames);
            return Dequeue(camera);
        };
    };
    const Case cases[] = {
        // Format negotiation.
        {"exact size", With([&](Script& s) {
             // YUYV is listed first and has the size too, so UYVY winning shows that the accepted
             // order decides and not the driver's.
             s.formats = {Discrete(yuyv, {{640, 480}}), Discrete(uyvy, {{320, 240}, {640, 480}})};
         }),
         negotiate, "UYVY 640x480 row 1280"},
        {"nearest size", With([&](Script& s) {
             // Nearness goes by area. 640 × 480 is 307200 pixels; 800 × 600 is 172800 away and 320
             // × 240 is 230400 away, so the larger size wins.
             s.formats = {Discrete(yuyv, {{320, 240}, {800, 600}, {1920, 1080}})};
         }),
         negotiate, "YUYV 800x600 row 1600"},
        {"stepwise range", With([&](Script& s) {
             // The wanted size lies above the range, so each side is brought down to the maximum,
             // 320 × 240.
             FakeV4L2Device::FormatEntry range;
             range.fourcc = uyvy;
             range.stepwise = true;
             range.min = {160, 120};
             range.max = {320, 240};
             s.formats = {range};
         }),
         negotiate, "UYVY 320x240 row 640"},
        {"none usable", With([&](Script& s) {
             s.formats = {Discrete(V4L2_PIX_FMT_H264, {{640, 480}})};
         }),
         [](Camera& camera, FakeV4L2Device& fake) {
             // An S_FMT in the log would mean that the driver was asked although nothing it lists
             // can be used.
             return Negotiate(camera) + (fake.LogFrom("S_FMT").empty() ? "" : ", asked anyway");
         },
         "no format"},
        {"a driver that lists nothing is asked for each format",
         With([](Script& s) { s.formats.clear(); }), negotiate, "UYVY 640x480 row 1280"},
        {"padded rows", With([](Script& s) { s.rowPadding = 64; }), negotiate,
         "UYVY 640x480 row 1344"},
        {"driver answers a size past the limit",
         With([](Script& s) { s.answer = Answer(8194, 480); }), negotiate, "no format"},
        {"driver answers an odd width", With([](Script& s) { s.answer = Answer(641, 480); }),
         negotiate, "no format"},
        {"driver answers another format", With([](Script& s) {
             // The size is fine here and the format alone is wrong. What the driver answers
             // counts, not what was asked, so the answer is checked again for format, size limit
             // and an even width, as packed 4:2:2 stores pixels in pairs.
             s.answer = Answer(640, 480);
             s.answer->pixelformat = V4L2_PIX_FMT_H264;
         }),
         negotiate, "no format"},
        {"busy at S_FMT", With([](Script& s) { s.busyAt = "S_FMT"; }), negotiate, "busy"},
        // Buffer request and mapping.
        {"buffers requested, mapped, queued, then given back", Script{}, startStop,
         "ok; REQBUFS 4, QUERYBUF 0, mmap 0, QBUF 0, QUERYBUF 1, mmap 1, QBUF 1, QUERYBUF 2, "
         "mmap 2, QBUF 2, QUERYBUF 3, mmap 3, QBUF 3, STREAMON, STREAMOFF, munmap 0, munmap 1, "
         "munmap 2, munmap 3, REQBUFS 0; mapped 0"},
        {"fewer buffers granted than asked", With([](Script& s) { s.grantBuffers = 2; }), startStop,
         "ok; REQBUFS 4, QUERYBUF 0, mmap 0, QBUF 0, QUERYBUF 1, mmap 1, QBUF 1, STREAMON, "
         "STREAMOFF, munmap 0, munmap 1, REQBUFS 0; mapped 0"},
        {"no buffers granted", With([](Script& s) { s.grantBuffers = 0; }), startStop,
         "no buffers; REQBUFS 4, REQBUFS 0; mapped 0"},
        {"a buffer that cannot be mapped", With([](Script& s) { s.mapFails = true; }), startStop,
         "no buffers; REQBUFS 4, QUERYBUF 0, mmap 0, REQBUFS 0; mapped 0"},
        {"busy at REQBUFS", With([](Script& s) { s.busyAt = "REQBUFS"; }), started,
         "busy; mapped 0; "},
        {"busy at STREAMON", With([](Script& s) { s.busyAt = "STREAMON"; }), started,
         "busy; mapped 0; STREAMON, munmap 0, munmap 1, munmap 2, munmap 3, REQBUFS 0"},
        // Frames.
        {"the newest of three is kept, the older go straight back", Script{},
         [](Camera& camera, FakeV4L2Device& fake) {
             (void)Start(camera);
             // Buffers 0, 1 and 2 are filled in that order. Taking buffer 1 sends 0 back and
             // taking 2 sends 1 back, until EAGAIN says that nothing more is ready.
             fake.Arrive({{1}, {2}, {3}});
             // Drops the calls made by Start, so the log shows the dequeue alone.
             fake.ClearLog();
             const std::string newest = Dequeue(camera);
             const std::string log = Join(fake.Log());
             fake.ClearLog();
             // Buffer 2 stayed out while its frame was in use, and this call queues it again
             // first. Frame data is therefore good until the next dequeue and no longer.
             const std::string next = Dequeue(camera);
             return newest + "; " + log + "; " + next + "; " + Join(fake.Log());
         },
         "fill 3, 614400 bytes; DQBUF 0, DQBUF 1, QBUF 0, DQBUF 2, QBUF 1, DQBUF EAGAIN; none; "
         "QBUF 2, DQBUF EAGAIN"},
        {"a short buffer", Script{}, arrive({{7, 1000}}), "damaged fill 7, 1000 bytes"},
        {"a buffer the driver flags", Script{}, arrive({{7, -1, V4L2_BUF_FLAG_ERROR}}),
         "damaged fill 7, 614400 bytes"},
        {"a buffer filled past its end", Script{}, arrive({{7, 700000}}),
         "damaged fill 7, 614400 bytes"},
        {"a device that disappears between dequeues", Script{},
         [](Camera& camera, FakeV4L2Device& fake) {
             (void)Start(camera);
             fake.Arrive({{5}});
             // Taken before the unplugging, so the later "gone" comes from a camera that had been
             // delivering.
             const std::string first = Dequeue(camera);
             fake.Unplug();
             bool ready = true;
             // A timeout of 0 asks without waiting. Both the dequeue and the wait have to report
             // the loss, since a caller may meet it in either.
             const Error waited = camera.Wait(0, ready);
             return first + "; " + Dequeue(camera) + "; wait " + Name(waited);
         },
         "fill 5, 614400 bytes; gone; wait gone"},
        {"waiting sees a frame only once one came", Script{},
         [](Camera& camera, FakeV4L2Device& fake) {
             (void)Start(camera);
             // The two start with the opposite of what is expected, so a Wait that left its
             // argument alone would fail the case.
             bool before = true;
             bool after = false;
             (void)camera.Wait(0, before);
             fake.Arrive({{9}});
             (void)camera.Wait(0, after);
             return std::string(before ? "ready" : "not ready") + ", then " +
                    (after ? "ready" : "not ready");
         },
         "not ready, then ready"},
    };
    for (const Case& c : cases) {
        // A new fake for each case, so no log, mapping or descriptor carries over from the one
        // before.
        FakeV4L2Device fake(c.script);
        fake.Install();
        {
            // The inner block ends the camera's life before the fake's, so its destructor has run
            // when the mappings and descriptors are counted below. Cases that never call Stop
            // depend on this.
            Camera camera;
            // A camera that does not open ends the whole table, while a wrong result in the next
            // line lets the remaining cases run.
            ASSERT_EQ(camera.Open("/dev/video0"), Error::kNone) << c.what;
            EXPECT_EQ(c.run(camera, fake), c.expected) << c.what;
        }
        // Whatever happened, the camera gave everything back.
        EXPECT_EQ(fake.MappedBuffers(), 0u) << c.what;
        EXPECT_EQ(fake.OpenDescriptors(), 0) << c.what;
    }
}

// Calls ChooseFormat directly with made-up options, so no device is needed.
TEST(V4L2Camera, FormatChoicePrefersTheNearestSizeThenTheEarliestAcceptedFormat)
{
    const std::uint32_t uyvy = V4L2_PIX_FMT_UYVY;
    const std::uint32_t yuyv = V4L2_PIX_FMT_YUYV;
    const std::uint32_t mjpg = V4L2_PIX_FMT_MJPEG;
    const std::uint32_t h264 = V4L2_PIX_FMT_H264;
    // In order of preference, which decides between options of the same size.
    const std::vector<std::uint32_t> accepted{uyvy, yuyv, mjpg};
    struct Choice {
        const char* what;
        std::vector<V4L2::FormatOption> options;
        bool found;
        // Compared only when found is true; the cases that find nothing leave it empty.
        V4L2::FormatOption expected;
    };
    const Choice cases[] = {
        {"exact size wins over a nicer format",
         {{uyvy, 320, 240}, {mjpg, 640, 480}},
         true,
         {mjpg, 640, 480}},
        {"same size: the accepted order",
         {{mjpg, 640, 480}, {yuyv, 640, 480}, {uyvy, 640, 480}},
         true,
         {uyvy, 640, 480}},
        {"nearest area when the size is missing",
         {{yuyv, 320, 240}, {yuyv, 800, 600}, {yuyv, 1920, 1080}},
         true,
         {yuyv, 800, 600}},
        {"formats not accepted are never chosen",
         {{h264, 640, 480}, {yuyv, 160, 120}},
         true,
         {yuyv, 160, 120}},
        {"nothing usable", {{h264, 640, 480}}, false, {}},
        {"empty sizes are skipped", {{uyvy, 0, 0}}, false, {}},
    };
    for (const Choice& c : cases) {
        V4L2::FormatOption chosen;
        EXPECT_EQ(V4L2::ChooseFormat(c.options, accepted, 640, 480, chosen), c.found) << c.what;
        if (c.found) {
            EXPECT_EQ(chosen.fourcc, c.expected.fourcc) << c.what;
            EXPECT_EQ(chosen.width, c.expected.width) << c.what;
            EXPECT_EQ(chosen.height, c.expected.height) << c.what;
        }
    }
}

TEST(V4L2Camera, ListingSkipsNodesThatAreNotCapturingAndReadsCardsAndInputs)
{
    Script metadata;
    metadata.path = "/dev/video0";
    // The node exists but does not capture, so the listing must leave it out, and opening it must
    // fail.
    metadata.capture = false;
    Script camera;
    camera.path = "/dev/video1";
    camera.card = "Desk Camera";
    camera.inputs = {"Front", "Back"};
    FakeV4L2Device fake({metadata, camera});
    fake.Install();
    // true asks for the input names as well; with false, further down, the same node comes back
    // with its inputs empty.
    const std::vector<V4L2::NodeInfo> nodes = V4L2::ListCaptureNodes(true);
    ASSERT_EQ(nodes.size(), 1u);
    EXPECT_EQ(nodes[0].path, "/dev/video1");
    EXPECT_EQ(nodes[0].card, "Desk Camera");
    EXPECT_EQ(nodes[0].inputs, (std::vector<std::string>{"Front", "Back"}));
    EXPECT_TRUE(V4L2::ListCaptureNodes(false)[0].inputs.empty());
    // Listing has to open nodes to question them, and must have closed them again by now, the one
    // it left out included.
    EXPECT_EQ(fake.OpenDescriptors(), 0);

    Camera notCapturing;
    // Just some error is expected here, while a path with no node behind it has to give kGone.
    EXPECT_NE(notCapturing.Open("/dev/video0"), Error::kNone);
    EXPECT_EQ(notCapturing.Open("/dev/video7"), Error::kGone);
    // Checked while the Camera object still exists, so a refused Open must itself close what it
    // opened and not leave that to the destructor.
    EXPECT_EQ(fake.OpenDescriptors(), 0);
}
