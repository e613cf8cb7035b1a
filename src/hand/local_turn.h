#pragma once

// The local player's mouse and keys during a hand: raising and lowering the own cards, the play,
// hint, pass, last-round and reselect buttons, playing by right-click, the hide, exit and
// chat-history keys, the settings, hide and exit buttons of the bar, and the submission that
// turns the raised cards into a checked play packet and moves them from the hand to the table.

#include "hand/hand_context.h"
#include "hand/plays.h"
#include "rules/classify.h"
#include "table/illegal_play_notice.h"

namespace qfpy::hand {

// The windows around the table that the local turn opens and closes.
class TurnNeighbours {
public:
    virtual ~TurnNeighbours() = default;
    // The exit dialog, centred over the table; hidden when it is shown.
    virtual void ToggleExitDialog() = 0;
    // The settings window at the lower right of the table; hidden when it is shown.
    virtual void ToggleSettingsWindow() = 0;
    // Every side window (score and records panels, settings, phrases, chat history, dialogs).
    virtual void HideSideWindows() = 0;
    virtual void MinimizeHallWindow() = 0;
    // A table click closes the quick phrases and the chat history ...
    virtual void HideChatWindows() = 0;
    // ... and the score and records panels.
    virtual void HidePanels() = 0;
    // The chat history as a topmost window at (left, top) screen pixels.
    virtual void ShowChatHistory(int left, int top) = 0;
};

// The play buttons (Operation) by index.
enum ActionButton : int {
    kPlayAction = 0,
    kHintAction = 1,
    kPassAction = 2,
    kSortAction = 3,
    kLastRoundAction = 4,
    kReselectAction = 5,
};

class LocalPlay {
public:
    // Wires the own cards, the table surfaces, the play buttons, the keys and the bar buttons.
    // The last card's pause blocks on `platform`.
    LocalPlay(HandTable& view, platform::Platform& platform, HandLink& link, HandSounds& sounds,
        table::ucAniGIF& bombAnimation, Plays& plays, table::IllegalPlayNotice& notice, TurnNeighbours& neighbours);
    LocalPlay(const LocalPlay&) = delete;
    LocalPlay& operator=(const LocalPlay&) = delete;

    // The server gave the local turn (the play buttons are armed and the hints reset already).
    void TurnOpened();
    // The server's play for the local seat: cards the hand still holds leave it.
    void PlayedForUs(const wire::PlayView& play);

    void CardMouseDown(int index, ui::MouseButton button);
    void Pic1MouseDown(ui::MouseButton button);
    void Pic2MouseDown(ui::MouseButton button);
    void OperationClick(int index);
    void Pic1KeyDown(const ui::KeyEvent& key);
    void Pic2KeyDown(const ui::KeyEvent& key);
    void BarClick(int index);

    // The raised cards as a play: classified, checked against the last play, sent, and moved to
    // the table. An empty selection does nothing; a refused one shows the illegal-play notice.
    void SubmitPlay();
    // The lead time-out: only the lowest card of the hand raised, and submitted.
    void SubmitLowestCard();
    // The hide key (F1): side windows closed, table and hall minimized, short time-outs.
    void PressHideKey();

    const rules::CurrentPlay& Current() const { return m_current; }

private:
    void RightClickPlay();
    void LowerAll();
    void RaiseOption(int option);
    void CloseTurnButtons();
    void SendPass();
    void Hint();
    void Pass();

    HandTable& m_c;
    platform::Platform& m_platform;
    HandLink& m_link;
    HandSounds& m_sounds;
    table::ucAniGIF& m_bombAnimation;
    Plays& m_plays;
    table::IllegalPlayNotice& m_notice;
    TurnNeighbours& m_neighbours;
    rules::CurrentPlay m_current;
    // The key pressed before the current one, for the Alt and C pair.
    ui::Key m_previousKey = ui::Key::None;
};

} // namespace qfpy::hand
