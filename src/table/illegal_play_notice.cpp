#include "table/illegal_play_notice.h"

#include "table/image_tables.h"

namespace qfpy::table {

IllegalPlayNotice::IllegalPlayNotice(
    platform::Platform& platform, forms::ChuPaiForm& notice, const forms::MainForm& main)
    : m_resources(platform.Resources())
    , m_notice(notice)
    , m_main(main)
    , m_timer1(platform.CreateTimer())
{
    m_timer1->SetInterval(kLifeMs);
    m_timer1->SetTickHandler([this] {
        m_timer1->SetEnabled(false);
        Unload();
    });
}

void IllegalPlayNotice::Load()
{
    LoadGifInto(m_resources, m_notice.Image1, kBannerId);
    m_loaded = true;
    m_timer1->SetEnabled(true);
}

void IllegalPlayNotice::Show()
{
    if (!m_loaded)
        Load();
    const ui::Form& main = m_main.form;
    ui::Form& form = m_notice.form;
    form.Move(main.Left() + (main.Width() - form.Width()) / 2, main.Top() + (main.Height() - form.Height()) / 2);
    form.Show();
}

void IllegalPlayNotice::Hide()
{
    m_notice.form.Hide();
}

void IllegalPlayNotice::Unload()
{
    m_timer1->SetEnabled(false);
    m_notice.form.Hide();
    m_loaded = false;
}

} // namespace qfpy::table
