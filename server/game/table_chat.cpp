// Chat at the table: people's lines (limited in rate and length, public under the sender's own
// name or to one seat), the computer players' quick phrases and the table's own system lines.

#include "game/table.h"

#include <string>

#include "rules/card.h"
#include "wire/views.h"

namespace qfpy::server {

namespace {

constexpr std::uint8_t kSystemSeat = 0;
constexpr std::uint8_t kLastPhraseList = 2;
constexpr const char* kChatTooFast = "（发言太快，这句话没有发出。）";

bool IsSeatBit(std::uint8_t value)
{
    return value == 1 || value == 2 || value == 4 || value == 8;
}

int SeatOfBit(std::uint8_t bit)
{
    return rules::SeatIndex(bit);
}

} // namespace

std::string CutCharacters(std::string_view utf8, std::size_t maxCharacters)
{
    // A UTF-8 character is a lead byte followed by bytes of the form 10xxxxxx. The loop steps over
    // one lead byte, then over every continuation byte after it. With maxCharacters 1, "a"
    // followed by a two-byte character gives "a"; with 0 it gives an empty string.
    constexpr unsigned char kContinuationMask = 0xC0;
    constexpr unsigned char kContinuation = 0x80;
    std::size_t characters = 0;
    std::size_t at = 0;
    while (at < utf8.size()) {
        if (characters == maxCharacters)
            break;
        ++at;
        while (at < utf8.size() && (static_cast<unsigned char>(utf8[at]) & kContinuationMask) == kContinuation)
            ++at;
        ++characters;
    }
    return std::string(utf8.substr(0, at));
}

void Table::Notice(std::string_view text)
{
    SendAll(wire::ChatBuilder().Seat(kSystemSeat).Text(text).Build());
}

void Table::HandleChat(int seat, const wire::Packet& packet, std::int64_t now)
{
    Seat& s = m_seats[Index(seat)];
    // The window is fixed, not sliding: it restarts once chatWindowMs has passed since its start.
    // With the defaults, a sixth line within 10 s is refused.
    if (now - s.chatWindowStart >= m_config.chatWindowMs) {
        s.chatWindowStart = now;
        s.chatLines = 0;
    }
    if (s.chatLines >= m_config.chatBurst) {
        Refuse(seat, "chat too fast");
        // The sender alone gets a system line saying the chat was too fast.
        SendTo(seat, wire::ChatBuilder().Seat(kSystemSeat).Text(kChatTooFast).Build());
        return;
    }
    // The line is counted before the text is checked, so a line that comes out empty still uses up
    // the burst.
    ++s.chatLines;
    const wire::ChatView view(packet);
    const std::string text = CutCharacters(view.Text(), m_config.chatMaxCharacters);
    // A line with no text left after cutting is dropped without a refusal.
    if (text.empty())
        return;
    wire::ChatBuilder line;
    line.Seat(SeatBitOf(seat)).Text(text);
    // A phrase reference is passed on only for lists 1 and 2.
    if (view.PhraseList() >= 1 && view.PhraseList() <= kLastPhraseList)
        line.Phrase(view.PhraseList(), view.PhraseItem());
    const std::uint8_t to = view.Addressee();
    if (to == 0) {
        // A line to all carries its speaker's name: it must be the sender's own.
        if (!IsOwnPublicLine(text, s.info.nickname)) {
            Refuse(seat, "chat line not under the sender's own name");
            return;
        }
        SendAll(line.Build());
        return;
    }
    // A private line needs a one-bit seat mask for an occupied seat; a zero-free mask with several
    // bits, or an empty seat, is refused.
    if (!IsSeatBit(to) || !m_seats[Index(SeatOfBit(to))].occupied) {
        Refuse(seat, "private line to an empty seat");
        return;
    }
    line.Addressee(to);
    SendTo(SeatOfBit(to), line.Build());
    // The sender gets a copy of a private line unless he sent it to himself, which would deliver
    // it twice.
    if (SeatOfBit(to) != seat)
        SendTo(seat, line.Build());
}

void Table::BotSay(int seat, BotChatOccasion occasion, std::int64_t now)
{
    if (!m_config.botChat || !m_config.botPhrases)
        return;
    if (seat < 0) {
        // The loop picks the lowest-index occupied computer seat.
        for (int s = 0; s < kSeatCount && seat < 0; ++s)
            if (m_seats[Index(s)].occupied && m_seats[Index(s)].bot)
                seat = s;
        if (seat < 0)
            return;
    }
    Seat& s = m_seats[Index(seat)];
    // Stays silent when the seat is not a computer player or spoke less than botChatGapMs ago.
    if (!s.occupied || !s.bot || (s.botChatAt && now - *s.botChatAt < m_config.botChatGapMs))
        return;
    const std::optional<BotPhrase> phrase = BotPhraseFor(*m_config.botPhrases, occasion, s.info.nickname);
    if (!phrase)
        return;
    // The time is stored only once a phrase exists, so an occasion with no phrase does not start
    // the gap.
    s.botChatAt = now;
    SendAll(wire::ChatBuilder()
                .Seat(SeatBitOf(seat))
                .Phrase(phrase->list, phrase->number)
                .Text(CutCharacters(phrase->text, m_config.chatMaxCharacters))
                .Build());
}

} // namespace qfpy::server
