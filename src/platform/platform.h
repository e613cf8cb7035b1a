#pragma once

// What the system needs from the machine it runs on. Everything here is an interface: the Qt
// bindings in platform/qt implement it for real, tests/support implements it on a virtual clock.
// Nothing outside platform/qt and the program mains sees a toolkit, socket, audio or IPC API.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qfpy::platform {

using Bytes = std::vector<std::uint8_t>;

// A repeating timer on the one user-interface thread. A disabled timer never fires; enabling
// it starts a fresh interval. The tick handler may disable, re-enable or retime the timer.
class Timer {
public:
    virtual ~Timer() = default;

    virtual void SetInterval(int ms) = 0;
    virtual int Interval() const = 0;
    virtual void SetEnabled(bool enabled) = 0;
    virtual bool Enabled() const = 0;
    virtual void SetTickHandler(std::function<void()> onTick) = 0;
};

enum class LinkState : std::uint8_t {
    Closed, // never connected, closed by us, or closed by the peer
    Connecting, // connect issued, no answer yet
    Connected,
    Failed, // the last connect attempt was refused, unreachable or timed out
};

// The TCP connection to the game server (or to the SOCKS5 proxy in front of it).
class TcpLink {
public:
    struct Handlers {
        // All bytes that were available at the moment of the arrival, in one call.
        std::function<void(std::span<const std::uint8_t>)> onData;
        // The peer closed the connection (not called for our own Close()).
        std::function<void()> onClosedByPeer;
        // The state changed (Connecting -> Connected or Failed, Connected -> Closed).
        std::function<void(LinkState)> onStateChanged;
    };

    virtual ~TcpLink() = default;

    virtual void SetHandlers(Handlers handlers) = 0;
    // Asynchronous: returns at once, the state moves on later. Closes an open connection first.
    virtual void Connect(const std::string& host, std::uint16_t port) = 0;
    virtual LinkState State() const = 0;
    bool IsConnected() const { return State() == LinkState::Connected; }
    // Queues the bytes for sending; false when not connected (nothing is queued then).
    virtual bool Write(std::span<const std::uint8_t> bytes) = 0;
    // Pushes queued bytes to the peer before returning (used before the process ends).
    virtual void Flush() = 0;
    virtual void Close() = 0;
};

// Messages of the hall link: two 32-bit values. A posted code has param 0.
struct HallMessage {
    std::uint32_t msg = 0;
    std::uint32_t param = 0;
};

inline constexpr std::uint32_t kSysCommand = 0x0112;
inline constexpr std::uint32_t kSysCommandRestore = 0xF120;
inline constexpr std::uint32_t kSysCommandMinimize = 0xF020;

// The link to the hall program that started us, found by its window title.
class HallLink {
public:
    virtual ~HallLink() = default;

    // Which hall to talk to; changes take effect at the next connection.
    virtual void SetHallTitle(const std::string& title) = 0;
    // True when the hall is there (an open link, or a fresh connection succeeds).
    virtual bool Exists() = 0;
    // Each returns false when the hall is not there.
    virtual bool PostCode(std::uint32_t code) = 0;
    virtual bool SendRestore() = 0;
    virtual bool SendMinimize() = 0;
    virtual void SetIncomingHandler(std::function<void(HallMessage)> onMessage) = 0;
    // Pushes posted messages out before returning (used before the process ends).
    virtual void Flush() = 0;
};

enum class SoundStatus : std::uint8_t { Ok, Failed };

// One playback channel: a single buffer made from a WAV file, played once or looped.
// Every call reports failure instead of throwing; a device that failed to open fails every call.
class SoundDevice {
public:
    virtual ~SoundDevice() = default;

    virtual SoundStatus Open() = 0;
    // Replaces the buffer with the sound of the WAV file at `path`.
    virtual SoundStatus LoadWav(const std::string& path) = 0;
    virtual SoundStatus Play(bool looped) = 0;
    virtual SoundStatus Stop() = 0;
    virtual SoundStatus Rewind() = 0;
    // Hundredths of a decibel, 0 = full volume, -10000 = silence.
    virtual SoundStatus SetAttenuation(int hundredthsOfDb) = 0;
};

