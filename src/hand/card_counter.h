#pragma once

// The card counter (记牌器): for each rank 3 .. 2 and the two jokers, how many cards the local
// player has not seen this hand: 8 of a rank and 2 of a joker, less the own hand and every card
// played. It also keeps what the computer player behind auto-play must remember (the ranks
// played and who played last). A link lost in the middle of a hand may have hidden plays: the
// panel says so instead of counting on.

#include <array>
#include <cstdint>

#include "forms/assist_controls.h"
#include "hand/hand_context.h"

namespace qfpy::hand {

// The client's own settings file, beside the program: the panel's state under its own key.
inline constexpr const char* kSettingsFile = "qfpy.ini";
inline constexpr const char* kSettingsSection = "Table";
inline constexpr const char* kCounterKey = "CardCounter";

class CardCounter {
public:
    // Reads whether the panel was shown last time.
    CardCounter(HandTable& view, platform::Platform& platform, forms::AssistControls& controls);
    CardCounter(const CardCounter&) = delete;
    CardCounter& operator=(const CardCounter&) = delete;

    // The button and F3: the panel shown or hidden, and remembered.
    void Toggle();
    bool Shown() const { return m_shown; }

    // A deal arrived and is being dealt: no counts until the hand is in.
    void BeginDeal();
    // A new hand was dealt: nothing played yet.
    void OnHandStart();
    // The own hand changed without a play (the bottom cards): the counts follow it.
    void Refresh();
    // A play (command 6) of any seat, the local one included.
    void OnPlay(const wire::PlayView& play);
    // The link came back in the middle of a hand: plays may have been missed.
    void LinkRestoredInHand();
    // The hand data was reset: nothing counted until the next deal.
    void HandReset();

    // Cards of `rank` (3..17) the local player has not seen; 0 for any other rank.
    int Unseen(int rank) const;
    // Cards played this hand by rank, the local player's included.
    const std::array<std::uint8_t, rules::kRankSlots>& Played() const { return m_played; }
    // The position whose play is the one to beat, -1 when the trick is new.
    int LastPlayer() const { return m_lastPlayer; }
    // Plays may have been missed (a reconnect in this hand).
    bool MayMiss() const { return m_mayMiss; }

    // Places the panel's controls for the table's scale and shows what is due.
    void LayOut();

private:
    void Show();
    std::string SettingsPath() const;

    HandTable& m_c;
    platform::Platform& m_platform;
    forms::AssistControls& m_controls;
    std::array<std::uint8_t, rules::kRankSlots> m_played{};
    int m_lastPlayer = -1;
    bool m_mayMiss = false;
    bool m_shown = false;
    bool m_dealing = false;
};

} // namespace qfpy::hand
