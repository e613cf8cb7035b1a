#include "table/window_chrome.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <memory>
#include <string_view>

#include "table/extra_pictures.h"
#include "table/gif_decoder.h"
#include "table/image_resource.h"
#include "table/image_tables.h"

namespace qfpy::table {

namespace {

// The frame is laid out in twips, 15 to the pixel.
constexpr double kTwipsPerPixel = 15.0;

int Px(double twips)
{
    return static_cast<int>(std::lround(twips / kTwipsPerPixel));
}

struct TwipsRect {
    double left;
    double top;
    double width;
    double height;
};

// The eight pieces of the skin picture: a 300-twip band at the top, 120-twip edges elsewhere;
// the inside of the picture is never copied.
constexpr std::array<TwipsRect, 8> kSkinSources{{
    {0, 0, 120, 300}, // top-left corner
    {120, 0, 120, 300}, // top edge
    {570, 0, 120, 300}, // top-right corner
    {0, 300, 120, 2880}, // left edge
    {570, 300, 120, 2880}, // right edge
    {0, 3180, 120, 120}, // bottom-left corner
    {120, 3180, 120, 120}, // bottom edge
    {570, 3180, 120, 120}, // bottom-right corner
}};
constexpr double kBand = 300;
constexpr double kEdge = 120;

// Caption controls, twips.
constexpr double kIconSpot = 50;
constexpr double kIconSize = 240;
constexpr double kCaptionButtonTop = 25;
constexpr double kCloseRightGap = 70;
constexpr double kMinimizeGap = 30;
constexpr double kStripLeft = 290;
constexpr double kStripExtraHeight = 50;
constexpr double kCaptionLeft = 300;
constexpr double kCaptionTop = 25;
constexpr const char* kProductName = "青枫牌苑";
constexpr int kCaptionFont = 9;

// Caption button members: 0 the button, then the holders of its pictures.
constexpr std::size_t kButton = 0;
constexpr std::size_t kNormal = 1;
constexpr std::size_t kHover = 2;
constexpr std::size_t kPressed = 3;
// The caption buttons' own size when their picture gives none.
constexpr ImageSize kCaptionButtonSize{18, 16};

// The web view sits this many pixels inside its frame.
constexpr int kAdvertInset = 2;

// The rectangle (left, top, width, height) of `source`, pixels; transparent outside it.
std::shared_ptr<ui::Bitmap> Crop(const ui::Bitmap& source, int left, int top, int width, int height)
{
    auto piece = std::make_shared<ui::Bitmap>(width, height);
    for (int y = 0; y < piece->height; ++y)
        for (int x = 0; x < piece->width; ++x) {
            const int sx = left + x;
            const int sy = top + y;
            if (sx < 0 || sy < 0 || sx >= source.width || sy >= source.height)
                continue;
            piece->argb[static_cast<std::size_t>(y) * static_cast<std::size_t>(piece->width)
                + static_cast<std::size_t>(x)]
                = source.argb[static_cast<std::size_t>(sy) * static_cast<std::size_t>(source.width)
                    + static_cast<std::size_t>(sx)];
        }
    return piece;
}

// The skin picture of resource type `type` ("GIF", or "GIF2X" for the one at twice the size),
// composed; nothing when it cannot be read.
std::shared_ptr<ui::Bitmap> SkinBitmap(const platform::ResourceStore& resources, std::string_view type)
{
    const auto bytes = resources.Resource(type, kSkin);
    if (!bytes)
        return nullptr;
    const auto animation = DecodeGif(*bytes);
    if (!animation)
        return nullptr;
    GifComposer composer(*animation);
    return composer.Next();
}

ImageSize PictureSize(const platform::ResourceStore& resources, int id)
{
    if (const auto bytes = resources.Resource("GIF", id))
        if (const auto size = GifPictureSize(*bytes))
            return *size;
    return kCaptionButtonSize;
}

} // namespace

WindowChrome::WindowChrome(forms::MainForm& main, forms::ScoreForm& score, const platform::ResourceStore& resources,
    ChromeNeighbours& neighbours)
    : m_main(main)
    , m_score(score)
    , m_resources(resources)
    , m_neighbours(neighbours)
{
    LoadGifInto(m_resources, m_main.Skin, kSkin);
    const std::array<int, 3> close{kCloseNormal, kCloseHover, kClosePressed};
    const std::array<int, 3> minimize{kMinimizeNormal, kMinimizeHover, kMinimizePressed};
    for (std::size_t i = 0; i < close.size(); ++i) {
        LoadGifInto(m_resources, *m_main.ImgClose[kNormal + i], close[i]);
        LoadGifInto(m_resources, *m_main.ImgMin[kNormal + i], minimize[i]);
    }
    LoadGifInto(m_resources, m_main.ImgIcon, kWindowIcon);
    m_main.lcaption.SetCaption(kProductName);

    for (auto* button : {&m_main.ImgClose, &m_main.ImgMin}) {
        ui::ImageControl& face = *(*button)[kButton];
        face.onMouseMove = [this, button](const ui::MouseEvent&) {
            if (m_captionButtonsNormal)
                CaptionButtonHover(*button);
        };
        face.onMouseDown
            = [button](const ui::MouseEvent&) { (*button)[kButton]->SetPicture((*button)[kPressed]->GetPicture()); };
        face.onMouseUp
            = [button](const ui::MouseEvent&) { (*button)[kButton]->SetPicture((*button)[kHover]->GetPicture()); };
    }
    m_main.ImgClose[kButton]->onClick = [this](const ui::MouseEvent& e) { CloseClick(e); };
    m_main.ImgMin[kButton]->onClick = [this](const ui::MouseEvent& e) {
        if (e.button == ui::MouseButton::Left)
            MinimizeClick();
    };
    m_main.form.onMouseMove = [this](const ui::MouseEvent&) { RestoreCaptionButtons(); };
    m_main.LbMove.onMouseMove = [this](const ui::MouseEvent&) { RestoreCaptionButtons(); };
    m_main.LbMove.onMouseDown = [this](const ui::MouseEvent& e) {
        if (e.button != ui::MouseButton::Left)
            return;
        m_neighbours.HideChatWindows();
        m_neighbours.HidePhraseWindow();
        DragWindow(m_main.form, e);
    };

    // The score board follows a left press anywhere on it but its close button and lists.
    const auto dragScore = [this](const ui::MouseEvent& e) { DragWindow(m_score.form, e); };
    m_score.form.onMouseDown = dragScore;
    for (ui::Label* id : m_score.ID)
        id->onMouseDown = dragScore;
    for (ui::ImageControl* avatar : m_score.Tou)
        avatar->onMouseDown = dragScore;

    m_main.WebBrowser1.onNavigateError = [this](const std::string&, const std::string&) { AdvertFailed(); };
    m_main.WebBrowser1.onDocumentComplete = [this](const std::string&) { AdvertLoaded(); };
}

void WindowChrome::PaintSkin()
{
    auto& m = m_main;
    const double w = m.form.Width() * kTwipsPerPixel;
    const double h = m.form.Height() * kTwipsPerPixel;
    const std::array<TwipsRect, 8> destinations{{
        {0, 0, kEdge, kBand},
        {kEdge, 0, w - 2 * kEdge, kBand},
        {w - kEdge, 0, kEdge, kBand},
        {0, kBand, kEdge, h - kBand - kEdge},
        {w - kEdge, kBand, kEdge, h - kBand - kEdge},
        {0, h - kEdge, kEdge, kEdge},
        {kEdge, h - kEdge, w - 2 * kEdge, kEdge},
        {w - kEdge, h - kEdge, kEdge, kEdge},
    }};
    const std::shared_ptr<ui::Bitmap> skin = SkinBitmap(m_resources, "GIF");
    // Each piece is cut from the skin at twice the size as well, for finer screens.
    std::shared_ptr<ui::Bitmap> fineSkin = SkinBitmap(m_resources, "GIF2X");
    if (skin && fineSkin && (fineSkin->width != 2 * skin->width || fineSkin->height != 2 * skin->height))
        fineSkin.reset();
    for (std::size_t i = 0; i < destinations.size(); ++i) {
        ui::ImageControl& piece = *m.SkinPiece[i];
        const TwipsRect& from = kSkinSources[i];
        const TwipsRect& to = destinations[i];
        if (skin) {
            const int left = Px(from.left), top = Px(from.top), width = Px(from.width), height = Px(from.height);
            piece.SetPicture(ui::Picture::FromBitmap(Crop(*skin, left, top, width, height),
                fineSkin ? Crop(*fineSkin, 2 * left, 2 * top, 2 * width, 2 * height) : nullptr));
        }
        piece.SetStretch(true);
        piece.Move(Px(to.left), Px(to.top), Px(to.width), Px(to.height));
        // Painted on the form itself: under everything, and the mouse over it is over the form.
        piece.SetEnabled(false);
        piece.SetVisible(true);
        piece.SendToBack();
    }

    // It shows the window's icon picture, when the program has one.
    m.ImgIcon.SetStretch(true);
    m.ImgIcon.Move(Px(kIconSpot), Px(kIconSpot), Px(kIconSize), Px(kIconSize));
    m.ImgIcon.SetVisible(true);

    const ImageSize closeSize = PictureSize(m_resources, kCloseNormal);
    const ImageSize minSize = PictureSize(m_resources, kMinimizeNormal);
    ui::ImageControl& close = *m.ImgClose[kButton];
    ui::ImageControl& minimize = *m.ImgMin[kButton];
    close.Move(m.form.Width() - closeSize.width - Px(kCloseRightGap), Px(kCaptionButtonTop), closeSize.width,
        closeSize.height);
    close.SetPicture(m.ImgClose[kNormal]->GetPicture());
    minimize.Move(
        close.Left() - minSize.width - Px(kMinimizeGap), Px(kCaptionButtonTop), minSize.width, minSize.height);
    minimize.SetPicture(m.ImgMin[kNormal]->GetPicture());
    m_captionButtonsNormal = true;

    m.lcaption.SetForeColour(ui::kWhite);
    m.lcaption.SetFontSize(kCaptionFont);
    m.lcaption.SetBold(true);
    m.lcaption.SetAutoSize(true);
    m.lcaption.Move(Px(kCaptionLeft), Px(kCaptionTop));
    m.lcaption.SetVisible(true);

    m.LbMove.SetCaption("");
    m.LbMove.SetTransparent(true);
    m.LbMove.Move(Px(kStripLeft), 0, minimize.Left() - Px(kStripLeft), minimize.Height() + Px(kStripExtraHeight));
    m.LbMove.SetVisible(true);
    // The strip lies over the caption, so a press on the name drags the window too.
    m.LbMove.BringToFront();
    for (ui::ImageControl* button : {&close, &minimize}) {
        button->SetVisible(true);
        button->BringToFront();
    }
}

void WindowChrome::CaptionButtonHover(std::vector<ui::ImageControl*>& button)
{
    button[kButton]->SetPicture(button[kHover]->GetPicture());
    m_captionButtonsNormal = false;
}

void WindowChrome::RestoreCaptionButtons()
{
    if (m_captionButtonsNormal)
        return;
    m_main.ImgClose[kButton]->SetPicture(m_main.ImgClose[kNormal]->GetPicture());
    m_main.ImgMin[kButton]->SetPicture(m_main.ImgMin[kNormal]->GetPicture());
    m_captionButtonsNormal = true;
}

void WindowChrome::DragWindow(ui::Form& form, const ui::MouseEvent& event)
{
    if (event.button != ui::MouseButton::Left)
        return;
    form.ReleaseCapture();
    form.StartMove();
}

void WindowChrome::CloseClick(const ui::MouseEvent& event)
{
    if (event.button != ui::MouseButton::Left)
        return;
    // Exactly what the exit button of the bar does.
    ui::ImageControl& exit = *m_main.AnNiu[forms::kBarExit];
    if (exit.onClick)
        exit.onClick(event);
}

void WindowChrome::MinimizeClick()
{
    m_main.form.SetWindowState(ui::WindowState::Minimized);
    m_neighbours.WindowMinimized();
}

void WindowChrome::AdvertLoaded()
{
    ui::WebView& view = m_main.WebBrowser1;
    if (m_adFailed) {
        // A later page must not bring back a view that failed once, even when the login
        // answer showed it again while it loaded.
        view.SetVisible(false);
        return;
    }
    view.Move(m_main.Bird.Left() + kAdvertInset, m_main.Bird.Top() + kAdvertInset);
    view.SetVisible(true);
    view.BringToFront();
}

void WindowChrome::AdvertFailed()
{
    m_main.WebBrowser1.SetVisible(false);
    m_adFailed = true;
}

} // namespace qfpy::table
