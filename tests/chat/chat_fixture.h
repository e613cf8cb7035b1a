#pragma once

// A whole client on the virtual platform, logged in at seat bit 2 as 甲 with 乙 on the left,
// 丙 at the top and 丁 on the right, a "chat.ini" of our own beside it and small bubble pictures
// (a key colour around a body) at the bubble ids.

#include <fstream>
#include <string>
#include <vector>

#include "chat/chat.h"
#include "chat/chat_text.h"
#include "gif_maker.h"
#include "hand/hand_fixture.h"
#include "wire/gbk.h"

namespace qfpy::chat::testing {

using hand::testing::SeatOf;
using wire::Packet;

inline constexpr const char* kNames[4] = {"甲", "乙", "丙", "丁"};
inline constexpr std::uint32_t kKey = 0xFF00FF; // magenta around the bubble
inline constexpr int kBubbleWidth = 6;
inline constexpr int kBubbleHeight = 4;

// Phrase lists as the test's chat.ini holds them.
inline const std::vector<std::string> kList1 = {"大家好！", "快点吧，等得花儿都谢了", "打得好！"};
inline const std::vector<std::string> kList2 = {"再见了，我会想念大家的", "合作愉快"};

inline void WriteGbkFile(const std::string& path, const std::string& utf8)
{
    const std::vector<std::uint8_t> bytes = wire::Utf8ToGbk(utf8);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline std::string PhraseFile()
{
    std::string ini = "[Phrase1]\r\nnum=" + std::to_string(kList1.size()) + "\r\n";
    for (std::size_t i = 0; i < kList1.size(); ++i)
        ini += std::to_string(i + 1) + "=" + kList1[i] + "\r\n";
    ini += "[Phrase2]\r\nnum=" + std::to_string(kList2.size()) + "\r\n";
    for (std::size_t i = 0; i < kList2.size(); ++i)
        ini += std::to_string(i + 1) + "=" + kList2[i] + "\r\n";
    return ini;
}

// A 6 x 4 bubble: key colour around a 4 x 2 body with one more body pixel at the right edge of
// the last row (a run that reaches the edge).
inline std::vector<std::uint8_t> BubbleGif()
{
    const std::vector<std::uint8_t> pixels = {
        0, 0, 0, 0, 0, 0, //
        0, 1, 1, 1, 1, 0, //
        0, 1, 2, 2, 1, 0, //
        0, 0, 0, 0, 0, 1, //
    };
    return MakeGif(kBubbleWidth, kBubbleHeight, pixels, {kKey, 0x5A3C18, 0xFFF8DC});
}

struct ChatHarness : hand::testing::HandHarness {
    explicit ChatHarness(double scale = 1.0, bool withPhraseFile = true)
        : HandHarness(scale)
    {
        if (withPhraseFile)
            WriteGbkFile(platform.programFolder + "/chat.ini", PhraseFile());
        for (int p = 0; p < 4; ++p)
            platform.resources.Add("GIF", kSpeakBoxPicture + p, BubbleGif());
        for (int p = 1; p < 4; ++p) {
            session::testing::Seat seat;
            seat.seatBit = SeatOf(p);
            seat.account = "player0" + std::to_string(p + 1);
            seat.nickname = kNames[p];
            Deliver(session::testing::SeatPacket(seat));
        }
        platform.peer.ClearWrites();
    }

    // Command 19 as the server relays it.
    static Packet Line(int fromPosition, const std::string& text, int toPosition = -1, int list = 0, int item = 0)
    {
        wire::ChatBuilder b;
        b.Seat(fromPosition < 0 ? 0 : SeatOf(fromPosition)).Text(text);
        if (toPosition >= 0)
            b.Addressee(SeatOf(toPosition));
        if (list != 0)
            b.Phrase(static_cast<std::uint8_t>(list), static_cast<std::uint8_t>(item));
        return b.Build();
    }

    void Press(ui::Key key, const std::string& text = "")
    {
        Guard([&] { main.form.KeyDown({key, text}); });
    }
    void Type(const std::string& text) { main.Chat.UserEdited(text, static_cast<int>(CharacterCount(text))); }
    void Click(ui::Control& control)
    {
        const int x = control.FormLeft() + control.Width() / 2;
        const int y = control.FormTop() + control.Height() / 2;
        ui::Form& form = control.GetForm();
        Guard([&] {
            form.MouseDown(ui::MouseButton::Left, x, y);
            form.MouseUp(ui::MouseButton::Left, x, y);
        });
    }
    // The chat packets written to the server since the last look.
    std::vector<Packet> SentChat()
    {
        RunFor(300);
        std::vector<Packet> chat;
        for (const Packet& p : Sent())
            if (p.CommandByte() == static_cast<std::uint8_t>(wire::Command::Chat))
                chat.push_back(p);
        platform.peer.ClearWrites();
        return chat;
    }
    std::vector<std::string> History() const { return client.talk.Text1.Items(); }
    std::string Ticker(int line) const
    {
        const auto& items = main.Sysmsg[static_cast<std::size_t>(line)]->Items();
        return items.empty() ? "" : items.back();
    }

    Chat& chat = client.chat;
};

struct ChatFixture : ::testing::Test, ChatHarness { };

} // namespace qfpy::chat::testing
