#include "platform/desktop/pacing.h"

#include <algorithm>

namespace {

constexpr int FramesPerSecond = 60;
// Presents skipped before timing vsync: the first ones include the driver warming up.
constexpr int WarmUpFrames = 5;
// A present with vsync waits for one retrace, two when it just missed one. Waiting longer
// than this many frames means the window is not being shown (a covered Wayland window).
constexpr std::uint64_t UnseenWaitFrames = 4;
// An interval longer than this many frames is a stall (a window dragged, the machine busy
// or asleep) and says nothing of the display's rate.
constexpr std::uint64_t StallFrames = 3;
// An unseen window tries vsync again after 2 seconds, then 4, then 8 at most: each try
// may cost a second's wait if the window is still unseen.
constexpr std::uint64_t FirstRetrySeconds = 2;
constexpr std::uint64_t LastRetrySeconds = 8;

std::uint64_t Median(std::uint64_t* values, int count)
{
    std::nth_element(values, values + count / 2, values + count);
    return values[count / 2];
}

void Enter(Pacing& p, PaceMode mode, std::uint64_t now)
{
    p.mode = mode;
    p.deadline = now + p.period;
    p.lastPresent = 0;
    p.presentsSeen = 0;
    p.intervalCount = 0;
    p.retraceAt = now;
    p.skipped = 0;
}

void EnterUnseen(Pacing& p, std::uint64_t now)
{
    Enter(p, PaceMode::Unseen, now);
    p.retryAt = now + p.retryAfter;
    p.retryAfter = std::min(p.retryAfter * 2, p.frequency * LastRetrySeconds);
}

// The way of pacing for the display as it is now.
void Choose(Pacing& p, std::uint64_t now)
{
    const int retraces = Pacing_RetracesPerFrame(p.reportedHertz);
    if (!p.vsyncAvailable) {
        Enter(p, PaceMode::Timer, now);
    } else if (p.fullscreen && retraces >= 2) {
        p.retraces = retraces;
        Enter(p, PaceMode::VsyncEvery, now);
    } else if (p.fullscreen && retraces < 0) {
        Enter(p, PaceMode::VsyncWhenDue, now);
    } else if (retraces < 0) {
        Enter(p, PaceMode::Timer, now);
    } else {
        // 60 Hz, or a display that does not say: measured before it is trusted.
        Enter(p, PaceMode::Probe, now);
    }
}

// Records one present; true once a full set of intervals is ready to be judged.
bool Measure(Pacing& p, std::uint64_t now)
{
    if (p.lastPresent != 0 && p.presentsSeen > WarmUpFrames) {
        p.intervals[p.intervalCount++] = now - p.lastPresent;
    }
    p.lastPresent = now;
    ++p.presentsSeen;
    if (p.intervalCount < Pacing_CheckInterval) {
        return false;
    }
    p.intervalCount = 0;
    return true;
}

// A whole-retrace schedule holds only if the presents really wait: frames a few percent
// off the 60 Hz period mean the driver does not block (or the display is not what it said).
bool HoldsSixty(Pacing& p)
{
    const std::uint64_t median = Median(p.intervals, Pacing_CheckInterval);
    const std::uint64_t slack = p.period / 32;
    return median + slack >= p.period && median <= p.period + slack;
}

// The ways the timer paces: the next deadline, or for an unseen window whose wait is over,
// the way of pacing chosen again.
std::uint64_t OnTimer(Pacing& p, std::uint64_t now)
{
    if (p.mode == PaceMode::Unseen && now >= p.retryAt) {
        Choose(p, now);
        return now;
    }
    const PacePlan plan = Pacing_Plan(p.deadline, now, p.period);
    p.deadline = plan.nextDeadline;
    return plan.presentAt;
}

} // namespace

PacePlan Pacing_Plan(std::uint64_t deadline, std::uint64_t now, std::uint64_t period)
{
    if (deadline == 0 || now >= deadline + period / 4) {
        return PacePlan{now, now + period};
    }
    if (now <= deadline) {
        return PacePlan{deadline, deadline + period};
    }
    return PacePlan{now, deadline + period};
}

bool Pacing_SixtyHertz(std::uint64_t* intervals, int count, std::uint64_t frequency)
{
    if (count <= 0) {
        return false;
    }
    const double median = static_cast<double>(Median(intervals, count)) / static_cast<double>(frequency);
    // 59.94 Hz is 16.68 ms and 60 Hz 16.67 ms; Xvfb's 62.5 Hz is 16.0 ms.
    if (median <= 0.0162 || median >= 0.0172) {
        return false;
    }
    // The rate the presents really came at. A display's own retrace is never faster than it
    // is; a missed retrace makes an interval a whole one longer, so a few of those are let
    // through, while 60.3 frames a second or more is not a 60 Hz display.
    const std::uint64_t stall = frequency / FramesPerSecond * StallFrames;
    std::uint64_t sum = 0;
    int counted = 0;
    for (int i = 0; i < count; ++i) {
        if (intervals[i] <= stall) {
            sum += intervals[i];
            ++counted;
        }
    }
    if (counted < count / 2) {
        return false;
    }
    const double mean = static_cast<double>(sum) / counted / static_cast<double>(frequency);
    return mean >= 1.0 / 60.3 && mean <= 1.1 / 59.94;
}

