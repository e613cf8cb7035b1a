#pragma once

// Typed views of each command's fields, both directions. A view reads one packet's fields by
// name through the Packet helpers; a builder starts a packet of its command (all other bytes 0)
// and writes the same fields by the same names. Offsets are bytes from the packet's start.
//
// A view keeps a reference to its packet: the packet must outlive it (views of temporaries do
// not compile). Every read is bounds-checked by Packet; an index past the packet's end throws
// FieldOutOfRange. Counts read from the wire are raw bytes: BoundedCards() and friends clamp
// them to kMaxCards, and the Is...Valid() checks say whether the raw count is sane.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "wire/packet.h"

namespace qfpy::wire {

// No hand, no play and no settlement ever holds more than 33 cards (25 dealt + 8 bottom).
inline constexpr std::size_t kMaxCards = 33;
inline constexpr std::size_t kCardBytes = 4;
inline constexpr std::uint8_t kSeatBitsMask = 0x0F;

// Up to 33 cards copied out of a packet.
struct CardList {
    std::array<std::uint32_t, kMaxCards> cards{};
    std::size_t count = 0;

    std::span<const std::uint32_t> Cards() const& { return std::span<const std::uint32_t>(cards).first(count); }
    // A span into a temporary list would dangle.
    std::span<const std::uint32_t> Cards() const&& = delete;
};

// Fields shared by several commands.
namespace field {
// Login and reconnect: account 16-31, login key 32-259, one byte per character.
inline constexpr std::size_t kAccountName = 16;
inline constexpr std::size_t kAccountNameWidth = 16;
inline constexpr std::size_t kLoginKey = 32;
inline constexpr std::size_t kLoginKeyWidth = offset::kToken - kLoginKey; // 228
// Command 7: 16 = 0, 17 count, 18 play type, 19 = 0, card ids from 20 (one byte each).
inline constexpr std::size_t kPlayCount = 17;
inline constexpr std::size_t kPlayType = 18;
inline constexpr std::size_t kPlayCardIds = 20;
// The ids of a play cannot run past the token.
inline constexpr std::size_t kPlayCardIdsWidth = offset::kToken - kPlayCardIds; // 240
// Command 6: cards from 20, four bytes each.
inline constexpr std::size_t kShownPlayCards = 20;
// Command 1: cards from 16, four bytes each.
inline constexpr std::size_t kDealCards = offset::kPayload;
// Chat text: 16-215 (100 characters of two bytes at most).
inline constexpr std::size_t kChatText = offset::kPayload;
inline constexpr std::size_t kChatTextWidth = 200;
inline constexpr std::uint8_t kSecondListMarker = 97;
// Login answer: page address 16-115.
inline constexpr std::size_t kPageAddress = offset::kPayload;
inline constexpr std::size_t kPageAddressWidth = 100;
// Command 16 from the server: the departed players' text 16-60.
inline constexpr std::size_t kGoneText = offset::kPayload;
inline constexpr std::size_t kGoneTextWidth = 45;
// Command 21 and 23: account 16-31.
inline constexpr std::size_t kTableAccount = offset::kPayload;
inline constexpr std::size_t kTableAccountWidth = 16;
// Command 22: notice text 16-215.
inline constexpr std::size_t kNoticeText = offset::kPayload;
inline constexpr std::size_t kNoticeTextWidth = 200;
} // namespace field

// ---------------------------------------------------------------------------------------------
// Client to server
// ---------------------------------------------------------------------------------------------

// Command 3: byte 6 own seat bit; byte 8 the bid, 10, 20 or 30 points, or 0 for no bid.
class BidView {
public:
    explicit BidView(const Packet& packet)
        : m_packet(packet)
    {
    }
    explicit BidView(const Packet&&) = delete;
    std::uint8_t Seat() const { return m_packet.Byte(offset::kSeat); }
    std::uint8_t Bid() const { return m_packet.Byte(offset::kSubCode); }

private:
    const Packet& m_packet;
};

class BidBuilder {
public:
    BidBuilder()
        : m_packet(Command::Bid)
    {
    }
    BidBuilder& Seat(std::uint8_t seat);
    BidBuilder& Bid(std::uint8_t points);
    const Packet& Build() const { return m_packet; }

private:
    Packet m_packet;
};

// Command 5 from the client: byte 6 own seat bit; byte 15 = 1 show, 2 do not show (the two
// buttons). The client's time-out sends byte 8 = 2 and leaves byte 15 at 0; it means "do not
// show".
enum class ShowChoice : std::uint8_t { None = 0, Show = 1, DoNotShow = 2 };
inline constexpr std::uint8_t kShowChoiceTimeOutCode = 2;

class ShowChoiceView {
public:
    explicit ShowChoiceView(const Packet& packet)
        : m_packet(packet)
    {
    }
    explicit ShowChoiceView(const Packet&&) = delete;
    std::uint8_t Seat() const { return m_packet.Byte(offset::kSeat); }
    // Byte 15 as sent.
    std::uint8_t Choice() const { return m_packet.Byte(offset::kChoice); }
    // Byte 8 as sent: 2 from the time-out.
    std::uint8_t TimeOutCode() const { return m_packet.Byte(offset::kSubCode); }
    // Both forms: only byte 15 = 1 shows the hand.
    bool WantsHandShown() const { return Choice() == static_cast<std::uint8_t>(ShowChoice::Show); }
    // The buttons' form or the time-out's form; anything else is no answer.
    bool IsWellFormed() const;

private:
    const Packet& m_packet;
};

class ShowChoiceBuilder {
public:
    ShowChoiceBuilder()
        : m_packet(Command::ShowHand)
    {
    }
    ShowChoiceBuilder& Seat(std::uint8_t seat);
    // The buttons' form: byte 15.
    ShowChoiceBuilder& Choice(ShowChoice choice);
    // The time-out's form: byte 8 = 2, byte 15 = 0.
    ShowChoiceBuilder& TimedOut();
    const Packet& Build() const { return m_packet; }

private:
    Packet m_packet;
};

// Command 7: byte 6 own seat bit; byte 15 = 1 pass, 2 play; for a play 16 = 0, 17 = number of
// cards, 18 = the play type, 19 = 0, 20 onward = the cards' ids, one byte each, in key order.
enum class PlayAction : std::uint8_t { Pass = 1, Play = 2 };

class PlayOrPassView {
public:
    explicit PlayOrPassView(const Packet& packet)
        : m_packet(packet)
    {
    }
    explicit PlayOrPassView(const Packet&&) = delete;
    std::uint8_t Seat() const { return m_packet.Byte(offset::kSeat); }
    // Byte 15 as sent.
    std::uint8_t Action() const { return m_packet.Byte(offset::kChoice); }
    bool IsPass() const { return Action() == static_cast<std::uint8_t>(PlayAction::Pass); }
    bool IsPlay() const { return Action() == static_cast<std::uint8_t>(PlayAction::Play); }
    // Byte 17 as sent: not yet checked against anything.
    std::uint8_t CardCount() const { return m_packet.Byte(field::kPlayCount); }
    std::uint8_t PlayTypeCode() const { return m_packet.Byte(field::kPlayType); }
    // The first CardCount() id bytes, clamped to the 240 bytes before the token.
    std::span<const std::uint8_t> CardIds() const;

private:
    const Packet& m_packet;
};

class PlayOrPassBuilder {
public:
    PlayOrPassBuilder()
        : m_packet(Command::PlayOrPass)
    {
    }
    PlayOrPassBuilder& Seat(std::uint8_t seat);
    // Byte 15 = 1.
    PlayOrPassBuilder& Pass();
    // Byte 15 = 2, 17 = ids.size(), 18 = type, ids from 20; at most 240 ids fit (more throw).
    PlayOrPassBuilder& Play(std::uint8_t playType, std::span<const std::uint8_t> cardIds);
    const Packet& Build() const { return m_packet; }

private:
    Packet m_packet;
};

// Command 16 from the client: byte 6 own seat bit; byte 15 = 1 continue to the next hand, 0
// leave the table.
enum class ContinueChoice : std::uint8_t { Leave = 0, Continue = 1 };

class ContinueOrLeaveView {
public:
    explicit ContinueOrLeaveView(const Packet& packet)
        : m_packet(packet)
    {
    }
    explicit ContinueOrLeaveView(const Packet&&) = delete;
    std::uint8_t Seat() const { return m_packet.Byte(offset::kSeat); }
    std::uint8_t Choice() const { return m_packet.Byte(offset::kChoice); }
    bool IsContinue() const { return Choice() == static_cast<std::uint8_t>(ContinueChoice::Continue); }
    bool IsLeave() const { return Choice() == static_cast<std::uint8_t>(ContinueChoice::Leave); }

private:
    const Packet& m_packet;
};

class ContinueOrLeaveBuilder {
public:
    ContinueOrLeaveBuilder()
        : m_packet(Command::ContinueOrLeave)
    {
    }
    ContinueOrLeaveBuilder& Seat(std::uint8_t seat);
    ContinueOrLeaveBuilder& Choice(ContinueChoice choice);
    const Packet& Build() const { return m_packet; }

private:
    Packet m_packet;
};

// Command 18 (login) and 28 (reconnect): account 16-31, login key 32-259, one byte per
// character; the login carries token 0, the reconnect the session token in 260-261.
class LoginView {
public:
    explicit LoginView(const Packet& packet)
        : m_packet(packet)
    {
    }
    explicit LoginView(const Packet&&) = delete;
    bool IsReconnect() const { return m_packet.CommandByte() == static_cast<std::uint8_t>(Command::Reconnect); }
    // The raw bytes up to the first zero byte: the account and key are single-byte text, and a
    // checker must see exactly what was sent.
    std::string AccountName() const { return RawText(field::kAccountName, field::kAccountNameWidth); }
    std::string LoginKey() const { return RawText(field::kLoginKey, field::kLoginKeyWidth); }
    std::uint16_t SessionToken() const { return m_packet.Token(); }

private:
    std::string RawText(std::size_t at, std::size_t width) const;

