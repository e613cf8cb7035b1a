#pragma once

// Controls of the forms-and-controls model. The model object is the state: game code writes
// and reads it, a view mirrors it. Positions are pixels of the control's container (the form,
// or a picture surface that holds it).

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/events.h"
#include "platform/ui/geometry.h"
#include "platform/ui/picture.h"

namespace qfpy::platform {
class WebPage;
}

namespace qfpy::ui {

class Form;

enum class ControlKind : std::uint8_t {
    Image,
    PictureSurface,
    Label,
    ListBox,
    TextBox,
    WebView,
    AnimatedPicture,
};

class Control {
public:
    using MouseHandler = std::function<void(const MouseEvent&)>;

    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;
    virtual ~Control() = default;

    ControlKind Kind() const { return m_kind; }
    const std::string& Name() const { return m_name; }
    // Position in its control array, or -1 for a lone control.
    int Index() const { return m_index; }
    Form& GetForm() const { return m_form; }
    // The picture surface holding this control, or nullptr when it sits on the form.
    Control* Container() const { return m_container; }

    int Left() const { return m_rect.left; }
    int Top() const { return m_rect.top; }
    int Width() const { return m_rect.width; }
    int Height() const { return m_rect.height; }
    void SetLeft(int left) { Move(left, Top(), Width(), Height()); }
    void SetTop(int top) { Move(Left(), top, Width(), Height()); }
    void SetWidth(int width) { Move(Left(), Top(), width, Height()); }
    void SetHeight(int height) { Move(Left(), Top(), Width(), height); }
    void Move(int left, int top) { Move(left, top, Width(), Height()); }
    // Negative sizes are taken as 0.
    void Move(int left, int top, int width, int height);

    bool Visible() const { return m_visible; }
    void SetVisible(bool visible);
    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool enabled);

    const Picture& GetPicture() const { return m_picture; }
    void SetPicture(Picture picture);

    // Stacking among the controls of the same container. A control of a higher layer always
    // lies above one of a lower layer: bringing a control to the front puts it at the front of
    // its own layer (a card dealt into the hand stays under the strips that lie over the hand).
    void BringToFront();
    void SendToBack();
    int Layer() const { return m_layer; }
    void SetLayer(int layer);

    // Shown: visible itself and every container up to the form. Usable: shown and enabled
    // with every container enabled.
    bool IsShown() const;
    bool IsUsable() const;
    // Position in pixels of the form.
    int FormLeft() const;
    int FormTop() const;
    bool Contains(int formX, int formY) const;

    MouseHandler onMouseDown;
    MouseHandler onMouseUp;
    MouseHandler onMouseMove;
    MouseHandler onClick;
    MouseHandler onDoubleClick;
    // Keys pressed while this control has the focus.
    std::function<void(const KeyEvent&)> onKeyDown;

protected:
    Control(Form& form, ControlKind kind, std::string name, int index, Control* container);
    // Tells the view that something it shows has changed.
    void Changed();

private:
    friend class Form;

    Form& m_form;
    ControlKind m_kind;
    std::string m_name;
    int m_index;
    Control* m_container;
    Rect m_rect;
    bool m_visible = true;
    bool m_enabled = true;
    int m_layer = 0;
    Picture m_picture;
};

class ImageControl : public Control {
public:
    ImageControl(Form& form, std::string name, int index, Control* container)
        : Control(form, ControlKind::Image, std::move(name), index, container)
    {
    }

    // Stretched pictures fill the control; others are drawn at their own size at the top left.
    bool Stretch() const { return m_stretch; }
    void SetStretch(bool stretch);

private:
    bool m_stretch = false;
};

// A surface with a background picture that can hold other controls and be painted on.
class PictureSurface : public Control {
public:
    struct Painting {
        Picture picture;
        int x = 0;
        int y = 0;
    };

    PictureSurface(Form& form, std::string name, int index, Control* container)
        : Control(form, ControlKind::PictureSurface, std::move(name), index, container)
    {
    }

    Colour BackColour() const { return m_backColour; }
    void SetBackColour(Colour colour);
    // Draws a picture at its own size over the background, at (x, y) of the surface.
    void PaintPicture(Picture picture, int x, int y);
    // Clears everything painted.
    void Cls();
    const std::vector<Painting>& Paintings() const { return m_paintings; }

private:
    Colour m_backColour = kBlack;
    std::vector<Painting> m_paintings;
};

enum class Alignment : std::uint8_t { Left, Right, Center };

class Label : public Control {
public:
    Label(Form& form, std::string name, int index, Control* container)
        : Control(form, ControlKind::Label, std::move(name), index, container)
    {
    }

