#pragma once

// Auto-play (托管): while it is on, the local seat's bids, show-hand choices and plays are made
// by the computer player after a short pause, through the very clicks a person makes (the bid
// and show buttons, the play and pass buttons with the chosen cards raised), so they send the
// same packets. A click on the badge, on the button again or on any own card switches it off;
// so does a play the server did not take.

#include <memory>

#include "forms/assist_controls.h"
#include "hand/bidding.h"
#include "hand/card_counter.h"
#include "hand/hand_context.h"
#include "hand/local_turn.h"

namespace qfpy::hand {

// The pause before each action, so that a person sees it.
inline constexpr int kAutoPlayPauseMs = 800;

class AutoPlay {
public:
    AutoPlay(HandTable& view, platform::Platform& platform, forms::AssistControls& controls, Bidding& bidding,
        LocalPlay& turn, const CardCounter& counter);
    AutoPlay(const AutoPlay&) = delete;
    AutoPlay& operator=(const AutoPlay&) = delete;

    bool On() const { return m_on; }
    // The button, F2 and the badge.
    void Toggle() { SetOn(!m_on); }
    void SetOn(bool on);

    // After every game command: when a local action is due, it is made after the pause.
    void Check();
    // A play of any seat: the echo of our own play tells whether the server took it.
    void OnPlay(const wire::PlayView& play);
    // The server played cards for the local seat that the hand still held.
    void ServerPlayedForUs();
    // The table was left: auto-play ends with it.
    void TableLeft();

    // Shows the button, the counter's button and the badge as due, with their pictures for the
    // table's scale.
    void LayOut();
    // The hover pictures: 1 over the auto-play button, 2 over the counter's, 0 over neither.
    void Hover(int button);

private:
    enum class Due : std::uint8_t { Nothing, Bid, ShowChoice, Play };
    Due WhatIsDue() const;
    void Act();
    void Bid();
    void ShowChoice();
    void Play();
    void Refused();
    void ShowPictures();

    HandTable& m_c;
    forms::AssistControls& m_controls;
    Bidding& m_bidding;
    LocalPlay& m_turn;
    const CardCounter& m_counter;
    std::unique_ptr<platform::Timer> m_pause;
    bool m_on = false;
    // A play or pass was sent and its echo is awaited: whether it was a pass.
    bool m_awaitEcho = false;
    bool m_sentPass = false;
    int m_hovered = -1;
};

// Resource ids of the pictures of auto-play and the card counter: full-size table, then the
// small table at kAssistSmallOffset more.
inline constexpr int kTuoGuanPicture = 1300;
inline constexpr int kTuoGuanHoverPicture = 1301;
inline constexpr int kTuoGuanBadgePicture = 1302;
inline constexpr int kJiPaiQiPicture = 1303;
inline constexpr int kJiPaiQiHoverPicture = 1304;
inline constexpr int kAssistSmallOffset = 10;

} // namespace qfpy::hand
