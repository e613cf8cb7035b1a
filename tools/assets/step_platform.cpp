/*
 * Drives the platform's timers from a virtual clock that moves only when RunFor, RunUntilIdle, the
 * waits or the sleeps move it. CreateTimer hands ownership of each StepTimer to the caller but
 * keeps a raw pointer in m_timers, and the timer's destructor removes that pointer again. RunFor
 * and RunUntilIdle repeatedly pick the enabled timer with the earliest due time and fire it, and
 * the clock jumps straight to that time. Network, hall, sound and page calls all go to stubs held
 * in one Nothing object that the platform owns.
 */
#include "step_platform.h"

#include <algorithm>
#include <cstdlib>
#include <functional>

namespace qfpy::assets {

class StepPlatform::StepTimer final : public platform::Timer {
public:
    explicit StepTimer(StepPlatform& platform)
        : m_platform(platform)
    {
    }
    ~StepTimer() override
    {
        auto& timers = m_platform.m_timers;
        // The platform holds only raw pointers, so each timer removes itself here; this reaches
        // into the platform, which must therefore outlive every timer it created.
        timers.erase(std::remove(timers.begin(), timers.end(), this), timers.end());
    }
    void SetInterval(int ms) override
    {
        m_interval = std::max(ms, 0);
        // Changing the interval of a running timer restarts its count from now: at clock 500,
        // SetInterval(40) makes it due at 540.
        if (m_enabled)
            m_due = m_platform.m_now + m_interval;
    }
    int Interval() const override { return m_interval; }
    void SetEnabled(bool enabled) override
    {
        // Enabling restarts the count from the current clock, even when the timer was already
        // enabled.
        if (enabled)
            m_due = m_platform.m_now + m_interval;
        m_enabled = enabled;
    }
    bool Enabled() const override { return m_enabled; }
    void SetTickHandler(std::function<void()> onTick) override { m_onTick = std::move(onTick); }

    StepPlatform& m_platform;
    int m_interval = 0;
    bool m_enabled = false;
    std::int64_t m_due = 0;
    std::function<void()> m_onTick;
};

// The parts of the machine the tool never uses: every call does nothing or fails.
struct StepPlatform::Nothing {
    struct Link final : platform::TcpLink {
        void SetHandlers(Handlers) override { }
        void Connect(const std::string&, std::uint16_t) override { }
        platform::LinkState State() const override { return platform::LinkState::Closed; }
        bool Write(std::span<const std::uint8_t>) override { return false; }
        void Flush() override { }
        void Close() override { }
    } link;
    struct Hall final : platform::HallLink {
        void SetHallTitle(const std::string&) override { }
        bool Exists() override { return false; }
        bool PostCode(std::uint32_t) override { return false; }
        bool SendRestore() override { return false; }
        bool SendMinimize() override { return false; }
        void SetIncomingHandler(std::function<void(platform::HallMessage)>) override { }
        void Flush() override { }
    } hall;
    struct Sound final : platform::SoundDevice {
        platform::SoundStatus Open() override { return platform::SoundStatus::Failed; }
        platform::SoundStatus LoadWav(const std::string&) override { return platform::SoundStatus::Failed; }
        platform::SoundStatus Play(bool) override { return platform::SoundStatus::Failed; }
        platform::SoundStatus Stop() override { return platform::SoundStatus::Failed; }
        platform::SoundStatus Rewind() override { return platform::SoundStatus::Failed; }
        platform::SoundStatus SetAttenuation(int) override { return platform::SoundStatus::Failed; }
    } sound;
    struct Web final : platform::WebPage {
        void Navigate(const std::string&, Handlers) override { }
    } web;
};

StepPlatform::StepPlatform(const platform::ResourceStore& resources)
    : m_resources(resources)
    , m_nothing(std::make_unique<Nothing>())
{
}

StepPlatform::~StepPlatform() = default;

std::unique_ptr<platform::Timer> StepPlatform::CreateTimer()
{
    auto timer = std::make_unique<StepTimer>(*this);
    m_timers.push_back(timer.get());
    return timer;
}

platform::TcpLink& StepPlatform::Link()
{
    return m_nothing->link;
}
platform::HallLink& StepPlatform::Hall()
{
    return m_nothing->hall;
}
platform::SoundDevice& StepPlatform::Sound()
{
    return m_nothing->sound;
}
platform::WebPage& StepPlatform::Web()
{
    return m_nothing->web;
}

void StepPlatform::EndProcess(int exitCode)
{
    std::exit(exitCode);
}

StepPlatform::StepTimer* StepPlatform::NextDue() const
{
    StepTimer* next = nullptr;
    for (StepTimer* t : m_timers)
        if (t->m_enabled && (!next || t->m_due < next->m_due))
            next = t;
    return next;
}

void StepPlatform::Fire(StepTimer& timer)
{
    // The clock never moves back: after FrozenWaitMs(300) from 0, a timer due at 100 fires with
    // the clock still at 300, and its next due time counts from 300.
    m_now = std::max(m_now, timer.m_due);
    // Rescheduled before the handler runs, so a handler that disables the timer or sets a new
    // interval overrides this; with interval 0 the timer is due again at once.
    timer.m_due = m_now + timer.m_interval; // repeating, unless the handler says otherwise
    if (timer.m_onTick)
        timer.m_onTick();
}

void StepPlatform::RunFor(std::int64_t ms)
{
    const std::int64_t end = m_now + std::max<std::int64_t>(ms, 0);
    while (StepTimer* next = NextDue()) {
        // Example: at clock 100, RunFor(50) with a timer due at 120 every 40 fires it at 120,
        // stops once it is due at 160, and leaves the clock at 150.
        if (next->m_due > end)
            break;
        Fire(*next);
    }
    m_now = end;
}

bool StepPlatform::RunUntilIdle(int limit)
{
    // Each fire counts as one tick, whichever timer fired; an enabled timer with interval 0 stays
    // due at the current time, so only the limit ends the loop.
    for (int ticks = 0; ticks < limit; ++ticks) {
        StepTimer* next = NextDue();
        if (!next)
            return true;
        Fire(*next);
    }
    return false;
}

} // namespace qfpy::assets
