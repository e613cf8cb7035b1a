#pragma once

// The illegal-play notice ChuPai: a banner over the middle of the table that lives 1.5 s from
// its own load. Shown again while still loaded it keeps the first load's time; hidden, it stays
// loaded until its timer unloads it.

#include <memory>

#include "forms/main_form.h"
#include "platform/platform.h"

namespace qfpy::table {

class IllegalPlayNotice {
public:
    // The banner picture, 178 x 63: "the play does not follow the rules" on gold; the small
    // table's own, 139 x 49.
    static constexpr int kBannerId = 940;
    static constexpr int kSmallBannerId = 941;
    static constexpr int kLifeMs = 1500;

    IllegalPlayNotice(platform::Platform& platform, forms::ChuPaiForm& notice, const forms::MainForm& main);

    // The small table shows the small banner (the window is laid out for it).
    void UseSmallBanner(bool small) { m_bannerId = small ? kSmallBannerId : kBannerId; }
    // Centres the notice over the table window and shows it, loading it first when needed.
    void Show();
    // Hides it; it stays loaded, so its timer still ends it.
    void Hide();
    // Hides it and forgets it: the next Show loads it again.
    void Unload();
    bool Loaded() const { return m_loaded; }

private:
    void Load();

    const platform::ResourceStore& m_resources;
    forms::ChuPaiForm& m_notice;
    const forms::MainForm& m_main;
    std::unique_ptr<platform::Timer> m_timer1;
    bool m_loaded = false;
    int m_bannerId = kBannerId;
};

} // namespace qfpy::table
