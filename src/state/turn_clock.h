#pragma once

// The turn clock: one `Countdown` in whole seconds, shown by `Time_Img` and the `Number` label,
// shared by four countdowns (bid, show-hand choice, play, ready). Each has an on-flag and its own
// pump counter; the pump steps a running countdown once every 20 ticks (about once a second).

#include <array>
#include <cstdint>

namespace qfpy::state {

enum class CountdownKind : std::uint8_t { Bid, ShowChoice, Play, Ready };
inline constexpr std::size_t kCountdownKinds = 4;

// What one countdown step did.
enum class CountdownStep : std::uint8_t {
    NotDue, // not running, or fewer than 20 ticks since its last step
    Counted, // one second less: show the new value
    Expired, // it was at 0: run the expiry
};

class TurnClock {
public:
    static constexpr int kTicksPerStep = 20;
    static constexpr int kDefaultPlaySeconds = 15;

    int Countdown = 0;
    int PlayCountdownLength = kDefaultPlaySeconds;

    bool On(CountdownKind kind) const { return m_on[Index(kind)]; }
    // Turns a countdown on or off; its tick counter starts again from 0 either way.
    void SetOn(CountdownKind kind, bool on);
    // Every countdown off and every counter 0.
    void StopAll();

    // One pump tick for every counter. Then, for each countdown in order, `Step` says whether
    // it is due; `running` is false when the session is not active (nothing is due then).
    void Tick();
    CountdownStep Step(CountdownKind kind, bool running);

    int Counter(CountdownKind kind) const { return m_counter[Index(kind)]; }

private:
    static std::size_t Index(CountdownKind kind) { return static_cast<std::size_t>(kind); }

    std::array<bool, kCountdownKinds> m_on{};
    std::array<int, kCountdownKinds> m_counter{};
};

} // namespace qfpy::state