// Pictures compiled into the program, by type ("GIF") and numeric id.
class ResourceStore {
public:
    virtual ~ResourceStore() = default;

    // Empty when there is no such resource.
    virtual std::optional<std::span<const std::uint8_t>> Resource(std::string_view type, int id) const = 0;
};

struct ScreenSize {
    int width = 0; // pixels
    int height = 0; // pixels
};

struct TimeOfDay {
    int hours = 0;
    int minutes = 0;
    int seconds = 0;
};

// Thrown by Platform::EndProcess in tests; production code never sees it return.
struct ProcessEnded {
    int exitCode = 0;
};

// Fetches the pages that web view controls show. Only http and https addresses are opened;
// anything else fails with an error event.
class WebPage {
public:
    struct Handlers {
        // `document` is the page's text, UTF-8.
        std::function<void(const std::string& url, const std::string& document)> onComplete;
        std::function<void(const std::string& url, const std::string& error)> onError;
    };

    virtual ~WebPage() = default;
    // Starts loading `url`; exactly one of the handlers runs later (never inside this call).
    // A new navigation replaces the one in flight, whose handlers then do not run.
    virtual void Navigate(const std::string& url, Handlers handlers) = 0;
};

// The machine as the system sees it. One per process, owned by main() or a test.
class Platform {
public:
    virtual ~Platform() = default;

    virtual std::unique_ptr<Timer> CreateTimer() = 0;

    // Waits `ms` milliseconds while timers, socket events and input keep being handled, so the
    // caller may be re-entered through them.
    virtual void WaitMs(int ms) = 0;
    // Waits `ms` milliseconds handling nothing: the window looks frozen meanwhile.
    virtual void FrozenWaitMs(int ms) = 0;
    // A plain blocking sleep; nothing is handled meanwhile.
    virtual void SleepMs(int ms) = 0;
    // Monotonic milliseconds.
    virtual std::int64_t NowMs() const = 0;
    // The local wall-clock time of day (shown in departure lines).
    virtual TimeOfDay LocalTime() const = 0;

    virtual TcpLink& Link() = 0;
    virtual HallLink& Hall() = 0;
    virtual SoundDevice& Sound() = 0;
    virtual const ResourceStore& Resources() const = 0;
    virtual WebPage& Web() = 0;

    // True when this is the only running client; false when another one holds the lock.
    virtual bool AcquireInstanceLock() = 0;
    virtual ScreenSize Screen() const = 0;
    // A modal box with one OK button; returns when it is dismissed.
    virtual void MessageBox(const std::string& text, const std::string& title) = 0;
    // Flushes the TCP and hall links, then ends the process.
    [[noreturn]] virtual void EndProcess(int exitCode) = 0;
    // The folder of the client's executable (chat.ini, the rules page; the sounds beside it).
    virtual std::string ProgramFolder() const = 0;
    // The folder the client writes its own files to (info.lz, log.txt): the program folder
    // where that is writable, else a private folder of the user's.
    virtual std::string DataFolder() const { return ProgramFolder(); }
    // Opens the local file at `path` in the system's web browser (the rules page); returns at
    // once, whether or not a browser took it.
    virtual void OpenFileInBrowser(const std::string& path) = 0;
};

// Waits, handling events, until `done()` holds or `timeoutMs` has passed; true when done.
inline bool WaitUntil(Platform& platform, const std::function<bool()>& done, int timeoutMs, int stepMs = 10)
{
    const std::int64_t end = platform.NowMs() + timeoutMs;
    while (!done()) {
        if (platform.NowMs() >= end)
            return false;
        platform.WaitMs(stepMs);
    }
    return true;
}

} // namespace qfpy::platform