    const Packet& m_packet;
};

class LoginBuilder {
public:
    LoginBuilder()
        : m_packet(Command::Login)
    {
    }
    // Single-byte text only; longer text is cut to the field.
    LoginBuilder& AccountName(std::string_view account);
    LoginBuilder& LoginKey(std::string_view key);
    // Turns the packet into a reconnect (command 28) carrying the token.
    LoginBuilder& Reconnect(std::uint16_t sessionToken);
    const Packet& Build() const { return m_packet; }

private:
    Packet m_packet;
};

// Command 19, both ways: byte 6 the sender's seat bit (0 from the server: a system line);
// 9 quick-phrase list (1 or 2; 0 for typed text); 10 phrase number from 1; 11 the addressee's
// seat bit (0 to all); 13 = 97 for list 2 (client); text 16-215.
class ChatView {
public:
    explicit ChatView(const Packet& packet)
        : m_packet(packet)
    {
    }
    explicit ChatView(const Packet&&) = delete;
    std::uint8_t Seat() const { return m_packet.Byte(offset::kSeat); }
    std::uint8_t SenderSeat() const { return Seat() & kSeatBitsMask; }
    bool IsSystemLine() const { return SenderSeat() == 0; }
    std::uint8_t PhraseList() const { return m_packet.Byte(offset::kPhraseList); }
    std::uint8_t PhraseItem() const { return m_packet.Byte(offset::kPhraseItem); }
    std::uint8_t Addressee() const { return m_packet.Byte(offset::kAddressee); }
    std::uint8_t ListMarker() const { return m_packet.Byte(offset::kValue13); }
    std::string Text() const { return m_packet.ReadText(field::kChatText, field::kChatTextWidth); }

private:
    const Packet& m_packet;
};

class ChatBuilder {
public:
    ChatBuilder()
        : m_packet(Command::Chat)
    {
    }
    ChatBuilder& Seat(std::uint8_t seat);
    // List 1 or 2 and the item from 1; list 2 also sets the marker 97 in byte 13.
    ChatBuilder& Phrase(std::uint8_t list, std::uint8_t item);
    ChatBuilder& Addressee(std::uint8_t seat);
    // GBK, cut to the 200-byte field at a character boundary.
    ChatBuilder& Text(std::string_view utf8);
    const Packet& Build() const { return m_packet; }

private:
    Packet m_packet;
};

// Command 24: byte 6 own seat bit.
class KeepAliveView {
public:
    explicit KeepAliveView(const Packet& packet)
        : m_packet(packet)
    {
    }
    explicit KeepAliveView(const Packet&&) = delete;
    std::uint8_t Seat() const { return m_packet.Byte(offset::kSeat); }

private:
    const Packet& m_packet;
};

class KeepAliveBuilder {
public:
    KeepAliveBuilder()
        : m_packet(Command::KeepAlive)
    {
    }
    KeepAliveBuilder& Seat(std::uint8_t seat);
    const Packet& Build() const { return m_packet; }

private:
    Packet m_packet;
};

// ---------------------------------------------------------------------------------------------
// Server to client
// ---------------------------------------------------------------------------------------------

// Command 1: byte 6 the seat bit of the player concerned; byte 8 the kind; cards from 16, four
// bytes each, as many as the kind says.
enum class DealKind : std::uint8_t { BottomCards = 8, NewHand = 25, ShownHand = 33 };

class DealView {
public:
    explicit DealView(const Packet& packet)
        : m_packet(packet)
    {
    }
    explicit DealView(const Packet&&) = delete;
    std::uint8_t Seat() const { return m_packet.Byte(offset::kSeat); }
    std::uint8_t Kind() const { return m_packet.Byte(offset::kSubCode); }
    bool IsBottomCards() const { return Kind() == static_cast<std::uint8_t>(DealKind::BottomCards); }
    bool IsShownHand() const { return Kind() == static_cast<std::uint8_t>(DealKind::ShownHand); }
    bool IsNewDeal() const { return Kind() == static_cast<std::uint8_t>(DealKind::NewHand); }
    // Kinds 8, 25 and 33 carry that many cards; any other kind starts a hand without cards.
    std::size_t CardCount() const;
    std::uint32_t Card(std::size_t i) const { return m_packet.ReadCard(field::kDealCards + kCardBytes * i); }
    CardList Cards() const;

private:
    const Packet& m_packet;
};

class DealBuilder {
public:
    DealBuilder()
        : m_packet(Command::Deal)
    {
    }
    DealBuilder& Seat(std::uint8_t seat);
    DealBuilder& Kind(std::uint8_t kind);
    // Cards from byte 16; at most 33 (more throw).
    DealBuilder& Cards(std::span<const std::uint32_t> cards);
    const Packet& Build() const { return m_packet; }

private:
    Packet m_packet;
};

// Command 2: byte 6 the seat bit whose turn to bid it is (when byte 8 is not 0); byte 8 = 0
// the bidding is over; byte 12 the standing bid after the previous player's action (the final
// bid when over); byte 13 the seat bit of the player who acted last (the landlord when over).
inline constexpr std::uint8_t kBiddingGoesOn = 1;

class BiddingView {
public:
    explicit BiddingView(const Packet& packet)
        : m_packet(packet)
    {
    }
    explicit BiddingView(const Packet&&) = delete;
    std::uint8_t NextBidder() const { return m_packet.Byte(offset::kSeat); }
    bool IsOver() const { return m_packet.Byte(offset::kSubCode) == 0; }
    std::uint8_t StandingBid() const { return m_packet.Byte(offset::kValue12); }
    // The landlord when the bidding is over.
    std::uint8_t PreviousBidder() const { return m_packet.Byte(offset::kValue13); }

private:
    const Packet& m_packet;
};

class BiddingBuilder {
public:
    BiddingBuilder()
        : m_packet(Command::Bidding)
    {
    }
    // Byte 8 = 1 (goes on), byte 6 the bidder.
    BiddingBuilder& NextBidder(std::uint8_t seat);
    // Byte 8 = 0, byte 6 = 0.
    BiddingBuilder& Over();
    BiddingBuilder& StandingBid(std::uint8_t bid);
    BiddingBuilder& PreviousBidder(std::uint8_t seat);
    const Packet& Build() const { return m_packet; }

private:
    Packet m_packet;
};

// Command 5 from the server: byte 6 the seat bit of the landlord who makes the show choice.
class ShowChoiceRequestView {
public:
    explicit ShowChoiceRequestView(const Packet& packet)
        : m_packet(packet)
    {
    }
    explicit ShowChoiceRequestView(const Packet&&) = delete;
    std::uint8_t Seat() const { return m_packet.Byte(offset::kSeat); }

private:
    const Packet& m_packet;
};

class ShowChoiceRequestBuilder {
public:
    ShowChoiceRequestBuilder()
        : m_packet(Command::ShowHand)
    {
    }
    ShowChoiceRequestBuilder& Seat(std::uint8_t seat);
    const Packet& Build() const { return m_packet; }

private:
    Packet m_packet;
};

// Command 6: byte 6 the seat bit of the player who acted; 11 the seat bit whose turn it is now;
// 15 the turn kind; 17 the number of cards played (0 = pass); 18 the play type; cards from 20,
// four bytes each (byte 21 is the rank of the first).
enum class TurnKind : std::uint8_t {
    Ordinary = 0, // any value below 10 but 1 and 9
    Lead = 1, // the next player leads a new trick and may not pass
    FreePlay = 9, // the next player may play anything and may pass
    TableCleared = 10, // the table is cleared; the next player gets no buttons
};

class PlayView {
public:
    explicit PlayView(const Packet& packet)
        : m_packet(packet)
    {
    }
    explicit PlayView(const Packet&&) = delete;
    std::uint8_t Seat() const { return m_packet.Byte(offset::kSeat); }
    std::uint8_t NextSeat() const { return m_packet.Byte(offset::kAddressee); }
    std::uint8_t TurnKind() const { return m_packet.Byte(offset::kChoice); }
    std::uint8_t CardCount() const { return m_packet.Byte(field::kPlayCount); }
    bool IsPass() const { return CardCount() == 0; }
    std::uint8_t PlayTypeCode() const { return m_packet.Byte(field::kPlayType); }
    bool HasValidCardCount() const { return CardCount() <= kMaxCards; }
    std::uint32_t Card(std::size_t j) const { return m_packet.ReadCard(field::kShownPlayCards + kCardBytes * j); }
    // The first min(CardCount(), 33) cards.
    CardList Cards() const;

private:
    const Packet& m_packet;
};

class PlayBuilder {
public:
    PlayBuilder()
        : m_packet(Command::Play)
    {
    }
    PlayBuilder& Seat(std::uint8_t seat);
    PlayBuilder& NextSeat(std::uint8_t seat);
    PlayBuilder& TurnKind(std::uint8_t kind);
    PlayBuilder& TurnKind(wire::TurnKind kind) { return TurnKind(static_cast<std::uint8_t>(kind)); }
    // Byte 17 = cards.size(), 18 = type, cards from 20; at most 33 (more throw).
    PlayBuilder& Cards(std::uint8_t playType, std::span<const std::uint32_t> cards);
    const Packet& Build() const { return m_packet; }

private:
    Packet m_packet;
};

// Command 9, one packet per player: byte 6 his seat bit; 8-11 the room value, 32-bit
// big-endian; 15 currency (1 coins); 16 number of cards he still holds; cards from 20, four
// bytes each; 153 role (1 landlord); 154 result (1 won, 2 lost, else draw); 155-162 the total
// before tax; 163-170 the final total (both 64-bit unsigned); 171 level 1..40; 172 the
// show-hand multiplier; 173 = 1 his side won the hand score; 176 = 1 the eight-bomb cap.
namespace settlement {
inline constexpr std::size_t kRoomValue = 8;
inline constexpr std::size_t kCurrency = 15;
inline constexpr std::size_t kCardCount = 16;
inline constexpr std::size_t kCards = 20;
inline constexpr std::size_t kRole = 153;
inline constexpr std::size_t kResult = 154;
inline constexpr std::size_t kTotalBeforeTax = 155;
inline constexpr std::size_t kFinalTotal = 163;
inline constexpr std::size_t kLevel = 171;
inline constexpr std::size_t kShowHandMultiplier = 172;
inline constexpr std::size_t kSideWon = 173;
inline constexpr std::size_t kBombCap = 176;
} // namespace settlement

enum class HandRole : std::uint8_t { Farmer = 0, Landlord = 1 };
enum class HandResult : std::uint8_t { Draw = 0, Won = 1, Lost = 2 };
inline constexpr std::uint8_t kCurrencyCoins = 1;

class SettlementView {
public:
    explicit SettlementView(const Packet& packet)
        : m_packet(packet)
    {
    }
    explicit SettlementView(const Packet&&) = delete;
    std::uint8_t Seat() const { return m_packet.Byte(offset::kSeat); }
    std::uint32_t RoomValue() const { return m_packet.ReadUInt32BigEndian(settlement::kRoomValue); }
    std::uint8_t Currency() const { return m_packet.Byte(settlement::kCurrency); }
    std::uint8_t CardCount() const { return m_packet.Byte(settlement::kCardCount); }
    std::uint32_t Card(std::size_t i) const { return m_packet.ReadCard(settlement::kCards + kCardBytes * i); }
    CardList Cards() const;
    std::uint8_t Role() const { return m_packet.Byte(settlement::kRole); }
    bool IsLandlord() const { return Role() == static_cast<std::uint8_t>(HandRole::Landlord); }
    std::uint8_t Result() const { return m_packet.Byte(settlement::kResult); }
    double TotalBeforeTax() const { return m_packet.ReadUInt64AsDouble(settlement::kTotalBeforeTax); }
    double FinalTotal() const { return m_packet.ReadUInt64AsDouble(settlement::kFinalTotal); }
    std::uint8_t Level() const { return m_packet.Byte(settlement::kLevel); }
    std::uint8_t ShowHandMultiplier() const { return m_packet.Byte(settlement::kShowHandMultiplier); }
    bool SideWon() const { return m_packet.Byte(settlement::kSideWon) == 1; }
    bool BombCapReached() const { return m_packet.Byte(settlement::kBombCap) == 1; }
    // The whole packet: the sheets are built once all four of a hand have arrived.
    const Packet& Raw() const { return m_packet; }

private:
    const Packet& m_packet;
};

class SettlementBuilder {
public:
    SettlementBuilder()
        : m_packet(Command::Settlement)
    {
    }
    SettlementBuilder& Seat(std::uint8_t seat);
    SettlementBuilder& RoomValue(std::uint32_t value);
    SettlementBuilder& Currency(std::uint8_t currency);
    // Byte 16 = cards.size(), cards from 20; at most 33 (more throw).
    SettlementBuilder& Cards(std::span<const std::uint32_t> cards);
    SettlementBuilder& Role(HandRole role);
    SettlementBuilder& Result(HandResult result);
    SettlementBuilder& TotalBeforeTax(std::uint64_t total);
    SettlementBuilder& FinalTotal(std::uint64_t total);
    SettlementBuilder& Level(std::uint8_t level);
    SettlementBuilder& ShowHandMultiplier(std::uint8_t multiplier);
    SettlementBuilder& SideWon(bool won);
    SettlementBuilder& BombCapReached(bool reached);
    const Packet& Build() const { return m_packet; }

private:
    Packet m_packet;
};

// Command 16 from the server: players left during a hand (byte 15 = 1) or ran out of coins
// (byte 15 >= 3). The players concerned are the seats whose bits are clear in the low four
// bits of byte 6; text 16-60 (the leaver's nickname).
enum class GoneReason : std::uint8_t { LeftDuringHand = 1, OutOfCoins = 3 };

class PlayersGoneView {
public:
    explicit PlayersGoneView(const Packet& packet)
        : m_packet(packet)
    {
    }
    explicit PlayersGoneView(const Packet&&) = delete;
    // Byte 6 as sent: the seats still present.
    std::uint8_t PresentSeats() const { return m_packet.Byte(offset::kSeat); }
    // 15 minus the low four bits of byte 6.
    std::uint8_t GoneMask() const { return static_cast<std::uint8_t>(kSeatBitsMask & ~PresentSeats()); }
    std::uint8_t Reason() const { return m_packet.Byte(offset::kChoice); }
    std::string Text() const { return m_packet.ReadText(field::kGoneText, field::kGoneTextWidth); }

private:
    const Packet& m_packet;
};

class PlayersGoneBuilder {
public:
    PlayersGoneBuilder()
        : m_packet(Command::ContinueOrLeave)
    {
    }
    // Byte 6 = the seats NOT in `mask`.
    PlayersGoneBuilder& GoneMask(std::uint8_t mask);
    PlayersGoneBuilder& Reason(std::uint8_t reason);
    PlayersGoneBuilder& Reason(GoneReason reason) { return Reason(static_cast<std::uint8_t>(reason)); }
    PlayersGoneBuilder& Text(std::string_view utf8);
    const Packet& Build() const { return m_packet; }

private:
    Packet m_packet;
};

// Command 18 from the server: byte 11 the turn time in seconds; 15 the result (1 accepted,
// 2 the table cannot be joined, anything else refused); 16-115 an advertisement page address.
enum class LoginResult : std::uint8_t { Refused = 0, Accepted = 1, TableUnavailable = 2 };

class LoginAnswerView {
public:
    explicit LoginAnswerView(const Packet& packet)
        : m_packet(packet)
    {
    }
    explicit LoginAnswerView(const Packet&&) = delete;
    std::uint8_t TurnSeconds() const { return m_packet.Byte(offset::kTurnSeconds); }
    std::uint8_t Result() const { return m_packet.Byte(offset::kChoice); }
    bool IsAccepted() const { return Result() == static_cast<std::uint8_t>(LoginResult::Accepted); }
    std::string PageAddress() const { return m_packet.ReadText(field::kPageAddress, field::kPageAddressWidth); }

private:
    const Packet& m_packet;
};

class LoginAnswerBuilder {
public:
    LoginAnswerBuilder()
        : m_packet(Command::Login)
    {
    }
    LoginAnswerBuilder& TurnSeconds(std::uint8_t seconds);
    LoginAnswerBuilder& Result(LoginResult result);
    LoginAnswerBuilder& PageAddress(std::string_view address);
    const Packet& Build() const { return m_packet; }

private:
    Packet m_packet;
};

// Command 20: a player's seat and profile. Byte 6 his seat bit (low four bits); texts GBK;
// 64-bit values unsigned little-endian (read as doubles); counters signed 32-bit.
namespace profile {
inline constexpr std::size_t kNickname = 16, kNicknameWidth = 32;
inline constexpr std::size_t kAvatar = 48, kAvatarWidth = 16;
inline constexpr std::size_t kSex = 64;
inline constexpr std::size_t kLocation = 72, kLocationWidth = 8;
inline constexpr std::size_t kScore = 80;
inline constexpr std::size_t kCredit = 88;
inline constexpr std::size_t kCoins = 96;
inline constexpr std::size_t kValue104 = 104;
inline constexpr std::size_t kLevel = 112, kLevelWidth = 16;
inline constexpr std::size_t kValue128 = 128;
inline constexpr std::size_t kValue136 = 136;
inline constexpr std::size_t kValue144 = 144;
inline constexpr std::size_t kLogins = 152;
inline constexpr std::size_t kDisconnects = 156;
inline constexpr std::size_t kWins = 160;
inline constexpr std::size_t kLosses = 164;
inline constexpr std::size_t kAccount = 168, kAccountWidth = 16;
inline constexpr std::size_t kTitle = 184, kTitleWidth = 24;
inline constexpr std::size_t kReady = 208;
inline constexpr std::size_t kVoiceSet = 210, kVoiceSetWidth = 8;
inline constexpr std::size_t kVoice = 218, kVoiceWidth = 8;
inline constexpr std::size_t kSeatId = 226;
} // namespace profile

class SeatAndProfileView {
public:
    explicit SeatAndProfileView(const Packet& packet)
        : m_packet(packet)
    {
    }
    explicit SeatAndProfileView(const Packet&&) = delete;
    std::uint8_t Seat() const { return m_packet.Byte(offset::kSeat); }
    std::string Nickname() const { return m_packet.ReadText(profile::kNickname, profile::kNicknameWidth); }
    // As sent: the reader replaces empty text by "m1".
    std::string Avatar() const { return m_packet.ReadText(profile::kAvatar, profile::kAvatarWidth); }
    std::uint8_t Sex() const { return m_packet.Byte(profile::kSex); }
    std::string Location() const { return m_packet.ReadText(profile::kLocation, profile::kLocationWidth); }
    double Score() const { return m_packet.ReadUInt64AsDouble(profile::kScore); }
    double Credit() const { return m_packet.ReadUInt64AsDouble(profile::kCredit); }
    double Coins() const { return m_packet.ReadUInt64AsDouble(profile::kCoins); }
    double Value104() const { return m_packet.ReadUInt64AsDouble(profile::kValue104); }
    std::string Level() const { return m_packet.ReadText(profile::kLevel, profile::kLevelWidth); }
    double Value128() const { return m_packet.ReadUInt64AsDouble(profile::kValue128); }
    double Value136() const { return m_packet.ReadUInt64AsDouble(profile::kValue136); }
    double Value144() const { return m_packet.ReadUInt64AsDouble(profile::kValue144); }
    std::int32_t Logins() const { return m_packet.ReadInt32(profile::kLogins); }
    std::int32_t Disconnects() const { return m_packet.ReadInt32(profile::kDisconnects); }
    std::int32_t Wins() const { return m_packet.ReadInt32(profile::kWins); }
    std::int32_t Losses() const { return m_packet.ReadInt32(profile::kLosses); }
    std::string Account() const { return m_packet.ReadText(profile::kAccount, profile::kAccountWidth); }
    std::string Title() const { return m_packet.ReadText(profile::kTitle, profile::kTitleWidth); }
    bool IsReady() const { return m_packet.Byte(profile::kReady) == 1; }
    std::string VoiceSet() const { return m_packet.ReadText(profile::kVoiceSet, profile::kVoiceSetWidth); }
    std::string Voice() const { return m_packet.ReadText(profile::kVoice, profile::kVoiceWidth); }
    double SeatId() const { return m_packet.ReadUInt64AsDouble(profile::kSeatId); }
    // The low four bits of byte 226.
    std::uint8_t SeatIdBit() const { return m_packet.Byte(profile::kSeatId) & kSeatBitsMask; }

private:
    const Packet& m_packet;
};

class SeatAndProfileBuilder {
public:
    SeatAndProfileBuilder()
        : m_packet(Command::SeatAndProfile)
    {
    }
    SeatAndProfileBuilder& Seat(std::uint8_t seat) { return SetByte(offset::kSeat, seat); }
    SeatAndProfileBuilder& Nickname(std::string_view utf8)
    {
        return Text(profile::kNickname, profile::kNicknameWidth, utf8);
    }
    SeatAndProfileBuilder& Avatar(std::string_view utf8) { return Text(profile::kAvatar, profile::kAvatarWidth, utf8); }
    SeatAndProfileBuilder& Sex(std::uint8_t sex) { return SetByte(profile::kSex, sex); }
    SeatAndProfileBuilder& Location(std::string_view utf8)
    {
        return Text(profile::kLocation, profile::kLocationWidth, utf8);
    }
    SeatAndProfileBuilder& Score(std::uint64_t value) { return UInt64(profile::kScore, value); }
    SeatAndProfileBuilder& Credit(std::uint64_t value) { return UInt64(profile::kCredit, value); }
    SeatAndProfileBuilder& Coins(std::uint64_t value) { return UInt64(profile::kCoins, value); }
    SeatAndProfileBuilder& Value104(std::uint64_t value) { return UInt64(profile::kValue104, value); }
    SeatAndProfileBuilder& Level(std::string_view utf8) { return Text(profile::kLevel, profile::kLevelWidth, utf8); }
    SeatAndProfileBuilder& Value128(std::uint64_t value) { return UInt64(profile::kValue128, value); }
    SeatAndProfileBuilder& Value136(std::uint64_t value) { return UInt64(profile::kValue136, value); }
    SeatAndProfileBuilder& Value144(std::uint64_t value) { return UInt64(profile::kValue144, value); }
    SeatAndProfileBuilder& Logins(std::int32_t count) { return Int32(profile::kLogins, count); }
    SeatAndProfileBuilder& Disconnects(std::int32_t count) { return Int32(profile::kDisconnects, count); }
    SeatAndProfileBuilder& Wins(std::int32_t count) { return Int32(profile::kWins, count); }
    SeatAndProfileBuilder& Losses(std::int32_t count) { return Int32(profile::kLosses, count); }
    SeatAndProfileBuilder& Account(std::string_view utf8)
    {
        return Text(profile::kAccount, profile::kAccountWidth, utf8);
    }
    SeatAndProfileBuilder& Title(std::string_view utf8) { return Text(profile::kTitle, profile::kTitleWidth, utf8); }
    SeatAndProfileBuilder& Ready(bool ready) { return SetByte(profile::kReady, ready ? 1 : 0); }
    SeatAndProfileBuilder& VoiceSet(std::string_view utf8)
    {
        return Text(profile::kVoiceSet, profile::kVoiceSetWidth, utf8);
    }
    SeatAndProfileBuilder& Voice(std::string_view utf8) { return Text(profile::kVoice, profile::kVoiceWidth, utf8); }
    SeatAndProfileBuilder& SeatId(std::uint64_t id) { return UInt64(profile::kSeatId, id); }
    const Packet& Build() const { return m_packet; }

private:
    SeatAndProfileBuilder& SetByte(std::size_t at, std::uint8_t value);
    SeatAndProfileBuilder& Text(std::size_t at, std::size_t width, std::string_view utf8);
    SeatAndProfileBuilder& UInt64(std::size_t at, std::uint64_t value);
    SeatAndProfileBuilder& Int32(std::size_t at, std::int32_t value);

