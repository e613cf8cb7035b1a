#pragma once

// The speech bubbles of the quick phrases: one window per table position, made on that
// position's first phrase and reused afterwards, shaped to its bubble picture, placed next to
// the speaker, faded in, held and faded out by its own timer.

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "forms/chat_forms.h"
#include "forms/main_form.h"
#include "platform/platform.h"
#include "state/table_state.h"
#include "table/extra_pictures.h"

namespace qfpy::chat {

// Bubble pictures: imgSpeakBox(p) is resource kSpeakBoxPicture + p, a bubble with its tail
// towards position p on a uniform key colour (the top-left pixel).
inline constexpr int kSpeakBoxPicture = table::kSpeakBoxFirst;

// The fade timer's period. The fade is counted in ticks: a tick of 15.625 ms (64 a second) keeps
// a phrase up about five seconds with the values below. Whole milliseconds only, so the ticks
// fall at the nearest millisecond of n x 15.625 (eight ticks every 125 ms).
inline constexpr int kFadeTicksPer125Ms = 8;
inline constexpr int kFadePeriodMs = 125;

// The fade a received phrase gets: peak opacity, fade-in and fade-out steps, hold length.
inline constexpr std::int16_t kPhrasePeak = 210;
inline constexpr std::int16_t kPhraseFadeIn = 8;
inline constexpr std::int16_t kPhraseFadeOut = 4;
inline constexpr std::int16_t kPhraseHold = 2000;

// The fade state of one bubble window.
struct FadeState {
    std::int16_t counter = 0;
    std::int16_t peak = 0;
    std::int16_t fadeIn = 0;
    std::int16_t fadeOut = 0;
    std::int16_t hold = 0;
};

// What one tick of the fade does: the new opacity (none: unchanged) and whether the fade ends.
struct FadeStep {
    int opacity = -1; // -1: leave as it is
    bool finished = false;
};

// One tick: the counter moves on by the fade-in step; below the peak it is the opacity; past
// peak + hold the peak falls by the fade-out step and is the opacity, and at 1 or less the fade
// is over.
FadeStep FadeTick(FadeState& fade);

// `SetWindowAlpha`: an alpha in 0..255 becomes the window's opacity; anything else leaves it.
void SetWindowAlpha(ui::Form& window, int alpha);

class SpeakBoxes {
public:
    SpeakBoxes(platform::Platform& platform, const state::TableState& state, forms::MainForm& main);
    SpeakBoxes(const SpeakBoxes&) = delete;
    SpeakBoxes& operator=(const SpeakBoxes&) = delete;

    // `ShowSpeakBox`: makes sure the bubble window of position p (0..3) is loaded, shaped and
    // shown, parked just off screen until `showMe` brings it next to the seat.
    void ShowSpeakBox(int position);
    // `PrepareSpeakBox`: false when the window of that position is loaded already; otherwise
    // tags, pictures, sizes and shapes it (a key below 1: the top-left pixel's colour).
    bool PrepareSpeakBox(int position, ui::Colour key);
    // The window's own `showMe`: placed next to `seat` (0..3; other values leave it where it is),
    // the phrase shown and the fade started afresh.
    void showMe(int position, int seat, const std::string& phrase, std::int16_t perc, std::int16_t fadeIn,
        std::int16_t fadeOut, std::int16_t showTime);

    // Every loaded bubble unloaded (the table's reset).
    void UnloadAll();
    // The main window was minimized: every loaded bubble hidden.
    void HideAll();
    // The main window came back: every loaded bubble's fade stopped, fully transparent, hidden
    // and topmost.
    void SettleAll();

    bool Loaded(int position) const;
    const FadeState& Fade(int position) const;
    forms::frmSpeakBox& Window(int position) { return *m_boxes[Index(position)].window; }
    platform::Timer& tmrFadeIn(int position) { return *m_boxes[Index(position)].timer; }

private:
    struct Box {
        std::unique_ptr<forms::frmSpeakBox> window;
        std::unique_ptr<platform::Timer> timer;
        FadeState fade;
        int ticks = 0; // since the timer was last enabled, for the 15.625 ms cadence
    };

    static std::size_t Index(int position);
    void Tick(int position);
    void EnableFade(Box& box);
    int ScaledX(double pixels) const;
    int ScaledY(double pixels) const;

    platform::Platform& m_platform;
    const state::TableState& m_state;
    forms::MainForm& m_main;
    std::array<Box, forms::kPositions> m_boxes;
};

} // namespace qfpy::chat
