// The timed snapper's two sounds: the shutter ("CameraClick") and the count-down tick
// ("CountClick"). Both are short, mono, 16-bit at 44.1 kHz, and peak well below full scale.
#include "ArtSupport.h"
#include "Generators.h"

#include <algorithm>
#include <cmath>

namespace Art {

namespace {

constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;

// A two-pole band-pass (constant peak gain) run over a signal.
class BandPass {
public:
    BandPass(double centre, double q)
    {
        const double w = 2 * kPi * centre / kRate, alpha = std::sin(w) / (2 * q);
        const double a0 = 1 + alpha;
        mB0 = alpha / a0;
        mB2 = -alpha / a0;
        mA1 = -2 * std::cos(w) / a0;
        mA2 = (1 - alpha) / a0;
    }
    double operator()(double x)
    {
        const double y = mB0 * x + mB2 * mX2 - mA1 * mY1 - mA2 * mY2;
        mX2 = mX1;
        mX1 = x;
        mY2 = mY1;
        mY1 = y;
        return y;
    }

private:
    double mB0 = 0, mB2 = 0, mA1 = 0, mA2 = 0;
    double mX1 = 0, mX2 = 0, mY1 = 0, mY2 = 0;
};

// One mechanical click starting at `start` seconds: a filtered noise burst, a body thump and a
// metallic ring, each decaying exponentially.
struct Click {
    double start, level;
    double noiseCentre, noiseDecay;
    double thumpHz, thumpDecay, thumpLevel;
    double ringHz, ringDecay, ringLevel;
};

void AddClick(std::vector<double>& out, const Click& c, std::uint64_t seed)
{
    Random random(seed);
    BandPass band(c.noiseCentre, 1.2);
    const auto first = std::size_t(c.start * kRate);
    for (std::size_t i = first; i < out.size(); ++i) {
        const double t = double(i - first) / kRate;
        // A 0.4 ms rise keeps the onset from sounding like a digital step.
        const double attack = std::min(1.0, t / 0.0004);
        const double noise = band(random.Range(-1, 1)) * std::exp(-t / c.noiseDecay);
        const double thump =
            c.thumpLevel * std::sin(2 * kPi * c.thumpHz * t) * std::exp(-t / c.thumpDecay);
        const double ring =
            c.ringLevel * std::sin(2 * kPi * c.ringHz * t) * std::exp(-t / c.ringDecay);
        out[i] += c.level * attack * (noise * 3.0 + thump + ring);
    }
}

// Scales the signal so that its largest magnitude is `peak`, and fades the last `fade` seconds
// out so the sound ends on silence.
void Normalise(std::vector<double>& samples, double peak, double fade)
{
    double largest = 0;
    for (double s : samples)
        largest = std::max(largest, std::abs(s));
    const auto fadeCount = std::size_t(fade * kRate);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        double gain = largest > 0 ? peak / largest : 0;
        const std::size_t left = samples.size() - 1 - i;
        if (left < fadeCount)
            gain *= double(left) / double(fadeCount);
        samples[i] *= gain;
    }
}

std::vector<double> Shutter()
{
    std::vector<double> out(std::size_t(0.24 * kRate), 0.0);
    // The curtain opening, then the heavier close and mirror return 70 ms later.
    AddClick(out, {0.000, 0.8, 3200, 0.004, 190, 0.012, 0.35, 4100, 0.006, 0.10}, 11);
    AddClick(out, {0.072, 1.0, 2400, 0.006, 140, 0.020, 0.55, 3300, 0.012, 0.12}, 12);
    AddClick(out, {0.081, 0.35, 5200, 0.003, 0, 1, 0, 6100, 0.004, 0.05}, 13);
    Normalise(out, 0.70, 0.02);
    return out;
}

std::vector<double> Tick()
{
    std::vector<double> out(std::size_t(0.09 * kRate), 0.0);
    // A wood-block tick: a bright pitched knock with a short noise edge.
    AddClick(out, {0.0, 1.0, 6000, 0.0008, 1760, 0.014, 0.9, 4020, 0.006, 0.35}, 21);
    Normalise(out, 0.60, 0.015);
    return out;
}

} // namespace

bool WriteSounds(const QString& folder)
{
    return SaveWav(folder + "/CameraClick.wav", Shutter(), kRate) &&
           SaveWav(folder + "/CountClick.wav", Tick(), kRate);
}

} // namespace Art
