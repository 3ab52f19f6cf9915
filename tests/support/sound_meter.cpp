/*
 * Measures loudness and peaks of a 48 kHz mono signal. Loudness passes the signal through the
 * K-weighting filters, cuts it into overlapping blocks of mean squares, and turns those into LUFS,
 * either for the loudest block or as a gated mean. The peak meters work on the unweighted signal.
 * The small-speaker filter returns a new signal, which can be fed to any of the meters.
 */
#include "tests/support/sound_meter.h"

#include <algorithm>
#include <cmath>

namespace {

// The K-weighting coefficients hold for this rate only; changing Rate alone would move the block
// lengths and the speaker's corner but not the weighting.
constexpr double Rate = 48000;
constexpr double Pi = 3.14159265358979323846;

// Coefficients are already divided by a0, which is why there is no a0 here.
struct Biquad {
    double b0, b1, b2, a1, a2;
};

// The signal is taken as silent before its first sample. State is kept in double and only the
// output is rounded to float, so rounding does not feed back through y1 and y2.
std::vector<float> Filter(const std::vector<float>& x, const Biquad& f)
{
    std::vector<float> y(x.size());
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        const double out = f.b0 * x[i] + f.b1 * x1 + f.b2 * x2 - f.a1 * y1 - f.a2 * y2;
        x2 = x1;
        x1 = x[i];
        y2 = y1;
        y1 = out;
        y[i] = static_cast<float>(out);
    }
    return y;
}

// The K-weighting's two stages at 48 kHz, as the recommendation gives them.
std::vector<float> KWeighted(const std::vector<float>& x)
{
    const Biquad shelf{1.53512485958697, -2.69169618940638, 1.19839281085285, -1.69065929318241, 0.73248077421585};
    const Biquad highPass{1.0, -2.0, 1.0, -1.99004745483398, 0.99007225036621};
    return Filter(Filter(x, shelf), highPass);
}

// Silence has no logarithm, so -200 stands for it. A mean square of 0.01 gives -20.691.
double Lufs(double meanSquare)
{
    return meanSquare > 0 ? -0.691 + 10 * std::log10(meanSquare) : -200;
}

// Mean squares of the K-weighted signal's 400 ms blocks, every 100 ms, the end padded.
std::vector<double> Blocks(const std::vector<float>& x)
{
    const std::size_t block = static_cast<std::size_t>(Rate * 0.4);
    const std::size_t hop = static_cast<std::size_t>(Rate * 0.1);
    std::vector<float> k = KWeighted(x);
    std::size_t count = 1;
    // Finds the fewest blocks that reach the end: 20000 samples need two, since one covers 19200
    // and two cover 24000. Even an empty signal gets one block, so the callers never see an empty
    // list.
    while ((count - 1) * hop + block < k.size())
        ++count;
    k.resize((count - 1) * hop + block, 0.0f);
    std::vector<double> out;
    for (std::size_t b = 0; b < count; ++b) {
        double sum = 0;
        for (std::size_t i = b * hop; i < b * hop + block; ++i)
            sum += static_cast<double>(k[i]) * k[i];
        out.push_back(sum / static_cast<double>(block));
    }
    return out;
}

} // namespace

std::vector<float> SoundMeter_Floats(const std::int16_t* samples, int count)
{
    std::vector<float> out(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        out[static_cast<std::size_t>(i)] = static_cast<float>(samples[i]) / 32768.0f;
    return out;
}

double SoundMeter_LoudestBlock(const std::vector<float>& x)
{
    const std::vector<double> blocks = Blocks(x);
    return Lufs(*std::max_element(blocks.begin(), blocks.end()));
}

// Means are taken over mean squares, not over LUFS values. With one block at -20 and one at -50,
// the first mean is about -23 and the gate about -33, so the second block drops out and the result
// is -20.
double SoundMeter_Integrated(const std::vector<float>& x)
{
    const std::vector<double> blocks = Blocks(x);
    double sum = 0;
    int n = 0;
    for (double b : blocks)
        if (Lufs(b) > -70) {
            sum += b;
            ++n;
        }
    if (n == 0)
        return -200;
    const double gate = Lufs(sum / n) - 10;
    sum = 0;
    n = 0;
    // The loudest block is never below the mean, so it passes both gates and n cannot be 0 here.
    for (double b : blocks)
        if (Lufs(b) > -70 && Lufs(b) > gate) {
            sum += b;
            ++n;
        }
    return Lufs(sum / n);
}

double SoundMeter_SamplePeak(const std::vector<float>& x)
{
    float peak = 0;
    for (float s : x)
        peak = std::max(peak, std::fabs(s));
    return peak > 0 ? 20 * std::log10(peak) : -200;
}

// Oversampled 4x by a windowed sinc of 12 taps a phase (48 in all, as in the
// recommendation's example filter), cut off at the original signal's half rate.
double SoundMeter_TruePeak(const std::vector<float>& x)
{
    constexpr int Phases = 4;
    constexpr int Taps = 12;
    double coefficient[Phases][Taps];
    for (int p = 0; p < Phases; ++p)
        for (int t = 0; t < Taps; ++t) {
            // The taps span -5.75 to 6 samples around the point being computed. In phase 0 only t
            // = 5 has a weight that is not practically zero, so that phase gives back the input
            // samples.
            const double at = (t - Taps / 2 + 1) - static_cast<double>(p) / Phases; // in input samples
            const double sinc = at == 0 ? 1 : std::sin(Pi * at) / (Pi * at);
            const double window = 0.5 + 0.5 * std::cos(Pi * at / (Taps / 2));
            coefficient[p][t] = sinc * window;
        }
    double peak = 0;
    const long n = static_cast<long>(x.size());
    // Runs past the end so that the last samples go through all the taps; places outside the
    // signal count as silence.
    for (long i = 0; i < n + Taps; ++i)
        for (int p = 0; p < Phases; ++p) {
            double sum = 0;
            for (int t = 0; t < Taps; ++t) {
                const long j = i - t;
                if (j >= 0 && j < n)
                    sum += coefficient[p][t] * x[static_cast<std::size_t>(j)];
            }
            peak = std::max(peak, std::fabs(sum));
        }
    // Keeps the true peak from reading below the sample peak. For silence this is 10^-10, which
    // comes out as -200 again.
    peak = std::max(peak, std::pow(10.0, SoundMeter_SamplePeak(x) / 20));
    return peak > 0 ? 20 * std::log10(peak) : -200;
}

// Two second-order Butterworth sections (Q 0.5412 and 1.3066) make the fourth order.
std::vector<float> SoundMeter_SmallSpeaker(const std::vector<float>& x)
{
    std::vector<float> y = x;
    // Both sections share the 300 Hz corner, where each has a gain equal to its q; the product is
    // 0.707, or 3 dB down.
    for (const double q : {0.54119610, 1.30656296}) {
        const double w = 2 * Pi * 300 / Rate;
        const double alpha = std::sin(w) / (2 * q);
        const double c = std::cos(w);
        const double a0 = 1 + alpha;
        // The three b values sum to 0, so a constant offset is removed entirely.
        const Biquad f{(1 + c) / 2 / a0, -(1 + c) / a0, (1 + c) / 2 / a0, -2 * c / a0, (1 - alpha) / a0};
        y = Filter(y, f);
    }
    return y;
}
