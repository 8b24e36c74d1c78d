// A 50 MB Atom feed of 333 designs parsed into its entries, against pugixml's own parse of the
// same bytes in the same run (x_pugixml), and the peak memory of the parse as a multiple of the
// document (x_document; resident set high-water mark over the resident set before the parse).
#include "designs/ATOM_FEED.h"

#include "BenchSupport.h"

#include <pugixml.hpp>

#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>

namespace {

constexpr int kDesigns = 333;
// The parser is timed on about this many bytes; MakeFeed fills the feed to roughly this size and
// does not hit it exactly.
constexpr size_t kFeedBytes = 50'000'000;

// Design codes with an escaped line break after every entry, as published feeds carry them.
QByteArray MakeFeed()
{
    static const char* const kKeys[] = {"camera.image.gamma",   "halftone.object.type",
                                        "generator.shape.size", "mask.screen.angle",
                                        "colorizer.scheme",     "layer.opacity"};
    // A fixed seed makes one build produce the same feed on every run, so results can be compared.
    std::mt19937 random(7);
    std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                      "<feed xmlns=\"http://www.w3.org/2005/Atom\"><title>Designs</title>\n";
    xml.reserve(kFeedBytes + 4096);
    // 50,000,000 / 333 gives 150,150 bytes for each design, its markup included.
    const size_t perDesign = kFeedBytes / kDesigns;
    char line[96];
    for (int design = 0; design < kDesigns; ++design) {
        xml += "<entry><title>Design " + std::to_string(design) +
               "</title><id>urn:design:" + std::to_string(design) +
               "</id><content type=\"html\">com.corvane.bookmark.begin;";
        // The 200 bytes held back cover the entry's opening text, already in xml (about 100
        // bytes), the closing text (56) and the last line's overshoot, since the loop stops only
        // once the size has passed the mark.
        const size_t end = xml.size() + perDesign - 200;
        while (xml.size() < end) {
            std::snprintf(line, sizeof line, "&lt;br /&gt;%s.%u=%.4f;", kKeys[random() % 6],
                          static_cast<unsigned>(random() % 1000), (random() % 10000) / 10000.0);
            xml += line;
        }
        xml += "&lt;br /&gt;com.corvane.bookmark.end;</content></entry>\n";
    }
    xml += "</feed>\n";
    return QByteArray::fromStdString(xml);
}

// Reads the file word by word, so the field must be passed with its colon, as in "VmRSS:". The
// value is in kilobytes, and a field that is not found gives 0.
long StatusKilobytes(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string name;
    long value = 0;
    while (status >> name) {
        if (name == field) {
            status >> value;
            return value;
        }
        status.ignore(1 << 10, '\n');
    }
    return 0;
}

// Peak resident bytes that `work` adds to the process.
template <class Work>
double PeakBytesOf(Work&& work)
{
    // Hands free heap pages back to the kernel first; otherwise the work could reuse them and its
    // memory would already be counted in the baseline.
    malloc_trim(0);
    // Writing 5 resets the high-water mark to the current resident size. The temporary stream
    // closes at the end of this statement, so the reset lands before the baseline is read.
    std::ofstream("/proc/self/clear_refs") << "5";
    const long before = StatusKilobytes("VmRSS:");
    work();
    const long peak = StatusKilobytes("VmHWM:");
    return static_cast<double>(peak - before) * 1024.0;
}

template <class Work>
double BestSeconds(int rounds, Work&& work)
{
    double best = 1e30;
    for (int i = 0; i < rounds; ++i) {
        const auto start = std::chrono::steady_clock::now();
        work();
        best = std::min(
            best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

// The entry count check stops the run if the parser dropped designs, so a fast but incomplete
// parse is never reported. Freeing the parsed feed and its map falls inside the caller's timing.
void ParseIntoEntries(const QByteArray& feed)
{
    std::unique_ptr<ATOM_FEED> parsed = ATOM_FEED::initWithData(feed);
    const QVariantMap entries = parsed->feedEntries();
    if (entries.size() != kDesigns)
        std::abort();
    benchmark::DoNotOptimize(entries);
}

// load_buffer parses a private copy and leaves the feed untouched for the next round, so that copy
// counts in both the time and the peak.
void PugiParse(const QByteArray& feed)
{
    pugi::xml_document document;
    if (!document.load_buffer(feed.constData(), static_cast<size_t>(feed.size())))
        std::abort();
    benchmark::DoNotOptimize(document.first_child());
}

void BM_AtomFeedIntoEntries(benchmark::State& state)
{
    const QByteArray feed = MakeFeed();
    double ours = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        ParseIntoEntries(feed);
        ours += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    ours /= static_cast<double>(state.iterations());
    const double pugi = BestSeconds(3, [&] { PugiParse(feed); });
    const double size = static_cast<double>(feed.size());
    state.counters["MB"] = size / 1e6;
    state.counters["MB_per_s"] = size / 1e6 / ours;
    state.counters["x_pugixml"] = ours / pugi;
    // The memory runs are separate parses after the timed ones, so trimming the heap cannot slow
    // the timings. The feed itself is already in the baseline and is not counted.
    state.counters["x_document"] = PeakBytesOf([&] { ParseIntoEntries(feed); }) / size;
    state.counters["pugixml_x_document"] = PeakBytesOf([&] { PugiParse(feed); }) / size;
}
BENCHMARK(BM_AtomFeedIntoEntries)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
