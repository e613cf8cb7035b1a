#pragma once

// The platform on a virtual clock. Nothing happens until the test advances time; then timers,
// scripted network bytes and hall messages run in due order, exactly as they would on the real
// event loop, in microseconds of real time.
//
// Ordering: events run by due time; events due at the same time run in the order they were
// scheduled (a timer is scheduled when it is enabled and again each time it fires). A timer
// whose handler is running is not fired again until the handler returns, even when the handler
// waits; it then fires once if overdue (no bursts of missed ticks).

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace qfpy::test {

using platform::Bytes;

class VirtualPlatform;

class VirtualTimer final : public platform::Timer {
public:
    VirtualTimer(VirtualPlatform& platform, std::uint64_t id)
        : m_platform(platform)
        , m_id(id)
    {
    }
    ~VirtualTimer() override;

    void SetInterval(int ms) override;
    int Interval() const override { return m_interval; }
    void SetEnabled(bool enabled) override;
    bool Enabled() const override { return m_enabled; }
    void SetTickHandler(std::function<void()> onTick) override { m_onTick = std::move(onTick); }

    int Ticks() const { return m_ticks; }

private:
    friend class VirtualPlatform;

    VirtualPlatform& m_platform;
    std::uint64_t m_id;
    int m_interval = 0;
    bool m_enabled = false;
    bool m_running = false;
    int m_ticks = 0;
    std::function<void()> m_onTick;
};

// The game server (or proxy) at the other end of the TCP link, played by the test.
class ScriptedPeer final : public platform::TcpLink {
public:
    enum class ConnectAnswer { Accept, Refuse, Silence };

    explicit ScriptedPeer(VirtualPlatform& platform)
        : m_platform(platform)
    {
    }

    // TcpLink
    void SetHandlers(Handlers handlers) override { m_handlers = std::move(handlers); }
    void Connect(const std::string& host, std::uint16_t port) override;
    platform::LinkState State() const override { return m_state; }
    bool Write(std::span<const std::uint8_t> bytes) override;
    void Flush() override { ++m_flushes; }
    void Close() override;

    // How the next connection attempts are answered, and after how long.
    void SetConnectAnswer(ConnectAnswer answer, int afterMs = 0)
    {
        m_answer = answer;
        m_answerAfterMs = afterMs;
    }
    // Each call is one arrival: the client gets exactly these bytes in one data event, `afterMs`
    // from now (dropped if the link is not connected by then).
    void Send(Bytes bytes, int afterMs = 0);
    // The peer closes the connection.
    void CloseFromPeer(int afterMs = 0);

    // Everything the client wrote, one entry per Write call.
    const std::vector<Bytes>& Writes() const { return m_writes; }
    Bytes WrittenBytes() const;
    void ClearWrites() { m_writes.clear(); }
    int Connects() const { return m_connects; }
    const std::string& Host() const { return m_host; }
    std::uint16_t Port() const { return m_port; }
    int Flushes() const { return m_flushes; }

private:
    void SetState(platform::LinkState state);

    VirtualPlatform& m_platform;
    Handlers m_handlers;
    platform::LinkState m_state = platform::LinkState::Closed;
    ConnectAnswer m_answer = ConnectAnswer::Accept;
    int m_answerAfterMs = 0;
    std::uint64_t m_generation = 0; // bumps on every connect and close: stale events are dropped
    bool m_delivering = false;
    Bytes m_pending;
    std::vector<Bytes> m_writes;
    int m_connects = 0;
    int m_flushes = 0;
    std::string m_host;
    std::uint16_t m_port = 0;
};

// The hall program, played by the test.
class FakeHall final : public platform::HallLink {
public:
    explicit FakeHall(VirtualPlatform& platform)
        : m_platform(platform)
    {
    }

    void SetHallTitle(const std::string& title) override { m_title = title; }
    bool Exists() override { return m_present; }
    bool PostCode(std::uint32_t code) override;
    bool SendRestore() override;
    bool SendMinimize() override;
    void SetIncomingHandler(std::function<void(platform::HallMessage)> onMessage) override
    {
        m_onMessage = std::move(onMessage);
    }
    void Flush() override { ++m_flushes; }

    void SetPresent(bool present) { m_present = present; }
    const std::string& Title() const { return m_title; }
    // Delivers a hall code to the table `afterMs` from now.
    void SendToTable(std::uint32_t code, int afterMs = 0);
    // Everything the table sent, in order.
    const std::vector<platform::HallMessage>& Received() const { return m_received; }
    std::vector<std::uint32_t> PostedCodes() const;
    void ClearReceived() { m_received.clear(); }
    int Flushes() const { return m_flushes; }

private:
    bool Deliver(platform::HallMessage message);

    VirtualPlatform& m_platform;
    std::string m_title;
    bool m_present = true;
    std::vector<platform::HallMessage> m_received;
    std::function<void(platform::HallMessage)> m_onMessage;
    bool m_delivering = false;
    std::deque<std::uint32_t> m_pending;
    int m_flushes = 0;
};

class RecordingSound final : public platform::SoundDevice {
public:
    platform::SoundStatus Open() override;
    platform::SoundStatus LoadWav(const std::string& path) override;
    platform::SoundStatus Play(bool looped) override;
    platform::SoundStatus Stop() override;
    platform::SoundStatus Rewind() override;
    platform::SoundStatus SetAttenuation(int hundredthsOfDb) override;

    // A device that fails (as one with no audio hardware does).
    void SetFailing(bool failing) { m_failing = failing; }
    // Loads of this path fail (a missing or damaged file); the rest of the device works.
    void SetUnloadable(std::string path) { m_unloadable.insert(std::move(path)); }
    // "open", "load <path>", "play", "loop", "stop", "rewind", "volume <n>".
    const std::vector<std::string>& Calls() const { return m_calls; }
    void ClearCalls() { m_calls.clear(); }

private:
    platform::SoundStatus Record(std::string call);

    bool m_failing = false;
    std::set<std::string, std::less<>> m_unloadable;
    std::vector<std::string> m_calls;
};

class FakeResources final : public platform::ResourceStore {
public:
    std::optional<std::span<const std::uint8_t>> Resource(std::string_view type, int id) const override;
    void Add(std::string type, int id, Bytes bytes) { m_resources[{std::move(type), id}] = std::move(bytes); }

private:
    std::map<std::pair<std::string, int>, Bytes, std::less<>> m_resources;
};

class FakeWebPage final : public platform::WebPage {
public:
    explicit FakeWebPage(VirtualPlatform& platform)
        : m_platform(platform)
    {
    }

    void Navigate(const std::string& url, Handlers handlers) override;

    const std::vector<std::string>& Navigations() const { return m_navigations; }
    // Finishes the navigation in flight `afterMs` from now.
    void Complete(std::string document, int afterMs = 0);
    void Fail(std::string error, int afterMs = 0);

private:
    VirtualPlatform& m_platform;
    std::vector<std::string> m_navigations;
    Handlers m_handlers;
    std::uint64_t m_generation = 0;
};

struct MessageBoxShown {
    std::string text;
    std::string title;
    std::int64_t atMs = 0;
};

class VirtualPlatform final : public platform::Platform {
public:
    VirtualPlatform();
    ~VirtualPlatform() override;

    // Platform
    std::unique_ptr<platform::Timer> CreateTimer() override;
    void WaitMs(int ms) override;
    void FrozenWaitMs(int ms) override;
    void SleepMs(int ms) override;
    std::int64_t NowMs() const override { return m_now; }
    platform::TimeOfDay LocalTime() const override;
    platform::TcpLink& Link() override { return peer; }
    platform::HallLink& Hall() override { return hall; }
    platform::SoundDevice& Sound() override { return sound; }
    const platform::ResourceStore& Resources() const override { return resources; }
    platform::WebPage& Web() override { return web; }
    bool AcquireInstanceLock() override { return !anotherInstanceRunning; }
    platform::ScreenSize Screen() const override { return screen; }
    void MessageBox(const std::string& text, const std::string& title) override;
    [[noreturn]] void EndProcess(int exitCode) override;
    std::string ProgramFolder() const override { return programFolder; }
    void OpenFileInBrowser(const std::string& path) override { browserOpened.push_back(path); }

    // Runs everything due in the next `ms` milliseconds of virtual time.
    void Advance(int ms);
    // Runs everything due now, without moving the clock.
    void RunPending() { Advance(0); }
    // Schedules a one-off event `afterMs` from now.
    void Schedule(int afterMs, std::function<void()> event);

    // Waits that processed nothing, as (start, length) pairs.
    const std::vector<std::pair<std::int64_t, int>>& FrozenWaits() const { return m_frozenWaits; }
    const std::vector<MessageBoxShown>& MessageBoxes() const { return m_messageBoxes; }
    std::optional<int> ExitCode() const { return m_exitCode; }

    // How long a message box stays open; events run meanwhile, as under a modal box.
    int messageBoxOpenMs = 0;

    ScriptedPeer peer{*this};
    FakeHall hall{*this};
    RecordingSound sound;
    FakeResources resources;
    FakeWebPage web{*this};
    platform::ScreenSize screen{1024, 768};
    bool anotherInstanceRunning = false;
    // A fresh temporary folder of this platform's own, removed with it: tests never write
    // where they run.
    std::string programFolder;
    // Every file handed to the browser, in order.
    std::vector<std::string> browserOpened;
    // Wall-clock time of day at virtual time 0.
    platform::TimeOfDay startTime{12, 0, 0};

private:
    friend class VirtualTimer;

    struct Event {
        std::int64_t due = 0;
        std::uint64_t sequence = 0;
        std::uint64_t timerId = 0; // 0: a one-off event
        std::function<void()> run;
    };

    void ScheduleTimer(VirtualTimer& timer);
    void UnscheduleTimer(std::uint64_t timerId);
    void RunUntil(std::int64_t end);
    bool RunNextDue(std::int64_t end);

    std::int64_t m_now = 0;
    std::uint64_t m_nextSequence = 1;
    std::uint64_t m_nextTimerId = 1;
    std::vector<Event> m_events;
    std::map<std::uint64_t, VirtualTimer*> m_timers;
    std::vector<std::pair<std::int64_t, int>> m_frozenWaits;
    std::vector<MessageBoxShown> m_messageBoxes;
    std::optional<int> m_exitCode;
    std::string m_ownFolder; // removed on destruction even if a test points programFolder elsewhere
};

} // namespace qfpy::test
