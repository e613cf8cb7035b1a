#pragma once

// A platform whose clock only moves when the tool says so: timers run in due order as fast as
// they can be handled, so an animation of any length plays in an instant and its frame times
// are exact. Nothing else of the machine is offered (no network, hall, sound or pages).

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/platform.h"

namespace qfpy::assets {

class StepPlatform final : public platform::Platform {
public:
    explicit StepPlatform(const platform::ResourceStore& resources);
    ~StepPlatform() override;

    std::unique_ptr<platform::Timer> CreateTimer() override;
    void WaitMs(int ms) override { RunFor(ms); }
    void FrozenWaitMs(int ms) override { m_now += ms; }
    void SleepMs(int ms) override { m_now += ms; }
    std::int64_t NowMs() const override { return m_now; }
    platform::TimeOfDay LocalTime() const override { return {}; }
    platform::TcpLink& Link() override;
    platform::HallLink& Hall() override;
    platform::SoundDevice& Sound() override;
    const platform::ResourceStore& Resources() const override { return m_resources; }
    platform::WebPage& Web() override;
    bool AcquireInstanceLock() override { return true; }
    platform::ScreenSize Screen() const override { return {1024, 768}; }
    void MessageBox(const std::string&, const std::string&) override { }
    [[noreturn]] void EndProcess(int exitCode) override;
    std::string ProgramFolder() const override { return "."; }
    void OpenFileInBrowser(const std::string&) override { }

    // Runs timers due within `ms` from now, in order, and moves the clock there.
    void RunFor(std::int64_t ms);
    // Runs timers until none is enabled, or `limit` ticks have run; false when the limit ended it.
    bool RunUntilIdle(int limit);

    class StepTimer;

private:
    // The enabled timer due first, or nullptr.
    StepTimer* NextDue() const;
    void Fire(StepTimer& timer);

    const platform::ResourceStore& m_resources;
    std::int64_t m_now = 0;
    std::vector<StepTimer*> m_timers;
    struct Nothing;
    std::unique_ptr<Nothing> m_nothing;
};

} // namespace qfpy::assets
