/*
 * Holds each control's state and tells the form's observer when something it shows changes. Most
 * setters go through Assign and call Changed only when it reports a change, so a view is not woken
 * by writes that alter nothing; PaintPicture and AddItem always notify, since each call adds an
 * entry. Stacking is handed to the form's Restack. Shown, usable and form position come from
 * walking the chain of containers up to the form. The User methods take input the view already
 * shows, so they update state and fire callbacks without calling Changed.
 */
#include "platform/ui/control.h"

#include <algorithm>
#include <stdexcept>

#include "base/error.h"

#include "platform/platform.h"
#include "platform/ui/form.h"

namespace qfpy::ui {

Control::Control(Form& form, ControlKind kind, std::string name, int index, Control* container)
    : m_form(form)
    , m_kind(kind)
    , m_name(std::move(name))
    , m_index(index)
    , m_container(container)
{
    // Only a picture surface of the same form may hold controls, so the container walks below
    // never leave one form.
    if (container && (&container->GetForm() != &form || container->Kind() != ControlKind::PictureSurface))
        throw Error("a control's container must be a picture surface of its form");
}

void Control::Changed()
{
    // A form with no observer attached drops the notice.
    if (Observer* observer = m_form.GetObserver())
        observer->ControlChanged(*this);
}

void Control::Move(int left, int top, int width, int height)
{
    if (m_rect.Assign(left, top, width, height))
        Changed();
}

void Control::SetVisible(bool visible)
{
    if (Assign(m_visible, visible))
        Changed();
}

void Control::SetEnabled(bool enabled)
{
    if (Assign(m_enabled, enabled))
        Changed();
}

void Control::SetPicture(Picture picture)
{
    if (Assign(m_picture, std::move(picture)))
        Changed();
}

void Control::BringToFront()
{
    m_form.Restack(*this, true);
}

void Control::SendToBack()
{
    m_form.Restack(*this, false);
}

void Control::SetLayer(int layer)
{
    if (layer == m_layer)
        return;
    const bool up = layer > m_layer;
    // m_layer changes first, so the Restack call below already sees the new layer.
    m_layer = layer;
    // Raised: the back of its new layer; lowered: the front of it.
    m_form.Restack(*this, !up);
}

bool Control::IsShown() const
{
    // One hidden ancestor is enough: a visible label on a hidden surface is not shown.
    for (const Control* c = this; c; c = c->m_container)
        if (!c->m_visible)
            return false;
    return true;
}

bool Control::IsUsable() const
{
    for (const Control* c = this; c; c = c->m_container)
        if (!c->m_visible || !c->m_enabled)
            return false;
    return true;
}

int Control::FormLeft() const
{
    int left = 0;
    // Offsets add up: a control at left 10 on a surface at left 30 sits at form x 40.
    for (const Control* c = this; c; c = c->m_container)
        left += c->m_rect.left;
    return left;
}

int Control::FormTop() const
{
    int top = 0;
    for (const Control* c = this; c; c = c->m_container)
        top += c->m_rect.top;
    return top;
}

bool Control::Contains(int formX, int formY) const
{
    const int x = formX - FormLeft();
    const int y = formY - FormTop();
    // Right and bottom edges are exclusive: 20 pixels wide at form x 40 covers x 40 to 59.
    return x >= 0 && y >= 0 && x < m_rect.width && y < m_rect.height;
}

void ImageControl::SetStretch(bool stretch)
{
    if (Assign(m_stretch, stretch))
        Changed();
}

void PictureSurface::SetBackColour(Colour colour)
{
    if (Assign(m_backColour, colour))
        Changed();
}

void PictureSurface::PaintPicture(Picture picture, int x, int y)
{
    // Every call appends, even a repeat at the same spot; only Cls removes paintings.
    m_paintings.push_back({std::move(picture), x, y});
    Changed();
}

void PictureSurface::Cls()
{
    if (m_paintings.empty())
        return;
    m_paintings.clear();
    Changed();
}

void Label::SetCaption(std::string caption)
{
    if (Assign(m_caption, std::move(caption)))
        Changed();
}

void Label::SetForeColour(Colour colour)
{
    if (Assign(m_foreColour, colour))
        Changed();
}

void Label::SetBackColour(Colour colour)
{
    if (Assign(m_backColour, colour))
        Changed();
}

void Label::SetTransparent(bool transparent)
{
    if (Assign(m_transparent, transparent))
        Changed();
}

void Label::SetFontSize(int points)
{
    // Sizes below one point become 1, e.g. 0 or -5 give 1.
    if (Assign(m_fontSize, std::max(points, 1)))
        Changed();
}

void Label::SetBold(bool bold)
{
    if (Assign(m_bold, bold))
        Changed();
}

void Label::SetAutoSize(bool autoSize)
{
    if (Assign(m_autoSize, autoSize))
        Changed();
}

void Label::SetAlign(Alignment alignment)
{
    if (Assign(m_alignment, alignment))
        Changed();
}

void ListBox::AddItem(std::string item)
{
    m_items.push_back(std::move(item));
    Changed();
}

void ListBox::RemoveItem(int index)
{
    if (index < 0 || index >= ListCount())
        return;
    m_items.erase(m_items.begin() + index);
    // The selection follows its row: removing it leaves none, removing a row above shifts it, e.g.
    // selection 3 becomes 2 after removing row 1.
    if (m_listIndex == index)
        m_listIndex = -1;
    else if (m_listIndex > index)
        --m_listIndex;
    // TopIndex stays on an existing row, or 0 when empty: with 5 rows and top 4, removing one
    // clamps it to 3.
    m_topIndex = std::clamp(m_topIndex, 0, std::max(ListCount() - 1, 0));
    Changed();
}

void ListBox::SetItem(int index, std::string item)
{
    if (index < 0 || index >= ListCount())
        return;
    if (Assign(m_items[static_cast<std::size_t>(index)], std::move(item)))
        Changed();
}

void ListBox::Clear()
{
    if (m_items.empty() && m_listIndex == -1 && m_topIndex == 0)
        return;
    m_items.clear();
    m_listIndex = -1;
    m_topIndex = 0;
    Changed();
}

void ListBox::SetListIndex(int index)
{
    // Anything outside -1 to ListCount()-1 clears the selection rather than being ignored.
    if (index < -1 || index >= ListCount())
        index = -1;
    if (Assign(m_listIndex, index))
        Changed();
}

void ListBox::SetTopIndex(int index)
{
    if (Assign(m_topIndex, std::clamp(index, 0, std::max(ListCount() - 1, 0))))
        Changed();
}

void ListBox::SetFontSize(int points)
{
    if (Assign(m_fontSize, std::max(points, 1)))
        Changed();
}

void ListBox::SetForeColour(Colour colour)
{
    if (Assign(m_foreColour, colour))
        Changed();
}

void ListBox::SetBackColour(Colour colour)
{
    if (Assign(m_backColour, colour))
        Changed();
}

void ListBox::UserSelected(int index)
{
    // Unlike SetListIndex, a bad index from the view is ignored, and onSelectionChanged fires even
    // when the same row is picked again.
    if (index < -1 || index >= ListCount())
        return;
    m_listIndex = index;
    if (onSelectionChanged)
        onSelectionChanged();
}

void ListBox::UserScrolled(int index)
{
    if (index >= 0 && index < ListCount())
        m_topIndex = index;
}

void TextBox::SetText(std::string text)
{
    if (!Assign(m_text, std::move(text)))
        return;
    // The caret is pulled back inside the new text: caret 10 with a 4-byte text becomes 4.
    m_selStart = std::min<int>(m_selStart, static_cast<int>(m_text.size()));
    Changed();
    if (onChange)
        onChange();
}

void TextBox::SetSelStart(int position)
{
    if (Assign(m_selStart, std::max(position, 0)))
        Changed();
}

void TextBox::SetMaxLength(int characters)
{
    if (Assign(m_maxLength, std::max(characters, 0)))
        Changed();
}

void TextBox::SetFontSize(int points)
{
    if (Assign(m_fontSize, std::max(points, 1)))
        Changed();
}

void TextBox::UserEdited(std::string text, int selStart)
{
    // The caret is kept even when the text is unchanged, so a caret-only move does not fire
    // onChange.
    m_selStart = std::max(selStart, 0);
    if (!Assign(m_text, std::move(text)))
        return;
    if (onChange)
        onChange();
}

void WebView::Navigate(std::string url)
{
    m_url = std::move(url);
    // The old page is cleared and the view told before loading starts, so it does not show while
    // the new one loads.
    m_document.clear();
    Changed();
    if (!m_loader) {
        // Without a loader the error handler runs at once, inside Navigate.
        if (onNavigateError)
            onNavigateError(m_url, "no page loader");
        return;
    }
    platform::WebPage::Handlers handlers;
    // The loader's own URL is passed on, not m_url; these handlers capture this, so the loader
    // must not call them after the control is gone.
    handlers.onComplete = [this](const std::string& loaded, const std::string& document) {
        m_document = document;
        Changed();
        if (onDocumentComplete)
            onDocumentComplete(loaded);
    };
    handlers.onError = [this](const std::string& failed, const std::string& error) {
        if (onNavigateError)
            onNavigateError(failed, error);
    };
    m_loader->Navigate(m_url, std::move(handlers));
}

} // namespace qfpy::ui
