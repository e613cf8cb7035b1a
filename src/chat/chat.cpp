/*
 * Connects the table's chat controls to the table state and the outgoing link. The constructor
 * wires each control's handler. Every sending path builds a chat packet and a display line and
 * passes both to Send, which stores the line in the state's OutgoingChatText before the link
 * queues the packet. Relayed lines come in through ShowChatMessage, which turns seat bits into
 * positions relative to the local seat, resolves quick phrases from the phrase lists read on first
 * use, filters the line and feeds the history and the two-line ticker. PrivatePrefix and
 * PrivateSeat are shared by the avatar, send, phrase and Backspace paths.
 */
#include "chat/chat.h"

#include <cmath>

#include "chat/chat_text.h"
#include "chat/filter.h"
#include "rules/card.h"

namespace qfpy::chat {

namespace {

// Position 0 of Profiles is the local player, so h or v equal to kOwn means the line is from or to
// this player.
constexpr int kOwn = 0;

// The side windows open at these fractions of the table window's size from its corner; on small
// screens from the screen's corner.
constexpr double kSideLeft = 0.30;
constexpr double kSideTop = 0.66;
constexpr double kSideLeftSmall = 0.22;
constexpr double kSideTopSmall = 0.60;

constexpr const char* kPrivateStart = "你对";
constexpr const char* kPrivateEnd = "说 ：";
constexpr const char* kTo = "对";
constexpr const char* kYou = "你";

// A seat byte must have exactly one of the four low bits set; a value such as 3 or 16 names no
// single seat, and the callers drop the line.
bool IsSeatBit(std::uint8_t b)
{
    return b == 1 || b == 2 || b == 4 || b == 8;
}

// Rounds half away from zero: 0.30 x 1015 = 304.5 gives 305.
int Pixels(double value)
{
    return static_cast<int>(std::lround(value));
}

} // namespace

// Every handler captures this, so the Chat must stay at one address while the forms can fire
// events; copying is deleted.
Chat::Chat(platform::Platform& platform, state::TableState& state, ChatForms forms, ChatLink& link)
    : bubbles(platform, state, forms.main)
    , m_platform(platform)
    , m_state(state)
    , m_forms(forms)
    , m_link(link)
    , m_timerChat(platform.CreateTimer())
{
    // The timer runs one shot at a time: its tick reopens CanSend and disables itself, so the next
    // Enter at least 800 ms after a typed line goes out.
    m_timerChat->SetInterval(kChatIntervalMs);
    m_timerChat->SetTickHandler([this] {
        CanSend = true;
        m_timerChat->SetEnabled(false);
    });

    auto& main = m_forms.main;
    main.Chat.onKeyDown = [this](const ui::KeyEvent& key) { ChatKeyDown(key); };
    main.Chat.onChange = [this] { ChatChange(); };
    main.AnNiu[forms::kBarSend]->onClick = [this](const ui::MouseEvent&) { SendButtonClick(); };
    main.AnNiu[forms::kBarChat]->onClick = [this](const ui::MouseEvent&) { ToggleChatHistory(); };
    main.Lbchat.onClick = [this](const ui::MouseEvent&) { ToggleChatHistory(); };
    main.imgword1.onClick = [this](const ui::MouseEvent&) { PhraseTabClick(1); };
    main.imgword2.onClick = [this](const ui::MouseEvent&) { PhraseTabClick(2); };
    // Position 0 is the local player and gets no handler; p is captured by value so each avatar
    // reports its own position.
    for (int p = 1; p < forms::kPositions; ++p)
        main.Tou[static_cast<std::size_t>(p)]->onClick = [this, p](const ui::MouseEvent&) { AvatarClick(p); };

    auto& talk = m_forms.talk;
    talk.Label1.onClick = [&talk](const ui::MouseEvent&) { talk.form.Hide(); };
    talk.Text1.onKeyDown = [this](const ui::KeyEvent& key) { HistoryKeyDown(key); };
    auto& phrases = m_forms.phrases;
    phrases.Label1.onClick = [&phrases](const ui::MouseEvent&) { phrases.form.Hide(); };
    phrases.List1.onDoubleClick = [this](const ui::MouseEvent&) { PhraseDoubleClick(1); };
    phrases.List2.onDoubleClick = [this](const ui::MouseEvent&) { PhraseDoubleClick(2); };
}

void Chat::LayOut()
{
    m_forms.talk.LayOut(m_state.UiScale);
    m_forms.phrases.LayOut(m_state.UiScale);
}

std::string Chat::OwnName() const
{
    return m_state.Profiles[kOwn].nickname;
}

// The file is read only on the first call and the result is cached, empty or not. Each list is
// copied once into its list box, so box index i holds phrase number i + 1 on the wire.
const PhraseLists& Chat::Phrases()
{
    if (!m_phrases) {
        m_phrases = ReadPhrases(m_platform.ProgramFolder() + "\\" + kPhraseFile);
        for (const std::string& phrase : (*m_phrases)[0])
            m_forms.phrases.List1.AddItem(phrase);
        for (const std::string& phrase : (*m_phrases)[1])
            m_forms.phrases.List2.AddItem(phrase);
    }
    return *m_phrases;
}

// --- display ----------------------------------------------------------------------------------

void Chat::ShowChatMessage(const wire::ChatView& chat)
{
    const std::string text = chat.Text();
    const std::uint8_t sender = chat.SenderSeat();
    if (sender == 0) {
        // A system line: no filter, no bubble, no blink.
        AddHistory(text);
        ShowInTicker(text);
        return;
    }
    if (!IsSeatBit(sender))
        return;
    // h and v are positions relative to the local seat; they index Profiles and the bubble
    // windows.
    const std::uint8_t own = m_state.LocalSeat();
    const int h = rules::RelativePosition(sender, own);
    const std::uint8_t to = chat.Addressee();
    int v = -1;
    if (to != 0) {
        if (!IsSeatBit(to))
            return;
        v = rules::RelativePosition(to, own);
        // A private line to a position with no nickname is dropped before anything is shown.
        if (m_state.Profiles[static_cast<std::size_t>(v)].nickname.empty())
            return;
    }

    const std::uint8_t list = chat.PhraseList();
    // Only a seated player gets bubbles. Phrase numbers arrive 1-based, so number 1 is entry 0. A
    // number outside the list gives an empty phrase, which shows no bubble, as does a minimised or
    // maximised table.
    if (own != 0 && (list == 1 || list == 2)) {
        const auto& phrases = Phrases()[list - 1u];
        const int item = chat.PhraseItem() - 1;
        const std::string phrase
            = item >= 0 && item < static_cast<int>(phrases.size()) ? phrases[static_cast<std::size_t>(item)] : "";
        if (!phrase.empty() && m_forms.main.form.GetWindowState() == ui::WindowState::Normal) {
            // ShowSpeakBox loads the bubble and parks it off screen; showMe then moves it beside
            // position h and starts the fade.
            bubbles.ShowSpeakBox(h);
            m_forms.main.form.SetFocus(&m_forms.main.Chat);
            bubbles.Window(h).form.Show();
            bubbles.showMe(h, h, phrase, kPhrasePeak, kPhraseFadeIn, kPhraseFadeOut, kPhraseHold);
        }
    }

    const std::string ownName = OwnName();
    std::string line;
    // Example: A sends privately to B, and A is the local player; "A" + kTo + "B" + kSaid + text
    // becomes kYou + kTo + "B" + kSaid + text.
    if (to != 0) {
        line = m_state.Profiles[static_cast<std::size_t>(h)].nickname + kTo
            + m_state.Profiles[static_cast<std::size_t>(v)].nickname + kSaid + text;
        if (h == kOwn)
            line = ReplaceAll(line, ownName, kYou);
        if (v == kOwn)
            line = ReplaceAll(line, ownName, kYou);
    } else {
        // A public line is shown as relayed; only the local nickname inside it becomes kYou.
        line = text;
        if (h == kOwn)
            line = ReplaceAll(line, ownName, kYou);
    }
    // Filtering comes after the name substitution, so banned words inside nicknames are removed as
    // well.
    line = FilterChatText(line);
    AddHistory(line);
    ShowInTicker(line);
    if (h != kOwn)
        m_link.StartChatBlink();
}

void Chat::AddHistory(const std::string& line)
{
    ui::ListBox& history = m_forms.talk.Text1;
    // HistoryPieces splits the line at 44 columns; scrolling to the last entry keeps the newest
    // piece in view.
    for (std::string& piece : HistoryPieces(line))
        history.AddItem(std::move(piece));
    history.SetTopIndex(history.ListCount() - 1);
}

void Chat::ShowInTicker(const std::string& line)
{
    // The ticker works as a two-line scroll of lines cut to 45 characters. Example: lines A, B, C
    // give older A; then older A, newer B; then older B, newer C.
    const std::string shown = FirstCharacters(line, kTickerCharacters);
    ui::ListBox& older = *m_forms.main.Sysmsg[0];
    ui::ListBox& newer = *m_forms.main.Sysmsg[1];
    const auto holdsLine = [](const ui::ListBox& list) {
        for (const std::string& item : list.Items())
            if (!item.empty())
                return true;
        return false;
    };
    const auto put = [](ui::ListBox& list, std::string text) {
        list.Clear();
        list.AddItem(std::move(text));
    };
    if (!holdsLine(newer)) {
        // With nothing in the lower list, the line fills the upper one if that is empty, otherwise
        // the lower one.
        put(holdsLine(older) ? newer : older, shown);
        return;
    }
    // The newest line the lower list shows moves up.
    std::string moving;
    for (const std::string& item : newer.Items())
        if (!item.empty())
            moving = item;
    put(older, std::move(moving));
    put(newer, shown);
}

// --- input ------------------------------------------------------------------------------------

void Chat::ChatKeyDown(const ui::KeyEvent& key)
{
    ui::ListBox& history = m_forms.talk.Text1;
    // The size check runs on every key before it is handled, so the history is emptied only when
    // the user types.
    if (history.ListCount() > kMaxHistoryEntries)
        history.Clear();
    auto& main = m_forms.main;
    switch (key.key) {
    case ui::Key::Enter:
        // Spectators cannot send with Enter. The send button skips this check and the rate check.
        if (m_state.SpectatorMode)
            return;
        if (CanSend) {
            CanSend = false;
            m_timerChat->SetEnabled(true);
            SendTypedLine();
        } else if (!main.Chat.Text().empty()) {
            history.AddItem(kTooFastNotice);
            main.Chat.SetText("");
            history.SetTopIndex(history.ListCount() - 1);
        }
        return;
    case ui::Key::Backspace: {
        // A Backspace at the very start removes nothing and changes no text: it must not leave
        // the next typed character to be taken for the prefix's removal.
        const int caret = main.Chat.SelStart();
        // A caret inside the prefix means the Backspace cuts into it. The whole text is saved
        // before the edit so ChatChange, which runs after the box has changed, can remove the
        // complete prefix instead.
        if (!PrivatePrefix.empty() && caret > 0 && static_cast<int>(CharacterCount(PrivatePrefix)) >= caret) {
            m_savedText = main.Chat.Text();
            m_removePrefix = true;
        }
        return;
    }
    case ui::Key::F1:
        m_link.PressHideKey();
        return;
    default:
        // Whatever the input box does not take is the table's (Esc, Alt and C).
        if (main.form.onKeyDown)
            main.form.onKeyDown(key);
        return;
    }
}

void Chat::ChatChange()
{
    // Typing is a key too, though the view hands the model only the keys the table acts on.
    ui::ListBox& history = m_forms.talk.Text1;
    if (history.ListCount() > kMaxHistoryEntries)
        history.Clear();
    if (!m_removePrefix)
        return;
    m_removePrefix = false;
    // Example: a saved text of a 6-character prefix followed by "hi" gives "hi". The private state
    // is cleared, so the line becomes public, and the caret goes to its end.
    const std::string rest = DropCharacters(m_savedText, CharacterCount(PrivatePrefix));
    PrivatePrefix.clear();
    PrivateSeat = 0;
    m_savedText.clear();
    auto& chat = m_forms.main.Chat;
    chat.SetText(rest);
    chat.SetSelStart(static_cast<int>(CharacterCount(rest)));
}

void Chat::SendTypedLine()
{
    auto& chat = m_forms.main.Chat;
    const std::string text = chat.Text();
    // Nothing is sent for an empty box or for one that holds only the prefix, with spaces around
    // it ignored.
    if (text.empty() || TrimSpaces(text) == PrivatePrefix)
        return;
    wire::ChatBuilder packet;
    packet.Seat(m_state.LocalSeat());
    std::string line;
    // The line counts as private only while the prefix is still in the box. DropCharacters cuts as
    // many characters from the start as the prefix has.
    if (!PrivatePrefix.empty() && text.find(PrivatePrefix) != std::string::npos) {
        const std::string body = DropCharacters(text, CharacterCount(PrivatePrefix));
        packet.Addressee(PrivateSeat);
        // With PrivateSeat 0, the prefix's first character (the same as kYou) is replaced by the
        // own nickname.
        line = PrivateSeat == 0 ? OwnName() + DropCharacters(PrivatePrefix, 1) + body : body;
    } else {
        line = OwnName() + kSaid + text;
    }
    // Private state and the box are cleared after each send, so each private line needs a new
    // avatar click.
    PrivatePrefix.clear();
    PrivateSeat = 0;
    chat.SetText("");
    Send(packet.Build(), std::move(line));
}

void Chat::Send(const wire::Packet& packet, std::string line)
{
    // The line must be stored before SendPacket, because the link takes a chat packet's text from
    // OutgoingChatText.
    m_state.OutgoingChatText = std::move(line);
    m_link.SendPacket(packet);
}

void Chat::PhraseDoubleClick(int list)
{
    if (list != 1 && list != 2)
        return;
    ui::ListBox& box = list == 1 ? m_forms.phrases.List1 : m_forms.phrases.List2;
    const int selected = box.ListIndex();
    // No selection (index -1), an empty list or a stale index sends nothing.
    if (box.ListCount() == 0 || selected < 0 || selected >= box.ListCount())
        return;
    const std::string phrase = box.Items()[static_cast<std::size_t>(selected)];
    wire::ChatBuilder packet;
    packet.Seat(m_state.LocalSeat());
    // The selected row goes out 1-based, matching the subtraction in ShowChatMessage. Lists hold
    // at most 255 phrases, so the number fits in one byte.
    packet.Phrase(static_cast<std::uint8_t>(list), static_cast<std::uint8_t>(selected + 1));
    auto& chat = m_forms.main.Chat;
    std::string line;
    // The typed text is discarded; only the phrase is sent, privately when the prefix is still in
    // the box.
    if (!PrivatePrefix.empty() && chat.Text().find(PrivatePrefix) != std::string::npos) {
        packet.Addressee(PrivateSeat);
        line = PrivateSeat == 0 ? OwnName() + DropCharacters(PrivatePrefix, 1) + phrase : phrase;
    } else {
        line = OwnName() + kSaid + phrase;
    }
    PrivatePrefix.clear();
    PrivateSeat = 0;
    chat.SetText("");
    Send(packet.Build(), std::move(line));
    m_forms.phrases.form.Hide();
    // The phrase window had the keyboard: the table takes it back for the input box. (Where no
    // window manager hands the activation back, the table would stay inactive and a private line
    // started next could not be typed.)
    m_forms.main.form.BringToFront();
}

void Chat::AvatarClick(int position)
{
    if (position < 1 || position >= forms::kPositions || !m_state.SessionActive)
        return;
    const auto p = static_cast<std::size_t>(position);
    const std::string& name = m_state.Profiles[p].nickname;
    if (name.empty())
        return;
    auto& chat = m_forms.main.Chat;
    std::string text = chat.Text();
    if (!PrivatePrefix.empty() && text.find(PrivatePrefix) != std::string::npos)
        text = DropCharacters(text, CharacterCount(PrivatePrefix));
    PrivatePrefix = std::string(kPrivateStart) + name + kPrivateEnd;
    // The addressee's seat bit comes from PlayerRecords at the same position as the nickname.
    PrivateSeat = m_state.PlayerRecords[p].seat;
    const std::string shown = PrivatePrefix + text;
    chat.SetText(shown);
    chat.SetSelStart(static_cast<int>(CharacterCount(shown)));
    m_forms.main.form.SetFocus(&chat);
}

void Chat::PlaceSideWindow(ui::Form& form)
{
    const ui::Form& main = m_forms.main.form;
    // Example: a 1000 x 700 table at (50, 40) places a window at (350, 502) at full scale and at
    // (220, 420) below it.
    if (m_state.UiScale < 1.0)
        form.Move(Pixels(kSideLeftSmall * main.Width()), Pixels(kSideTopSmall * main.Height()));
    else
        form.Move(main.Left() + Pixels(kSideLeft * main.Width()), main.Top() + Pixels(kSideTop * main.Height()));
}

// The chat history is hidden first. Then a hidden phrase window opens with the wanted list, a
// shown window with that list closes, and a shown window with the other list switches lists.
void Chat::PhraseTabClick(int list)
{
    auto& talk = m_forms.talk.form;
    if (talk.Visible())
        talk.Hide();
    auto& phrases = m_forms.phrases;
    ui::ListBox& wanted = list == 1 ? phrases.List1 : phrases.List2;
    ui::ListBox& other = list == 1 ? phrases.List2 : phrases.List1;
    // The list boxes are filled before the window is first shown.
    Phrases();
    if (!phrases.form.Visible()) {
        PlaceSideWindow(phrases.form);
        phrases.form.SetTopmost(true);
        wanted.SetVisible(true);
        other.SetVisible(false);
        phrases.form.Show();
        phrases.form.BringToFront();
    } else if (wanted.Visible()) {
        phrases.form.Hide();
    } else {
        wanted.SetVisible(true);
        other.SetVisible(false);
    }
}

void Chat::ToggleChatHistory()
{
    auto& talk = m_forms.talk.form;
    if (talk.Visible()) {
        talk.Hide();
        return;
    }
    PlaceSideWindow(talk);
    talk.SetTopmost(true);
    talk.Show();
    talk.BringToFront();
}

// Unlike ToggleChatHistory, this uses the caller's position instead of PlaceSideWindow and never
// hides.
void Chat::ShowChatHistory(int left, int top)
{
    auto& talk = m_forms.talk.form;
    talk.Move(left, top);
    talk.SetTopmost(true);
    talk.Show();
    talk.BringToFront();
}

void Chat::HideChatWindows()
{
    m_forms.phrases.form.Hide();
    m_forms.talk.form.Hide();
}

void Chat::HistoryKeyDown(const ui::KeyEvent& key)
{
    // Alt and C close the history together in either order. Repeating one of them keeps the pair
    // open, any other key resets both, and closing resets them too.
    if (key.key == ui::Key::Alt)
        m_altPressed = true;
    else if (key.key == ui::Key::C)
        m_cPressed = true;
    else {
        m_altPressed = false;
        m_cPressed = false;
    }
    if (m_altPressed && m_cPressed) {
        m_altPressed = false;
        m_cPressed = false;
        m_forms.talk.form.Hide();
    }
}

} // namespace qfpy::chat
