/*
 * Implements the command builders and the views that need more than a single byte read. Each
 * builder setter writes one or a few fixed bytes into the builder's own zero-filled packet through
 * the Packet helpers and returns *this for chaining. Card fields share ReadCards and WriteCards:
 * reads are clamped to kMaxCards and writes beyond it are rejected. Login fields are copied byte
 * for byte, while chat, notice, name and address text goes through Packet::WriteText.
 */
#include "wire/views.h"

#include <algorithm>
#include <vector>

namespace qfpy::wire {

namespace {

constexpr std::uint8_t kZero = 0;

// Reads min(count, 33) four-byte cards from `at`.
CardList ReadCards(const Packet& packet, std::size_t at, std::size_t count)
{
    // The count comes from a raw wire byte, up to 255. Clamping to 33 keeps the read within 132
    // bytes, so cards from byte 20 end at byte 151.
    CardList list;
    list.count = std::min(count, kMaxCards);
    for (std::size_t i = 0; i < list.count; ++i)
        list.cards[i] = packet.ReadCard(at + kCardBytes * i);
    return list;
}

void WriteCards(Packet& packet, std::size_t at, std::span<const std::uint32_t> cards)
{
    // The size check comes before any write, so 34 cards throw with width 136 and leave the packet
    // untouched. No count byte is written here; each caller sets its own.
    if (cards.size() > kMaxCards)
        throw FieldOutOfRange{at, cards.size() * kCardBytes};
    for (std::size_t i = 0; i < cards.size(); ++i)
        packet.WriteUInt32(at + kCardBytes * i, cards[i]);
}

// Single-byte text written byte for byte, cut to the field, the rest of the field zero.
void WriteRawText(Packet& packet, std::size_t at, std::size_t width, std::string_view text)
{
    // The zero-filled buffer pads short text, and the copy cuts long text with no terminator, so a
    // 20-byte account keeps its first 16 bytes. No GBK conversion is done, and one WriteBytes call
    // bounds-checks the whole field.
    std::vector<std::uint8_t> bytes(width, 0);
    std::copy_n(text.begin(), std::min(text.size(), width), bytes.begin());
    packet.WriteBytes(at, bytes);
}

} // namespace

BidBuilder& BidBuilder::Seat(std::uint8_t seat)
{
    m_packet.SetByte(offset::kSeat, seat);
    return *this;
}

BidBuilder& BidBuilder::Bid(std::uint8_t points)
{
    m_packet.SetByte(offset::kSubCode, points);
    return *this;
}

bool ShowChoiceView::IsWellFormed() const
{
    // Byte 15 = 1 or 2 counts whatever byte 8 holds. Byte 15 = 0 counts only when byte 8 = 2, so
    // byte 15 = 0 with byte 8 = 0, or byte 15 = 3, is no answer.
    const std::uint8_t choice = Choice();
    if (choice == static_cast<std::uint8_t>(ShowChoice::Show)
        || choice == static_cast<std::uint8_t>(ShowChoice::DoNotShow))
        return true;
    return choice == 0 && TimeOutCode() == kShowChoiceTimeOutCode;
}

ShowChoiceBuilder& ShowChoiceBuilder::Seat(std::uint8_t seat)
{
    m_packet.SetByte(offset::kSeat, seat);
    return *this;
}

ShowChoiceBuilder& ShowChoiceBuilder::Choice(ShowChoice choice)
{
    m_packet.SetByte(offset::kChoice, static_cast<std::uint8_t>(choice));
    return *this;
}

ShowChoiceBuilder& ShowChoiceBuilder::TimedOut()
{
    m_packet.SetByte(offset::kSubCode, kShowChoiceTimeOutCode);
    // Zeroing byte 15 undoes an earlier Choice call, so the packet has exactly the time-out form
    // that IsWellFormed accepts.
    m_packet.SetByte(offset::kChoice, kZero);
    return *this;
}

std::span<const std::uint8_t> PlayOrPassView::CardIds() const
{
    // Byte 17 can be up to 255; clamping it to 240 keeps the span within bytes 20-259, short of
    // the token.
    const std::size_t count = std::min<std::size_t>(CardCount(), field::kPlayCardIdsWidth);
    return std::span<const std::uint8_t>(m_packet.Bytes()).subspan(field::kPlayCardIds, count);
}

PlayOrPassBuilder& PlayOrPassBuilder::Seat(std::uint8_t seat)
{
    m_packet.SetByte(offset::kSeat, seat);
    return *this;
}

PlayOrPassBuilder& PlayOrPassBuilder::Pass()
{
    m_packet.SetByte(offset::kChoice, static_cast<std::uint8_t>(PlayAction::Pass));
    return *this;
}

PlayOrPassBuilder& PlayOrPassBuilder::Play(std::uint8_t playType, std::span<const std::uint8_t> cardIds)
{
    // The check comes first, so 241 ids throw before byte 15 changes. Pass called after Play
    // rewrites only byte 15; the count and ids stay.
    if (cardIds.size() > field::kPlayCardIdsWidth)
        throw FieldOutOfRange{field::kPlayCardIds, cardIds.size()};
    m_packet.SetByte(offset::kChoice, static_cast<std::uint8_t>(PlayAction::Play));
    m_packet.SetByte(field::kPlayCount, static_cast<std::uint8_t>(cardIds.size()));
    m_packet.SetByte(field::kPlayType, playType);
    m_packet.WriteBytes(field::kPlayCardIds, cardIds);
    return *this;
}

ContinueOrLeaveBuilder& ContinueOrLeaveBuilder::Seat(std::uint8_t seat)
{
    m_packet.SetByte(offset::kSeat, seat);
    return *this;
}

ContinueOrLeaveBuilder& ContinueOrLeaveBuilder::Choice(ContinueChoice choice)
{
    // Leave is 0, the byte's value in a fresh packet, so a builder whose Choice is never called
    // already means leave.
    m_packet.SetByte(offset::kChoice, static_cast<std::uint8_t>(choice));
    return *this;
}

std::string LoginView::RawText(std::size_t at, std::size_t width) const
{
    // The bytes are returned undecoded up to the first zero; a field with no zero yields all of
    // its bytes, for example 16 for the account.
    const auto field = std::span<const std::uint8_t>(m_packet.Bytes()).subspan(at, width);
    const auto end = std::find(field.begin(), field.end(), 0);
    return std::string(field.begin(), end);
}

LoginBuilder& LoginBuilder::AccountName(std::string_view account)
{
    WriteRawText(m_packet, field::kAccountName, field::kAccountNameWidth, account);
    return *this;
}

LoginBuilder& LoginBuilder::LoginKey(std::string_view key)
{
    WriteRawText(m_packet, field::kLoginKey, field::kLoginKeyWidth, key);
    return *this;
}

LoginBuilder& LoginBuilder::Reconnect(std::uint16_t sessionToken)
{
    // Only the command byte and the token change, so AccountName and LoginKey may be called before
    // or after this.
    m_packet.SetCommand(Command::Reconnect);
    m_packet.SetToken(sessionToken);
    return *this;
}

ChatBuilder& ChatBuilder::Seat(std::uint8_t seat)
{
    m_packet.SetByte(offset::kSeat, seat);
    return *this;
}

ChatBuilder& ChatBuilder::Phrase(std::uint8_t list, std::uint8_t item)
{
    constexpr std::uint8_t kSecondList = 2;
    m_packet.SetByte(offset::kPhraseList, list);
    m_packet.SetByte(offset::kPhraseItem, item);
    // The marker is rewritten on every call, so a later call with list 1 clears a 97 left by list
    // 2.
    m_packet.SetByte(offset::kValue13, list == kSecondList ? field::kSecondListMarker : kZero);
    return *this;
}

ChatBuilder& ChatBuilder::Addressee(std::uint8_t seat)
{
    m_packet.SetByte(offset::kAddressee, seat);
    return *this;
}

ChatBuilder& ChatBuilder::Text(std::string_view utf8)
{
    // The returned byte count is dropped; text beyond 200 bytes is lost.
    m_packet.WriteText(field::kChatText, field::kChatTextWidth, utf8);
    return *this;
}

KeepAliveBuilder& KeepAliveBuilder::Seat(std::uint8_t seat)
{
    m_packet.SetByte(offset::kSeat, seat);
    return *this;
}

std::size_t DealView::CardCount() const
{
    const std::uint8_t kind = Kind();
    // The kind doubles as the count: kind 25 yields 25 cards in bytes 16-115, and kind 1 yields
    // none.
    if (IsBottomCards() || IsNewDeal() || IsShownHand())
        return kind;
    return 0;
}

CardList DealView::Cards() const
{
    return ReadCards(m_packet, field::kDealCards, CardCount());
}

DealBuilder& DealBuilder::Seat(std::uint8_t seat)
{
    m_packet.SetByte(offset::kSeat, seat);
    return *this;
}

DealBuilder& DealBuilder::Kind(std::uint8_t kind)
{
    m_packet.SetByte(offset::kSubCode, kind);
    return *this;
}

DealBuilder& DealBuilder::Cards(std::span<const std::uint32_t> cards)
{
    // Byte 8 is not set here, yet DealView takes the count from it, so Kind must be given
    // cards.size() (8, 25 or 33) for the cards to read back.
    WriteCards(m_packet, field::kDealCards, cards);
    return *this;
}

BiddingBuilder& BiddingBuilder::NextBidder(std::uint8_t seat)
{
    m_packet.SetByte(offset::kSeat, seat);
    // Byte 8 = 1 makes IsOver false. Over writes 0 to both bytes, so whichever of the two is
    // called last decides them.
    m_packet.SetByte(offset::kSubCode, kBiddingGoesOn);
    return *this;
}

BiddingBuilder& BiddingBuilder::Over()
{
    m_packet.SetByte(offset::kSeat, kZero);
    m_packet.SetByte(offset::kSubCode, kZero);
    return *this;
}

BiddingBuilder& BiddingBuilder::StandingBid(std::uint8_t bid)
{
    m_packet.SetByte(offset::kValue12, bid);
    return *this;
}

BiddingBuilder& BiddingBuilder::PreviousBidder(std::uint8_t seat)
{
    m_packet.SetByte(offset::kValue13, seat);
    return *this;
}

ShowChoiceRequestBuilder& ShowChoiceRequestBuilder::Seat(std::uint8_t seat)
{
    m_packet.SetByte(offset::kSeat, seat);
    return *this;
}

CardList PlayView::Cards() const
{
    return ReadCards(m_packet, field::kShownPlayCards, CardCount());
}

PlayBuilder& PlayBuilder::Seat(std::uint8_t seat)
{
    m_packet.SetByte(offset::kSeat, seat);
    return *this;
}

PlayBuilder& PlayBuilder::NextSeat(std::uint8_t seat)
{
    m_packet.SetByte(offset::kAddressee, seat);
    return *this;
}

PlayBuilder& PlayBuilder::TurnKind(std::uint8_t kind)
{
    m_packet.SetByte(offset::kChoice, kind);
    return *this;
}

PlayBuilder& PlayBuilder::Cards(std::uint8_t playType, std::span<const std::uint32_t> cards)
{
    // The cards are written first, so more than 33 throws before the count and type bytes change.
    WriteCards(m_packet, field::kShownPlayCards, cards);
    m_packet.SetByte(field::kPlayCount, static_cast<std::uint8_t>(cards.size()));
    m_packet.SetByte(field::kPlayType, playType);
    return *this;
}

CardList SettlementView::Cards() const
{
    return ReadCards(m_packet, settlement::kCards, CardCount());
}

SettlementBuilder& SettlementBuilder::Seat(std::uint8_t seat)
{
    m_packet.SetByte(offset::kSeat, seat);
    return *this;
}

SettlementBuilder& SettlementBuilder::RoomValue(std::uint32_t value)
{
    // The most significant byte is stored first, so 100 becomes 00 00 00 64 in bytes 8-11.
    m_packet.WriteUInt32BigEndian(settlement::kRoomValue, value);
    return *this;
}

SettlementBuilder& SettlementBuilder::Currency(std::uint8_t currency)
{
    m_packet.SetByte(settlement::kCurrency, currency);
    return *this;
}

SettlementBuilder& SettlementBuilder::Cards(std::span<const std::uint32_t> cards)
{
    WriteCards(m_packet, settlement::kCards, cards);
    // Byte 16 holds the count that SettlementView::Cards reads back.
    m_packet.SetByte(settlement::kCardCount, static_cast<std::uint8_t>(cards.size()));
    return *this;
}

SettlementBuilder& SettlementBuilder::Role(HandRole role)
{
    m_packet.SetByte(settlement::kRole, static_cast<std::uint8_t>(role));
    return *this;
}

SettlementBuilder& SettlementBuilder::Result(HandResult result)
{
    m_packet.SetByte(settlement::kResult, static_cast<std::uint8_t>(result));
    return *this;
}

SettlementBuilder& SettlementBuilder::TotalBeforeTax(std::uint64_t total)
{
    m_packet.WriteUInt64(settlement::kTotalBeforeTax, total);
    return *this;
}

SettlementBuilder& SettlementBuilder::FinalTotal(std::uint64_t total)
{
    m_packet.WriteUInt64(settlement::kFinalTotal, total);
    return *this;
}

SettlementBuilder& SettlementBuilder::Level(std::uint8_t level)
{
    m_packet.SetByte(settlement::kLevel, level);
    return *this;
}

SettlementBuilder& SettlementBuilder::ShowHandMultiplier(std::uint8_t multiplier)
{
    m_packet.SetByte(settlement::kShowHandMultiplier, multiplier);
    return *this;
}

SettlementBuilder& SettlementBuilder::SideWon(bool won)
{
    // The flag is written as 1 or 0 because the view tests for exactly 1.
    m_packet.SetByte(settlement::kSideWon, won ? 1 : 0);
    return *this;
}

SettlementBuilder& SettlementBuilder::BombCapReached(bool reached)
{
    m_packet.SetByte(settlement::kBombCap, reached ? 1 : 0);
    return *this;
}

PlayersGoneBuilder& PlayersGoneBuilder::GoneMask(std::uint8_t mask)
{
    // The seats present are stored, not the gone ones. Mask 0x02 gives byte 6 = 0x0D, and the
    // view's 0x0F & ~0x0D gives 0x02 back; the high four bits are 0.
    m_packet.SetByte(offset::kSeat, static_cast<std::uint8_t>(kSeatBitsMask & ~mask));
    return *this;
}

PlayersGoneBuilder& PlayersGoneBuilder::Reason(std::uint8_t reason)
{
    m_packet.SetByte(offset::kChoice, reason);
    return *this;
}

PlayersGoneBuilder& PlayersGoneBuilder::Text(std::string_view utf8)
{
    m_packet.WriteText(field::kGoneText, field::kGoneTextWidth, utf8);
    return *this;
}

LoginAnswerBuilder& LoginAnswerBuilder::TurnSeconds(std::uint8_t seconds)
{
    m_packet.SetByte(offset::kTurnSeconds, seconds);
    return *this;
}

LoginAnswerBuilder& LoginAnswerBuilder::Result(LoginResult result)
{
    m_packet.SetByte(offset::kChoice, static_cast<std::uint8_t>(result));
    return *this;
}

LoginAnswerBuilder& LoginAnswerBuilder::PageAddress(std::string_view address)
{
    // The address is converted to GBK and cut to 100 bytes at a character boundary.
    m_packet.WriteText(field::kPageAddress, field::kPageAddressWidth, address);
    return *this;
}

SeatAndProfileBuilder& SeatAndProfileBuilder::SetByte(std::size_t at, std::uint8_t value)
{
    m_packet.SetByte(at, value);
    return *this;
}

SeatAndProfileBuilder& SeatAndProfileBuilder::Text(std::size_t at, std::size_t width, std::string_view utf8)
{
    m_packet.WriteText(at, width, utf8);
    return *this;
}

SeatAndProfileBuilder& SeatAndProfileBuilder::UInt64(std::size_t at, std::uint64_t value)
{
    m_packet.WriteUInt64(at, value);
    return *this;
}

SeatAndProfileBuilder& SeatAndProfileBuilder::Int32(std::size_t at, std::int32_t value)
{
    // The cast keeps the bits, so -1 is written as FF FF FF FF and ReadInt32 returns -1.
    m_packet.WriteUInt32(at, static_cast<std::uint32_t>(value));
    return *this;
}

PlayerLeftBuilder& PlayerLeftBuilder::Account(std::string_view utf8)
{
    m_packet.WriteText(field::kTableAccount, field::kTableAccountWidth, utf8);
    return *this;
}

TableNoticeBuilder& TableNoticeBuilder::Text(std::string_view utf8)
{
    m_packet.WriteText(field::kNoticeText, field::kNoticeTextWidth, utf8);
    return *this;
}

ReadyBuilder& ReadyBuilder::Ready(bool ready)
{
    m_packet.SetByte(offset::kChoice, ready ? 1 : 0);
    return *this;
}

ReadyBuilder& ReadyBuilder::Account(std::string_view utf8)
{
    m_packet.WriteText(field::kTableAccount, field::kTableAccountWidth, utf8);
    return *this;
}

ReconnectAnswerBuilder& ReconnectAnswerBuilder::Accepted(bool accepted)
{
    // Only 1 reads as accepted in ReconnectAnswerView.
    m_packet.SetByte(offset::kChoice, accepted ? 1 : 0);
    return *this;
}

} // namespace qfpy::wire
