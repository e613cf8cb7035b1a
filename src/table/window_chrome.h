#pragma once

// The main window's own chrome: the frame painted from the skin picture on screens larger than
// the design table, the close and minimize buttons with their normal, hover and pressed
// pictures, the title strip the window is dragged by; the score board dragged by a press
// anywhere on it; the advertisement view shown once its page has loaded.

#include "forms/main_form.h"
#include "platform/platform.h"

namespace qfpy::table {

// What the chrome asks of the subsystems beside it.
class ChromeNeighbours {
public:
    virtual ~ChromeNeighbours() = default;
    // Before the window is dragged: the chat history and the quick-phrase windows go.
    virtual void HideChatWindows() = 0;
    virtual void HidePhraseWindow() = 0;
    // The window has just been minimized by its own button: the table's minimize handling.
    virtual void WindowMinimized() = 0;
};

class WindowChrome {
public:
    WindowChrome(forms::MainForm& main, forms::ScoreForm& score, const platform::ResourceStore& resources,
        ChromeNeighbours& neighbours);
    WindowChrome(const WindowChrome&) = delete;
    WindowChrome& operator=(const WindowChrome&) = delete;

    // Paints the frame round the table and places the caption controls; startup calls it when
    // the window got the framed size on either axis.
    void PaintSkin();

    // Both visible caption buttons show their normal pictures (true at startup).
    bool CaptionButtonsNormal() const { return m_captionButtonsNormal; }
    // A navigation of the advertisement view failed once: it stays hidden for the rest of the run.
    bool AdFailed() const { return m_adFailed; }

private:
    void CaptionButtonHover(std::vector<ui::ImageControl*>& button);
    void RestoreCaptionButtons();
    void DragWindow(ui::Form& form, const ui::MouseEvent& event);
    void CloseClick(const ui::MouseEvent& event);
    void MinimizeClick();
    void AdvertLoaded();
    void AdvertFailed();

    forms::MainForm& m_main;
    forms::ScoreForm& m_score;
    const platform::ResourceStore& m_resources;
    ChromeNeighbours& m_neighbours;
    bool m_captionButtonsNormal = true;
    bool m_adFailed = false;
};

} // namespace qfpy::table
