#pragma once

// Command 1: the start of a hand with the deal of the local 25 cards and its animation, and the
// eight bottom cards of the landlord.

#include "hand/hand_context.h"
#include "wire/views.h"

namespace qfpy::hand {

class Deal {
public:
    // Waits on `platform`; the exit dialog closes when a hand starts.
    Deal(HandTable& view, platform::Platform& platform, forms::ExitDialog& exitDialog, HandLink& link,
        HandSounds& sounds)
        : m_c(view)
        , m_platform(platform)
        , m_exitDialog(exitDialog)
        , m_link(link)
        , m_sounds(sounds)
    {
    }

    // Any kind but 8 and 33: a hand starts; kind 25 also clears the table and deals.
    void OnHandStart(const wire::DealView& deal);
    // Kind 8: the landlord's bottom cards (only the local landlord's change the hand).
    void OnBottomCards(const wire::DealView& deal);
    // The packet's cards (25 dealt, or the local player's 33 shown) into the local hand.
    void DealHand(const wire::DealView& deal);
    // The stack of moving card backs towards `position` and away again; waits while it draws.
    // False when the table was reset or left during a wait: the animation stopped there.
    bool DealAnimation(int position);

private:
    // Waits `ms`, letting events run; false when the table was reset or left meanwhile.
    bool Wait(int ms);
    // The location strip and phrase tabs stay above the hand.
    void StripsToFront();

    HandTable& m_c;
    platform::Platform& m_platform;
    forms::ExitDialog& m_exitDialog;
    HandLink& m_link;
    HandSounds& m_sounds;
};

} // namespace qfpy::hand
