/*
 * Reads and writes the card notation the tests use, and prints rule types for GoogleTest. CardFrom
 * splits off an optional "#id" suffix, takes the jokers as whole words, strips a trailing suit
 * letter and maps what is left through RankFromText. CardsFrom splits text on spaces, and HandFrom
 * then sorts the cards with SortHand. CardText goes the other way through RankText and the kSuits
 * table, and prints the raw fields of any code that IsValidCard rejects. The PrintTo overloads
 * show play types and hint options in this notation.
 */
#include "card_literals.h"

#include <array>
#include <charconv>
#include <ostream>
#include <stdexcept>

#include "rules/hand.h"

namespace qfpy::rules::testing {

namespace {

// A card written with no suit letter gets this suit, so "9" reads as the nine of spades.
constexpr int kSpade = 8;
constexpr int kNoSuit = 0;

struct SuitLetter {
    char letter;
    int bit;
};
// Reading and writing both use this one table, so a letter and its suit bit cannot drift apart
// between the two directions.
constexpr std::array<SuitLetter, 4> kSuits = {{{'D', 1}, {'C', 2}, {'H', 4}, {'S', kSpade}}};

// Returns -1 for anything it cannot read. For example "1" and "0" fall through to the default and
// give -1, which is why "1H" throws.
int RankFromText(std::string_view text)
{
    if (text == "10" || text == "T")
        return 10;
    if (text.size() != 1)
        return -1;
    switch (text[0]) {
    case 'J':
        return kRankJack;
    case 'Q':
        return kRankQueen;
    case 'K':
        return kRankKing;
    case 'A':
        return kRankAce;
    case '2':
        return kRankTwo;
    default:
        return text[0] >= '3' && text[0] <= '9' ? text[0] - '0' : -1;
    }
}

// The number 10 prints as "10", never "T". Any rank with no case of its own prints as its number.
std::string RankText(int rank)
{
    switch (rank) {
    case kRankJack:
        return "J";
    case kRankQueen:
        return "Q";
    case kRankKing:
        return "K";
    case kRankAce:
        return "A";
    case kRankTwo:
        return "2";
    case kRankSmallJoker:
        return "SJ";
    case kRankBigJoker:
        return "BJ";
    default:
        return std::to_string(rank);
    }
}

[[noreturn]] void Fail(std::string_view token)
{
    throw std::invalid_argument("not a card: \"" + std::string(token) + "\"");
}

} // namespace

CardCode CardFrom(std::string_view token)
{
    std::string_view body = token;
    int id = 0;
    // from_chars has to use up every digit after '#'. So "5H#", "5H#3x" and "5H#256" all throw,
    // and a signed "-1" is caught by the id < 0 test.
    if (const auto hash = token.find('#'); hash != std::string_view::npos) {
        body = token.substr(0, hash);
        const std::string_view digits = token.substr(hash + 1);
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), id);
        if (error != std::errc() || end != digits.data() + digits.size() || id < 0 || id > 255) {
            Fail(token);
        }
    }
    // The joker names are matched before any suit letter is stripped. "BJ#7" still carries id 7,
    // with suit 0.
    if (body == "SJ")
        return MakeCard(kRankSmallJoker, kNoSuit, id);
    if (body == "BJ")
        return MakeCard(kRankBigJoker, kNoSuit, id);
    // An empty body comes from "" or from a token such as "#5".
    if (body.empty())
        Fail(token);

    int suit = kSpade;
    for (const auto& s : kSuits) {
        // The size check means a one-character body is always read as a rank, so stripping a suit
        // can never leave an empty rank. "5X" keeps its X, RankFromText("5X") gives -1, and the
        // token throws.
        if (body.size() > 1 && body.back() == s.letter) {
            suit = s.bit;
            body.remove_suffix(1);
            break;
        }
    }
    const int rank = RankFromText(body);
    if (rank < 0)
        Fail(token);
    return MakeCard(rank, suit, id);
}

std::vector<CardCode> CardsFrom(std::string_view text)
{
    std::vector<CardCode> cards;
    std::size_t at = 0;
    while (at < text.size()) {
        if (text[at] == ' ') {
            ++at;
            continue;
        }
        // When there is no space left, find returns npos, and min clamps that to the end. Runs of
        // spaces are skipped above, so "5H  5S" gives two cards.
        const std::size_t end = std::min(text.find(' ', at), text.size());
        cards.push_back(CardFrom(text.substr(at, end - at)));
        at = end;
    }
    return cards;
}

std::vector<CardCode> HandFrom(std::string_view text)
{
    auto cards = CardsFrom(text);
    SortHand(cards);
    return cards;
}

std::string CardText(CardCode code)
{
    // A code that is not a valid card shows its raw fields, so a test failure still shows what was
    // in it.
    if (!IsValidCard(code)) {
        return "<rank " + std::to_string(Rank(code)) + " suit " + std::to_string(SuitBit(code)) + " id "
            + std::to_string(CardId(code)) + ">";
    }
    std::string text = RankText(Rank(code));
    // Jokers print no suit letter.
    if (!IsJoker(code)) {
        for (const auto& s : kSuits) {
            if (s.bit == SuitBit(code))
                text += s.letter;
        }
    }
    // Id 0 is left out, so CardText(CardFrom("5H#0")) is "5H".
    if (CardId(code) != 0)
        text += '#' + std::to_string(CardId(code));
    return text;
}

std::string CardsText(std::span<const CardCode> cards)
{
    std::string text;
    for (const CardCode c : cards) {
        if (!text.empty())
            text += ' ';
        text += CardText(c);
    }
    return text;
}

// Suits and ids are dropped here, so the two decks' copies of a card print the same.
std::string RanksText(std::span<const CardCode> cards)
{
    std::string text;
    for (const CardCode c : cards) {
        if (!text.empty())
            text += ' ';
        text += RankText(Rank(c));
    }
    return text;
}

} // namespace qfpy::rules::testing

namespace qfpy::rules {

void PrintTo(PlayType type, std::ostream* os)
{
    *os << PlayTypeName(type) << " (" << static_cast<int>(type) << ")";
}

void PrintTo(const HintOption& option, std::ostream* os)
{
    *os << PlayTypeName(option.type) << " [" << testing::CardsText(option.Cards()) << "]";
}

} // namespace qfpy::rules
