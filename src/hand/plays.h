#pragma once

// Command 6: every play and pass the server announces. The cards on the table and the trick
// before, bubbles, the bomb tally and running bomb scores, sounds and the bomb animation, the
// fans and finishing marks, the clock at the next player with the local play buttons on his
// turn; and the previous-trick view with its 3-second timer.

#include <memory>

#include "hand/hand_context.h"
#include "wire/views.h"

namespace qfpy::hand {

class Plays {
public:
    // The previous-trick view's timer comes from `platform`; the local turn hears when the
    // server gives it the play.
    Plays(HandTable& view, platform::Platform& platform, table::ucAniGIF& bombAnimation, HandSounds& sounds,
        LocalTurn& turn);

    void OnPlay(const wire::PlayView& play);
    // The cards of a play (byte 17 > 0).
    void ShowPlay(const wire::PlayView& play);

    // The previous-trick view (the last-round button): the trick before instead of the cards on
    // the table, for 3 seconds. Only during a hand and while it is not already shown.
    void ShowPreviousTrick();
    // The end of the view: the cards on the table again.
    void Timerformer_Timer();
    platform::Timer& Timerformer() { return *m_timerformer; }

private:
    void SetTrickVisible(const state::TrickCards& trick, int position, bool visible);
    void MoveToPreviousTrick(int position);
    void ScoreBomb(int position, int type);
    void PlaceCards(const wire::PlayView& play, int position);
    void UpdateFan(int position);

    HandTable& m_c;
    table::ucAniGIF& m_bombAnimation;
    HandSounds& m_sounds;
    LocalTurn& m_turn;
    std::unique_ptr<platform::Timer> m_timerformer;
};

} // namespace qfpy::hand
