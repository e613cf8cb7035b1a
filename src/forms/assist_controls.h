#pragma once

// The table's own additions beside the local hand: the auto-play button (托管) and its badge,
// the card counter's button (记牌器) and its panel. All hidden until the table lays them out;
// nothing else on the table moves for them.

#include <vector>

#include "forms/main_form.h"

namespace qfpy::forms {

// Card counter columns: 3 .. 2, the small and the big joker.
inline constexpr int kCounterColumns = 15;

struct AssistControls {
    explicit AssistControls(MainForm& main);
    AssistControls(const AssistControls&) = delete;
    AssistControls& operator=(const AssistControls&) = delete;

    // Design units of the 1024 x 768 table; `scale` is the table's.
    void LayOut(double scale);

    ui::ImageControl& TuoGuan; // the auto-play button
    ui::ImageControl& TuoGuanBadge; // "托管中" while auto-play is on
    ui::ImageControl& JiPaiQi; // the card counter's button
    ui::Label& JiPaiPanel; // the panel's face and title
    std::vector<ui::Label*> JiPaiRank; // one per column
    std::vector<ui::Label*> JiPaiCount;
    ui::Label& JiPaiNote; // shown instead of the counts when they may be wrong
};

} // namespace qfpy::forms