    Packet m_packet;
};

// Command 21: a player left the table between hands; account 16-31.
class PlayerLeftView {
public:
    explicit PlayerLeftView(const Packet& packet)
        : m_packet(packet)
    {
    }
    explicit PlayerLeftView(const Packet&&) = delete;
    std::string Account() const { return m_packet.ReadText(field::kTableAccount, field::kTableAccountWidth); }

private:
    const Packet& m_packet;
};

class PlayerLeftBuilder {
public:
    PlayerLeftBuilder()
        : m_packet(Command::PlayerLeft)
    {
    }
    PlayerLeftBuilder& Account(std::string_view utf8);
    const Packet& Build() const { return m_packet; }

private:
    Packet m_packet;
};

// Command 22: a server notice that ends the table; text 16-215.
class TableNoticeView {
public:
    explicit TableNoticeView(const Packet& packet)
        : m_packet(packet)
    {
    }
    explicit TableNoticeView(const Packet&&) = delete;
    std::string Text() const { return m_packet.ReadText(field::kNoticeText, field::kNoticeTextWidth); }

private:
    const Packet& m_packet;
};

class TableNoticeBuilder {
public:
    TableNoticeBuilder()
        : m_packet(Command::TableNotice)
    {
    }
    TableNoticeBuilder& Text(std::string_view utf8);
    const Packet& Build() const { return m_packet; }

private:
    Packet m_packet;
};

// Command 23: a player is ready; byte 15 = 1 ready; account 16-31.
class ReadyView {
public:
    explicit ReadyView(const Packet& packet)
        : m_packet(packet)
    {
    }
    explicit ReadyView(const Packet&&) = delete;
    bool IsReady() const { return m_packet.Byte(offset::kChoice) == 1; }
    std::string Account() const { return m_packet.ReadText(field::kTableAccount, field::kTableAccountWidth); }

private:
    const Packet& m_packet;
};

class ReadyBuilder {
public:
    ReadyBuilder()
        : m_packet(Command::Ready)
    {
    }
    ReadyBuilder& Ready(bool ready);
    ReadyBuilder& Account(std::string_view utf8);
    const Packet& Build() const { return m_packet; }

private:
    Packet m_packet;
};

// Command 29: byte 15 = 1 the reconnect is accepted. Its token bytes are not taken.
class ReconnectAnswerView {
public:
    explicit ReconnectAnswerView(const Packet& packet)
        : m_packet(packet)
    {
    }
    explicit ReconnectAnswerView(const Packet&&) = delete;
    bool IsAccepted() const { return m_packet.Byte(offset::kChoice) == 1; }

private:
    const Packet& m_packet;
};

class ReconnectAnswerBuilder {
public:
    ReconnectAnswerBuilder()
        : m_packet(Command::ReconnectAnswer)
    {
    }
    ReconnectAnswerBuilder& Accepted(bool accepted);
    const Packet& Build() const { return m_packet; }

private:
    Packet m_packet;
};

} // namespace qfpy::wire
