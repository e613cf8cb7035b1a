#pragma once

// The table's chat: typed lines from the input box Chat (Enter or the send button), private lines
// started by clicking an opponent's avatar, quick phrases from the phrase window, the chat
// history window, the 800 ms limit on typed lines; and every relayed line shown in the history,
// the two-line ticker and, for a quick phrase, a speech bubble next to the speaker.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "chat/phrases.h"
#include "chat/speak_box.h"
#include "forms/chat_forms.h"
#include "forms/main_form.h"
#include "platform/platform.h"
#include "state/table_state.h"
#include "wire/packet.h"
#include "wire/views.h"

namespace qfpy::chat {

// Typed lines go out at most once per this many milliseconds.
inline constexpr int kChatIntervalMs = 800;
// The chat history is emptied at the next key in the input box once it holds more entries.
inline constexpr int kMaxHistoryEntries = 100;

inline constexpr const char* kTooFastNotice = "（发送消息太快！）";
inline constexpr const char* kSaid = "说道： ";

// What the chat asks of the rest of the client.
class ChatLink {
public:
    virtual ~ChatLink() = default;
    // Queues the packet; a chat packet carries the table state's OutgoingChatText.
    virtual void SendPacket(const wire::Packet& packet) = 0;
    // The chat button blinks a while (a line from another player arrived).
    virtual void StartChatBlink() = 0;
    // The hide key (F1).
    virtual void PressHideKey() = 0;
};

struct ChatForms {
    forms::MainForm& main;
    forms::Talk& talk;
    forms::huifu& phrases;
};

class Chat {
public:
    // Wires the input box, the send and chat buttons, the chat switch, the phrase tabs, the
    // avatars and both side windows.
    Chat(platform::Platform& platform, state::TableState& state, ChatForms forms, ChatLink& link);
    Chat(const Chat&) = delete;
    Chat& operator=(const Chat&) = delete;

    // Sizes the side windows for the table's scale (once startup has fixed it).
    void LayOut();

    // --- display -----------------------------------------------------------------------------
    // `ShowChatMessage`: a relayed line (command 19) into the history and the ticker, a quick
    // phrase also into its speaker's bubble. A sender byte that names no single seat, or a
    // private line to a seat that is no single seat or holds nobody, is dropped.
    void ShowChatMessage(const wire::ChatView& chat);

    // --- input -------------------------------------------------------------------------------
    void ChatKeyDown(const ui::KeyEvent& key);
    void ChatChange();
    // The send button: the typed line, with no spectator or rate check.
    void SendButtonClick() { SendTypedLine(); }
    // A double click in phrase list 1 or 2 sends its selected phrase.
    void PhraseDoubleClick(int list);
    // A click on the avatar of position 1..3 starts a private line to that player.
    void AvatarClick(int position);
    // The tab of phrase list 1 or 2.
    void PhraseTabClick(int list);
    void ToggleChatHistory();
    void ShowChatHistory(int left, int top);
    void HidePhraseWindow() { m_forms.phrases.form.Hide(); }
    void HideChatWindows();
    void HistoryKeyDown(const ui::KeyEvent& key);

    // The phrase lists, read from "chat.ini" beside the program on first use.
    const PhraseLists& Phrases();
    platform::Timer& TimerChat() { return *m_timerChat; }

    SpeakBoxes bubbles;

    // Private-line state: the prefix ("你对" + name + "说 ：", empty when none) and the
    // addressee's seat bit; the text saved by a Backspace into the prefix.
    std::string PrivatePrefix;
    std::uint8_t PrivateSeat = 0;
    bool CanSend = true;

private:
    void SendTypedLine();
    void Send(const wire::Packet& packet, std::string line);
    void AddHistory(const std::string& line);
    void ShowInTicker(const std::string& line);
    void PlaceSideWindow(ui::Form& form);
    std::string OwnName() const;

    platform::Platform& m_platform;
    state::TableState& m_state;
    ChatForms m_forms;
    ChatLink& m_link;
    std::unique_ptr<platform::Timer> m_timerChat;
    std::optional<PhraseLists> m_phrases;
    std::string m_savedText;
    bool m_removePrefix = false;
    // The Alt and C pair that closes the chat history.
    bool m_altPressed = false;
    bool m_cPressed = false;
};

} // namespace qfpy::chat
