#include "table/illegal_play_notice.h"

#include <cstdlib>
#include <memory>

#include "table/gif_decoder.h"
#include "table/image_tables.h"

namespace qfpy::table {

namespace {

// How far (per channel) a pixel of the banner may lie from its key colour and still be left out.
constexpr int kKeyTolerance = 16;

} // namespace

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
    LoadGifInto(m_resources, m_notice.Image1, m_bannerId);
    // The banner lies on a key colour (its top-left pixel) round its rounded corners: the window
    // leaves those pixels out, so the table shows there. The picture's colours are quantized, so
    // the window's outline is cut from a copy in which every pixel near the key is the key.
    const auto bytes = m_resources.Resource("GIF", m_bannerId);
    const auto image = bytes ? DecodeGif(*bytes) : std::nullopt;
    if (!image || image->frames.empty() || image->frames[0].argb.empty()) {
        m_notice.form.ClearShape();
    } else {
        const GifFrame& face = image->frames[0];
        const std::uint32_t key = face.argb[0];
        auto near = [key](std::uint32_t argb) {
            for (int shift = 0; shift < 24; shift += 8)
                if (std::abs(static_cast<int>((argb >> shift) & 0xFF) - static_cast<int>((key >> shift) & 0xFF))
                    > kKeyTolerance)
                    return false;
            return true;
        };
        const auto outlineOf = [&near, key](const GifFrame& picture) {
            auto outline = std::make_shared<ui::Bitmap>(picture.width, picture.height);
            for (std::size_t i = 0; i < outline->argb.size() && i < picture.argb.size(); ++i)
                outline->argb[i] = near(picture.argb[i]) ? key : picture.argb[i];
            return outline;
        };
        // The outline at twice the size too, cut from the banner drawn at that size, so that
        // a finer screen gets its rounded corners at its own resolution.
        std::shared_ptr<ui::Bitmap> fineOutline;
        const auto fineBytes = m_resources.Resource("GIF2X", m_bannerId);
        if (const auto fine = fineBytes ? DecodeGif(*fineBytes) : std::nullopt; fine && !fine->frames.empty())
            fineOutline = outlineOf(fine->frames[0]);
        // 0xAARRGGBB to the system's 0x00BBGGRR.
        const ui::Colour colour = ((key >> 16) & 0xFF) | (key & 0xFF00) | ((key & 0xFF) << 16);
        m_notice.form.SetShape(ui::Picture::FromBitmap(outlineOf(face), std::move(fineOutline)), colour);
    }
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