int Pacing_RetracesPerFrame(int hertz)
{
    if (hertz <= 0) {
        return 0;
    }
    for (int k = 1; k <= 4; ++k) {
        // Displays round 59.94 Hz to 59 or 60, and its multiples likewise.
        if (hertz >= 60 * k - k && hertz <= 60 * k + 1) {
            return k;
        }
    }
    return -1;
}

void Pacing_Start(Pacing& p, std::uint64_t frequency, bool vsyncAvailable, int reportedHertz, bool fullscreen)
{
    p = Pacing{};
    p.frequency = frequency;
    p.period = frequency / FramesPerSecond;
    p.vsyncAvailable = vsyncAvailable;
    p.reportedHertz = reportedHertz;
    p.fullscreen = fullscreen;
    p.retryAfter = frequency * FirstRetrySeconds;
    Choose(p, 0);
    // The first frame goes at once.
    p.deadline = 0;
}

void Pacing_DisplayChanged(Pacing& p, int reportedHertz, bool fullscreen, std::uint64_t now)
{
    if (reportedHertz == p.reportedHertz && fullscreen == p.fullscreen) {
        return;
    }
    p.reportedHertz = reportedHertz;
    p.fullscreen = fullscreen;
    Choose(p, now);
}

std::uint64_t Pacing_AfterPresent(Pacing& p, std::uint64_t asked, std::uint64_t now)
{
    p.retraceAt = now;
    p.skipped = 0;
    // The very first present may include the driver starting up.
    const bool firstPresent = !p.presented;
    p.presented = true;
    if (Pacing_WantsVsync(p) && !firstPresent && now > asked && now - asked > p.period * UnseenWaitFrames) {
        EnterUnseen(p, now);
        return now;
    }
    switch (p.mode) {
    case PaceMode::Probe:
    case PaceMode::Vsync:
        if (Measure(p, now)) {
            if (!Pacing_SixtyHertz(p.intervals, Pacing_CheckInterval, p.frequency)) {
                Enter(p, PaceMode::Timer, now);
                return now;
            }
            p.mode = PaceMode::Vsync;
            p.retryAfter = p.frequency * FirstRetrySeconds;
        }
        return now;
    case PaceMode::VsyncEvery: {
        if (Measure(p, now) && !HoldsSixty(p)) {
            Enter(p, PaceMode::Timer, now);
            return now;
        }
        // The present returned at a retrace; the frame is due `retraces` retraces later.
        const std::uint64_t retrace = p.period / static_cast<std::uint64_t>(p.retraces);
        return now + p.period - retrace / 2;
    }
    case PaceMode::Unseen:
    case PaceMode::Timer:
    case PaceMode::VsyncWhenDue:
        return OnTimer(p, now);
    }
    return now;
}

std::uint64_t Pacing_Skipped(Pacing& p, std::uint64_t now)
{
    // The next present comes more than a frame after the last: no interval to time.
    p.lastPresent = 0;
    switch (p.mode) {
    case PaceMode::Probe:
    case PaceMode::Vsync:
    case PaceMode::VsyncEvery: {
        ++p.skipped;
        std::uint64_t slot = p.retraceAt + p.skipped * p.period;
        if (p.mode == PaceMode::VsyncEvery) {
            // As after a present: the next frame starts half a retrace before the one it is
            // due on, a frame after the one this frame was due on.
            slot += p.period - p.period / static_cast<std::uint64_t>(p.retraces) / 2;
        } else {
            // An eighth of a frame past the retrace, so that a slot a little early for the
            // display's own retrace still has its frame's present wait for the next one.
            slot += p.period / 8;
        }
        // A stall (a window dragged, a busy machine): the count starts again from now.
        if (now >= slot + p.period / 4) {
            p.retraceAt = now;
            p.skipped = 0;
            return now;
        }
        return slot > now ? slot : now;
    }
    case PaceMode::Unseen:
    case PaceMode::Timer:
    case PaceMode::VsyncWhenDue:
        return OnTimer(p, now);
    }
    return now;
}

bool Pacing_PresentsEveryFrame(const Pacing& p)
{
    return p.mode == PaceMode::Probe;
}

void Pacing_WindowShown(Pacing& p, std::uint64_t now)
{
    if (p.mode == PaceMode::Unseen) {
        p.retryAfter = p.frequency * FirstRetrySeconds;
        Choose(p, now);
    }
}

bool Pacing_WantsVsync(const Pacing& p)
{
    return p.mode != PaceMode::Timer && p.mode != PaceMode::Unseen;
}

const char* Pacing_ModeName(PaceMode mode)
{
    switch (mode) {
    case PaceMode::Probe:
        return "probe";
    case PaceMode::Vsync:
        return "vsync";
    case PaceMode::Timer:
        return "timer";
    case PaceMode::VsyncEvery:
        return "vsync-every";
    case PaceMode::VsyncWhenDue:
        return "vsync-when-due";
    case PaceMode::Unseen:
        return "unseen";
    }
    return "?";
}