    // Shown as plain text, never as markup.
    const std::string& Caption() const { return m_caption; }
    void SetCaption(std::string caption);
    Colour ForeColour() const { return m_foreColour; }
    void SetForeColour(Colour colour);
    // A transparent label shows what lies under it around the text.
    bool Transparent() const { return m_transparent; }
    Colour BackColour() const { return m_backColour; }
    void SetBackColour(Colour colour);
    void SetTransparent(bool transparent);
    // Points.
    int FontSize() const { return m_fontSize; }
    void SetFontSize(int points);
    bool Bold() const { return m_bold; }
    void SetBold(bool bold);
    // An auto-sized label is as wide as its caption; the view measures and reports back.
    bool AutoSize() const { return m_autoSize; }
    void SetAutoSize(bool autoSize);
    Alignment Align() const { return m_alignment; }
    void SetAlign(Alignment alignment);

private:
    std::string m_caption;
    Colour m_foreColour = kBlack;
    Colour m_backColour = kWhite;
    bool m_transparent = true;
    int m_fontSize = 9;
    bool m_bold = false;
    bool m_autoSize = false;
    Alignment m_alignment = Alignment::Left;
};

class ListBox : public Control {
public:
    ListBox(Form& form, std::string name, int index, Control* container)
        : Control(form, ControlKind::ListBox, std::move(name), index, container)
    {
    }

    const std::vector<std::string>& Items() const { return m_items; }
    int ListCount() const { return static_cast<int>(m_items.size()); }
    void AddItem(std::string item);
    // Out-of-range indices do nothing.
    void RemoveItem(int index);
    // Replaces the text of row `index`; out-of-range indices do nothing.
    void SetItem(int index, std::string item);
    void Clear();
    // Selected row, -1 for none.
    int ListIndex() const { return m_listIndex; }
    void SetListIndex(int index);
    // First visible row.
    int TopIndex() const { return m_topIndex; }
    void SetTopIndex(int index);
    int FontSize() const { return m_fontSize; }
    void SetFontSize(int points);
    Colour ForeColour() const { return m_foreColour; }
    void SetForeColour(Colour colour);
    Colour BackColour() const { return m_backColour; }
    void SetBackColour(Colour colour);

    // The user picked a row in the view.
    void UserSelected(int index);
    // The user scrolled the view so that row `index` is the first visible one.
    void UserScrolled(int index);
    std::function<void()> onSelectionChanged;

private:
    std::vector<std::string> m_items;
    int m_listIndex = -1;
    int m_topIndex = 0;
    int m_fontSize = 9;
    Colour m_foreColour = kBlack;
    Colour m_backColour = kWhite;
};

class TextBox : public Control {
public:
    TextBox(Form& form, std::string name, int index, Control* container)
        : Control(form, ControlKind::TextBox, std::move(name), index, container)
    {
    }

    const std::string& Text() const { return m_text; }
    void SetText(std::string text);
    // Caret position in characters.
    int SelStart() const { return m_selStart; }
    void SetSelStart(int position);
    // 0 = no limit; otherwise the most characters the user may type.
    int MaxLength() const { return m_maxLength; }
    void SetMaxLength(int characters);
    int FontSize() const { return m_fontSize; }
    void SetFontSize(int points);

    // The user edited the text in the view (the view is already showing it).
    void UserEdited(std::string text, int selStart);
    std::function<void()> onChange;

private:
    std::string m_text;
    int m_selStart = 0;
    int m_maxLength = 0;
    int m_fontSize = 9;
};

// A small frame showing a web page fetched by the platform's page loader.
class WebView : public Control {
public:
    WebView(Form& form, std::string name, int index, Control* container)
        : Control(form, ControlKind::WebView, std::move(name), index, container)
    {
    }

    void SetLoader(platform::WebPage* loader) { m_loader = loader; }
    // Starts loading; onDocumentComplete or onNavigateError follow later.
    void Navigate(std::string url);
    const std::string& Url() const { return m_url; }
    // The loaded page, UTF-8; empty until a load completes.
    const std::string& Document() const { return m_document; }

    std::function<void(const std::string& url)> onDocumentComplete;
    std::function<void(const std::string& url, const std::string& error)> onNavigateError;

private:
    platform::WebPage* m_loader = nullptr;
    std::string m_url;
    std::string m_document;
};

// Shows the frames of an animation; the frame is the control's picture.
class AnimatedPicture : public Control {
public:
    AnimatedPicture(Form& form, std::string name, int index, Control* container)
        : Control(form, ControlKind::AnimatedPicture, std::move(name), index, container)
    {
    }
};

} // namespace qfpy::ui
