#pragma once

// Commands 2 and 5 and the shown hand (command 1, kind 33): the bidding steps with their
// bubbles, clock and bid buttons, the landlord mark, the show-hand choice, and the local
// player's bid and show-hand buttons. The two countdowns' time-outs are the pump's.

#include "hand/deal.h"
#include "hand/hand_context.h"
#include "wire/views.h"

namespace qfpy::hand {

class Bidding {
public:
    // Wires the clicks of the bid and show-hand buttons.
    Bidding(HandTable& view, HandLink& link, HandSounds& sounds, Deal& deal);

    void OnBidding(const wire::BiddingView& bidding);
    void OnShowHandChoice(const wire::ShowChoiceRequestView& request);
    void OnShownHand(const wire::DealView& deal);

    // `btnJiaofen` click and `tanOperation` click.
    void BidButtonClick(int index);
    void ShowChoiceClick(int index);

private:
    void ArmBidButtons();
    void PlaceLandlordMark(int position, bool shown);

    HandTable& m_c;
    HandLink& m_link;
    HandSounds& m_sounds;
    Deal& m_deal;
    // The position the last bidding step named to bid; -1 before the first step. The step that
    // ends the bidding names the landlord, not who acted last: this is who did.
    int m_bidder = -1;
};

} // namespace qfpy::hand
