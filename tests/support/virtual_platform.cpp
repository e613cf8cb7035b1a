/*
 * Implements the test doubles behind VirtualPlatform (timer, TCP link, hall, sound device,
 * resource store and web page), all driven by one virtual clock. Every delayed effect becomes an
 * Event in m_events, queued by Schedule or ScheduleTimer. RunNextDue picks the earliest due event,
 * breaking ties by scheduling sequence, moves the clock to it and runs it; Advance and WaitMs
 * repeat this up to an end time. The peer and the web page stamp each scheduled callback with a
 * generation counter, so a later Connect, Close or Navigate turns earlier callbacks into no-ops.
 * The peer and the hall hold arrivals that land while their handler runs and deliver them once it
 * returns.
 */
#include "support/virtual_platform.h"

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace qfpy::test {

using platform::LinkState;
using platform::SoundStatus;

// --- timers ---------------------------------------------------------------------------------

VirtualTimer::~VirtualTimer()
{
    // Removing both the queued tick and the map entry means no later tick finds this timer. A
    // handler that destroys its own timer leaves Done nothing to touch.
    m_platform.UnscheduleTimer(m_id);
    m_platform.m_timers.erase(m_id);
}

void VirtualTimer::SetInterval(int ms)
{
    // On an enabled timer a new interval takes effect at once: ScheduleTimer drops the queued tick
    // and queues one a full new interval from now.
    m_interval = ms;
    if (m_enabled)
        m_platform.ScheduleTimer(*this);
}

void VirtualTimer::SetEnabled(bool enabled)
{
    // Enabling a timer that is already enabled is ignored, so its period does not restart.
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    if (enabled)
        m_platform.ScheduleTimer(*this);
    else
        m_platform.UnscheduleTimer(m_id);
}

namespace {

// Marks a handler as running until the scope ends, even when the handler throws (ProcessEnded).
class DeliveringScope {
public:
    explicit DeliveringScope(bool& flag)
        : m_flag(flag)
    {
        m_flag = true;
    }
    ~DeliveringScope() { m_flag = false; }
    DeliveringScope(const DeliveringScope&) = delete;
    DeliveringScope& operator=(const DeliveringScope&) = delete;

private:
    bool& m_flag;
};

} // namespace

// --- scripted peer --------------------------------------------------------------------------

void ScriptedPeer::SetState(LinkState state)
{
    m_state = state;
    if (m_handlers.onStateChanged)
        m_handlers.onStateChanged(state);
}

void ScriptedPeer::Connect(const std::string& host, std::uint16_t port)
{
    // The new generation invalidates any answer still pending from an earlier attempt. The answer
    // and its delay are captured now, so a later SetConnectAnswer affects only later attempts.
    ++m_generation;
    ++m_connects;
    m_host = host;
    m_port = port;
    m_state = LinkState::Connecting;
    const std::uint64_t generation = m_generation;
    // A real link gives up on a silent server after 15 s.
    const int after = m_answer == ConnectAnswer::Silence ? 15000 : m_answerAfterMs;
    const ConnectAnswer answer = m_answer;
    m_platform.Schedule(after, [this, generation, answer] {
        // Dropped if Close or another Connect came first.
        if (generation != m_generation || m_state != LinkState::Connecting)
            return;
        SetState(answer == ConnectAnswer::Accept ? LinkState::Connected : LinkState::Failed);
    });
}

bool ScriptedPeer::Write(std::span<const std::uint8_t> bytes)
{
    // Writes are recorded only while connected; false tells the caller nothing was sent.
    if (m_state != LinkState::Connected)
        return false;
    m_writes.emplace_back(bytes.begin(), bytes.end());
    return true;
}

void ScriptedPeer::Close()
{
    // Bumping the generation cancels a pending connect answer. A close from the client side calls
    // no state handler.
    ++m_generation;
    m_state = LinkState::Closed;
}

void ScriptedPeer::Send(Bytes bytes, int afterMs)
{
    // The bytes are captured into the event; they are dropped if the link is not connected when it
    // fires.
    m_platform.Schedule(afterMs, [this, bytes = std::move(bytes)] {
        if (m_state != LinkState::Connected)
            return;
        // As the Qt link does: bytes that arrive while the data handler is still running (it
        // waits, handling events) are held and delivered, all together, once it returns.
        m_pending.insert(m_pending.end(), bytes.begin(), bytes.end());
        // A nested arrival only appends; the outer loop below picks it up.
        if (m_delivering)
            return;
        const DeliveringScope scope(m_delivering);
        // Each pass hands over everything gathered so far. For example, two Sends that land while
        // the handler waits are delivered as one arrival. The loop stops if the handler closes the
        // link.
        while (!m_pending.empty() && m_state == LinkState::Connected) {
            const Bytes arrival = std::move(m_pending);
            // Clearing after the move leaves m_pending empty for certain, since a moved-from
            // vector's contents are unspecified.
            m_pending.clear();
            if (m_handlers.onData)
                m_handlers.onData(arrival);
        }
        // Bytes still held because the link closed mid-loop are discarded.
        m_pending.clear();
    });
}

void ScriptedPeer::CloseFromPeer(int afterMs)
{
    m_platform.Schedule(afterMs, [this] {
        if (m_state != LinkState::Connected)
            return;
        // Unlike Close, a close from the peer notifies the client: first onClosedByPeer, then
        // onStateChanged.
        ++m_generation;
        m_state = LinkState::Closed;
        if (m_handlers.onClosedByPeer)
            m_handlers.onClosedByPeer();
        if (m_handlers.onStateChanged)
            m_handlers.onStateChanged(LinkState::Closed);
    });
}

Bytes ScriptedPeer::WrittenBytes() const
{
    // Concatenates the writes in order, dropping the call boundaries that Writes() keeps.
    Bytes all;
    for (const auto& write : m_writes)
        all.insert(all.end(), write.begin(), write.end());
    return all;
}

// --- hall -----------------------------------------------------------------------------------

bool FakeHall::Deliver(platform::HallMessage message)
{
    // With the hall absent, nothing is recorded and the send reports failure.
    if (!m_present)
        return false;
    m_received.push_back(message);
    return true;
}

bool FakeHall::PostCode(std::uint32_t code)
{
    return Deliver({code, 0});
}

bool FakeHall::SendRestore()
{
    return Deliver({platform::kSysCommand, platform::kSysCommandRestore});
}

bool FakeHall::SendMinimize()
{
    return Deliver({platform::kSysCommand, platform::kSysCommandMinimize});
}

void FakeHall::SendToTable(std::uint32_t code, int afterMs)
{
    // Delivery does not check m_present. Unlike the peer, queued codes are handed over one at a
    // time in arrival order, each as a message whose second field is 0.
    m_platform.Schedule(afterMs, [this, code] {
        // As the Qt hall link does: a code that arrives while the handler of an earlier one is
        // still running waits until that handler returns.
        m_pending.push_back(code);
        if (m_delivering)
            return;
        const DeliveringScope scope(m_delivering);
        while (!m_pending.empty()) {
            const std::uint32_t next = m_pending.front();
            m_pending.pop_front();
            if (m_onMessage)
                m_onMessage({next, 0});
        }
    });
}

std::vector<std::uint32_t> FakeHall::PostedCodes() const
{
    std::vector<std::uint32_t> codes;
    for (const auto& message : m_received)
        if (message.msg != platform::kSysCommand)
            codes.push_back(message.msg);
    return codes;
}

// --- sound ----------------------------------------------------------------------------------

SoundStatus RecordingSound::Record(std::string call)
{
    // Every call is logged, even on a failing device, so tests can see what was attempted.
    m_calls.push_back(std::move(call));
    return m_failing ? SoundStatus::Failed : SoundStatus::Ok;
}

SoundStatus RecordingSound::Open()
{
    return Record("open");
}
SoundStatus RecordingSound::LoadWav(const std::string& path)
{
    const SoundStatus status = Record("load " + path);
    // An unloadable path fails even on a working device; the call is still logged.
    return m_unloadable.contains(path) ? SoundStatus::Failed : status;
}
SoundStatus RecordingSound::Play(bool looped)
{
    return Record(looped ? "loop" : "play");
}
SoundStatus RecordingSound::Stop()
{
    return Record("stop");
}
SoundStatus RecordingSound::Rewind()
{
    return Record("rewind");
}
SoundStatus RecordingSound::SetAttenuation(int hundredthsOfDb)
{
    return Record("volume " + std::to_string(hundredthsOfDb));
}

// --- resources and web ----------------------------------------------------------------------

std::optional<std::span<const std::uint8_t>> FakeResources::Resource(std::string_view type, int id) const
{
    auto it = m_resources.find(std::pair<std::string, int>{std::string(type), id});
    if (it == m_resources.end())
        return std::nullopt;
    // The span points into the stored bytes, so it stays valid until Add replaces that entry or
    // the store is destroyed.
    return std::span<const std::uint8_t>(it->second);
}

void FakeWebPage::Navigate(const std::string& url, Handlers handlers)
{
    // The new generation makes any Complete or Fail scheduled for an earlier navigation do
    // nothing.
    ++m_generation;
    m_navigations.push_back(url);
    m_handlers = std::move(handlers);
}

void FakeWebPage::Complete(std::string document, int afterMs)
{
    // The generation is taken when Complete is called, so it finishes the navigation in flight at
    // that moment; the handler receives the latest URL.
    const std::uint64_t generation = m_generation;
    m_platform.Schedule(afterMs, [this, generation, document = std::move(document)] {
        if (generation == m_generation && m_handlers.onComplete && !m_navigations.empty())
            m_handlers.onComplete(m_navigations.back(), document);
    });
}

void FakeWebPage::Fail(std::string error, int afterMs)
{
    const std::uint64_t generation = m_generation;
    m_platform.Schedule(afterMs, [this, generation, error = std::move(error)] {
        if (generation == m_generation && m_handlers.onError && !m_navigations.empty())
            m_handlers.onError(m_navigations.back(), error);
    });
}

// --- the platform ---------------------------------------------------------------------------

VirtualPlatform::VirtualPlatform()
{
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    std::string pattern = (base / "qfpy-program-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place with a unique name and creates the folder; if it fails,
    // construction fails too.
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot create a program folder under " + base.string());
    programFolder = pattern;
    m_ownFolder = pattern;
}

VirtualPlatform::~VirtualPlatform()
{
    m_events.clear();
    // The error_code overload keeps removal failures from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(m_ownFolder, ignored);
}

std::unique_ptr<platform::Timer> VirtualPlatform::CreateTimer()
{
    // Ids start at 1 because a timerId of 0 marks one-off events.
    const std::uint64_t id = m_nextTimerId++;
    auto timer = std::make_unique<VirtualTimer>(*this, id);
    m_timers[id] = timer.get();
    return timer;
}

void VirtualPlatform::ScheduleTimer(VirtualTimer& timer)
{
    // Any queued tick of this timer is dropped first, so each timer has at most one pending event.
    UnscheduleTimer(timer.m_id);
    if (timer.m_interval <= 0)
        return; // an interval of 0 never fires
    const std::uint64_t id = timer.m_id;
    m_events.push_back({m_now + timer.m_interval, m_nextSequence++, id, [this, id] {
                            // A tick whose timer is gone or disabled does nothing.
                            auto it = m_timers.find(id);
                            if (it == m_timers.end() || !it->second->m_enabled)
                                return;
                            VirtualTimer& t = *it->second;
                            ++t.m_ticks;
                            // The next tick is queued before the handler runs, counted from this
                            // tick's time. For example, with an interval of 50, a tick due at 100
                            // queues 150. If the handler waits 120 ms, RunNextDue skips the 150
                            // tick while m_running is set. It then fires once at 220 and queues
                            // 270.
                            ScheduleTimer(t);
                            t.m_running = true;
                            // Done resets m_running even when the handler throws, such as
                            // ProcessEnded, and looks the timer up again because the handler may
                            // have destroyed it.
                            struct Done {
                                std::map<std::uint64_t, VirtualTimer*>& timers;
                                std::uint64_t id;
                                ~Done()
                                {
                                    // The handler may have destroyed its own timer.
                                    if (auto found = timers.find(id); found != timers.end())
                                        found->second->m_running = false;
                                }
                            } done{m_timers, id};
                            if (t.m_onTick)
                                t.m_onTick();
                        }});
}

void VirtualPlatform::UnscheduleTimer(std::uint64_t timerId)
{
    std::erase_if(m_events, [timerId](const Event& e) { return e.timerId == timerId; });
}

void VirtualPlatform::Schedule(int afterMs, std::function<void()> event)
{
    // Negative delays count as zero, and timerId 0 marks the event as one-off.
    m_events.push_back({m_now + std::max(afterMs, 0), m_nextSequence++, 0, std::move(event)});
}

bool VirtualPlatform::RunNextDue(std::int64_t end)
{
    auto best = m_events.end();
    for (auto it = m_events.begin(); it != m_events.end(); ++it) {
        // Events due after end wait for a later run.
        if (it->due > end)
            continue;
        if (it->timerId != 0) {
            auto timer = m_timers.find(it->timerId);
            if (timer != m_timers.end() && timer->second->m_running)
                continue; // a running handler is never re-entered by its own timer
        }
        // Ties on due time go to the lowest sequence, that is, the event scheduled first.
        if (best == m_events.end() || it->due < best->due || (it->due == best->due && it->sequence < best->sequence))
            best = it;
    }
    if (best == m_events.end())
        return false;
    // The event is taken out before it runs, because running it may add or erase events and so
    // invalidate best.
    Event event = std::move(*best);
    m_events.erase(best);
    // The clock never goes back: an overdue event runs at the current time.
    m_now = std::max(m_now, event.due);
    event.run();
    return true;
}

void VirtualPlatform::RunUntil(std::int64_t end)
{
    // Events scheduled during this loop also run here if they are due by end. Afterwards the clock
    // rests at end, even if nothing was due.
    while (RunNextDue(end)) { }
    m_now = std::max(m_now, end);
}

void VirtualPlatform::Advance(int ms)
{
    RunUntil(m_now + std::max(ms, 0));
}

void VirtualPlatform::WaitMs(int ms)
{
    RunUntil(m_now + std::max(ms, 0));
}

void VirtualPlatform::FrozenWaitMs(int ms)
{
    // A frozen wait moves the clock but runs no events. Events that fell due meanwhile run at the
    // next Advance or WaitMs, as overdue.
    m_frozenWaits.emplace_back(m_now, ms);
    m_now += std::max(ms, 0);
}

void VirtualPlatform::SleepMs(int ms)
{
    // Sleeping is treated as a frozen wait and is recorded along with them.
    FrozenWaitMs(ms);
}

platform::TimeOfDay VirtualPlatform::LocalTime() const
{
    constexpr std::int64_t kDay = 24 * 3600;
    const std::int64_t start = startTime.hours * 3600 + startTime.minutes * 60 + startTime.seconds;
    // Virtual seconds are added to startTime and wrapped at one day. For example, a start of
    // 23:59:30 plus 45000 ms gives 86415 % 86400 = 15, that is, 00:00:15.
    const std::int64_t now = (start + m_now / 1000) % kDay;
    return {static_cast<int>(now / 3600), static_cast<int>(now / 60 % 60), static_cast<int>(now % 60)};
}

void VirtualPlatform::MessageBox(const std::string& text, const std::string& title)
{
    // The box is recorded with the virtual time it opened. With messageBoxOpenMs set, events run
    // while it is open.
    m_messageBoxes.push_back({text, title, m_now});
    if (messageBoxOpenMs > 0)
        WaitMs(messageBoxOpenMs);
}

void VirtualPlatform::EndProcess(int exitCode)
{
    // Both links are flushed before the throw, so tests can count flushes done on the way out.
    // ProcessEnded then unwinds through any running handlers, whose flags DeliveringScope and Done
    // reset.
    peer.Flush();
    hall.Flush();
    m_exitCode = exitCode;
    throw platform::ProcessEnded{exitCode};
}

} // namespace qfpy::test
