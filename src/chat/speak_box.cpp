#include "chat/speak_box.h"

#include <cmath>

#include "base/error.h"
#include "table/gif_decoder.h"
#include "table/image_tables.h"

namespace qfpy::chat {

namespace {

// Places are given in pixels of the design table, measured from the main window's edges.
struct Point {
    double x;
    double y;
};

// Where a loaded bubble waits off screen before showMe: its label's spot inside the picture,
// and the one coordinate of the window that is on the table (the other is just off screen).
struct Parking {
    bool offLeft; // off the left edge at this top; otherwise off the top edge at this left
    double along;
    Point label;
};

constexpr std::array<Parking, forms::kPositions> kParking{{
    {true, 570, {17.33, 12}},
    {true, 200, {38, 23.33}},
    {false, 410, {30, 41.33}},
    {false, 760, {18, 31.33}},
}};

// Next to each seat.
constexpr std::array<Point, forms::kPositions> kBeside{{{100, 570}, {70, 200}, {410, 70}, {760, 200}}};

// The phrase label: two lines of the bubble's type, up to the body's right edge.
constexpr double kLabelHeight = 44;
constexpr double kLabelRightMargin = 12;
// Used when the bubble picture cannot be read: the window keeps this size and no shape.
constexpr int kFallbackWidth = 200;
constexpr int kFallbackHeight = 100;

ui::Colour ColourOf(std::uint32_t argb)
{
    // 0xAARRGGBB to the system's 0x00BBGGRR.
    return ((argb >> 16) & 0xFF) | (argb & 0xFF00) | ((argb & 0xFF) << 16);
}

} // namespace

FadeStep FadeTick(FadeState& fade)
{
    FadeStep step;
    fade.counter = static_cast<std::int16_t>(fade.counter + fade.fadeIn);
    if (fade.counter < fade.peak)
        step.opacity = fade.counter;
    if (fade.counter > fade.peak + fade.hold) {
        fade.peak = static_cast<std::int16_t>(fade.peak - fade.fadeOut);
        step.opacity = fade.peak;
        if (fade.peak <= 1)
            step.finished = true;
    }
    return step;
}

void SetWindowAlpha(ui::Form& window, int alpha)
{
    if (alpha >= 0 && alpha <= 255)
        window.SetOpacity(alpha);
}

SpeakBoxes::SpeakBoxes(platform::Platform& platform, const state::TableState& state, forms::MainForm& main)
    : m_platform(platform)
    , m_state(state)
    , m_main(main)
{
    for (int p = 0; p < forms::kPositions; ++p) {
        Box& box = m_boxes[Index(p)];
        box.window = std::make_unique<forms::frmSpeakBox>(p);
        box.window->form.Move(0, 0, kFallbackWidth, kFallbackHeight);
        box.timer = platform.CreateTimer();
        box.timer->SetInterval(kFadePeriodMs / kFadeTicksPer125Ms);
        box.timer->SetTickHandler([this, p] { Tick(p); });
    }
}

std::size_t SpeakBoxes::Index(int position)
{
    if (position < 0 || position >= forms::kPositions)
        throw Error("no table position " + std::to_string(position));
    return static_cast<std::size_t>(position);
}

int SpeakBoxes::ScaledX(double pixels) const
{
    return static_cast<int>(std::lround(pixels * m_state.UiScale));
}

int SpeakBoxes::ScaledY(double pixels) const
{
    return static_cast<int>(std::lround(pixels * m_state.UiScale));
}

bool SpeakBoxes::Loaded(int position) const
{
    return !m_boxes[Index(position)].window->form.Tag().empty();
}

const FadeState& SpeakBoxes::Fade(int position) const
{
    return m_boxes[Index(position)].fade;
}

bool SpeakBoxes::PrepareSpeakBox(int position, ui::Colour key)
{
    Box& box = m_boxes[Index(position)];
    forms::frmSpeakBox& w = *box.window;
    if (Loaded(position))
        return false;
    w.form.SetTag(std::to_string(position) + "speak");
    const int id = kSpeakBoxPicture + position;
    table::LoadGifInto(m_platform.Resources(), w.picSplash, id);
    ui::ImageControl& face = *w.imgSpeakBox[Index(position)];
    table::LoadGifInto(m_platform.Resources(), face, id);
    for (ui::ImageControl* picture : w.imgSpeakBox)
        picture->SetVisible(picture == &face);
    w.form.Hide();
    // A window that has just become see-through shows nothing until its opacity is set.
    w.form.SetOpacity(0);

    std::optional<table::GifAnimation> image;
    if (auto bytes = m_platform.Resources().Resource("GIF", id))
        image = table::DecodeGif(*bytes);
    if (!image || image->frames.empty() || image->frames[0].argb.empty()) {
        // No picture to cut the window from: it stays a plain rectangle.
        w.picSplash.SetPicture({});
        w.form.ClearShape();
        return true;
    }
    const table::GifFrame& frame = image->frames[0];
    w.form.Move(w.form.Left(), w.form.Top(), frame.width, frame.height);
    face.Move(0, 0, frame.width, frame.height);
    if (key < 1)
        key = ColourOf(frame.argb[0]);
    // The window is the picture's pixels that are not the key colour, row by row.
    w.form.SetShape(face.GetPicture(), key);
    w.picSplash.SetPicture({});
    return true;
}

void SpeakBoxes::ShowSpeakBox(int position)
{
    if (!PrepareSpeakBox(position, 0))
        return;
    Box& box = m_boxes[Index(position)];
    forms::frmSpeakBox& w = *box.window;
    w.labPhrase.SetCaption("  ");
    const Parking& park = kParking[Index(position)];
    if (park.offLeft)
        w.form.Move(-w.form.Width(), m_main.form.Top() + ScaledY(park.along));
    else
        w.form.Move(m_main.form.Left() + ScaledX(park.along), -w.form.Height());
    const int labelLeft = ScaledX(park.label.x);
    w.labPhrase.Move(labelLeft, ScaledY(park.label.y),
        std::max(0, w.form.Width() - labelLeft - ScaledX(kLabelRightMargin)), ScaledY(kLabelHeight));
    w.labPhrase.BringToFront();
    w.form.SetTopmost(true);
    w.form.Show();
    EnableFade(box);
}

void SpeakBoxes::showMe(int position, int seat, const std::string& phrase, std::int16_t perc, std::int16_t fadeIn,
    std::int16_t fadeOut, std::int16_t showTime)
{
    Box& box = m_boxes[Index(position)];
    forms::frmSpeakBox& w = *box.window;
    if (seat >= 0 && seat < forms::kPositions) {
        const Point& at = kBeside[static_cast<std::size_t>(seat)];
        w.form.Move(m_main.form.Left() + ScaledX(at.x), m_main.form.Top() + ScaledY(at.y));
    }
    box.fade.peak = perc;
    box.fade.fadeIn = fadeIn;
    box.fade.fadeOut = fadeOut;
    box.fade.hold = showTime;
    w.labPhrase.SetCaption(phrase);
    EnableFade(box);
    box.fade.counter = 0;
}

void SpeakBoxes::EnableFade(Box& box)
{
    if (box.timer->Enabled())
        return;
    box.ticks = 0;
    box.timer->SetInterval(kFadePeriodMs / kFadeTicksPer125Ms);
    box.timer->SetEnabled(true);
}

void SpeakBoxes::Tick(int position)
{
    Box& box = m_boxes[Index(position)];
    forms::frmSpeakBox& w = *box.window;
    const FadeStep step = FadeTick(box.fade);
    SetWindowAlpha(w.form, step.opacity);
    if (step.finished) {
        box.timer->SetEnabled(false);
        w.labPhrase.SetCaption("");
        w.form.Move(-2 * w.form.Width(), w.form.Top());
        return;
    }
    // Tick n falls at n x 15.625 ms, to the millisecond below.
    const int n = ++box.ticks;
    const auto at = [](int tick) { return tick * kFadePeriodMs / kFadeTicksPer125Ms; };
    const int next = at(n + 1) - at(n);
    if (box.timer->Interval() != next)
        box.timer->SetInterval(next);
}

void SpeakBoxes::UnloadAll()
{
    for (Box& box : m_boxes) {
        forms::frmSpeakBox& w = *box.window;
        if (w.form.Tag().empty())
            continue;
        box.timer->SetEnabled(false);
        box.fade = FadeState{};
        w.form.Hide();
        w.form.SetTag("");
        w.form.ClearShape();
        w.form.SetOpacity(255);
        w.form.SetTopmost(false);
        w.labPhrase.SetCaption("");
        for (ui::ImageControl* picture : w.imgSpeakBox) {
            picture->SetPicture({});
            picture->SetVisible(false);
        }
    }
}

void SpeakBoxes::HideAll()
{
    for (Box& box : m_boxes)
        if (!box.window->form.Tag().empty())
            box.window->form.Hide();
}

void SpeakBoxes::SettleAll()
{
    for (Box& box : m_boxes) {
        forms::frmSpeakBox& w = *box.window;
        if (w.form.Tag().empty())
            continue;
        box.timer->SetEnabled(false);
        SetWindowAlpha(w.form, 0);
        w.form.Hide();
        w.form.SetTopmost(true);
    }
}

} // namespace qfpy::chat
