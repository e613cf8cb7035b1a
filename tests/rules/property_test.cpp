// Properties over many seeded random deals: what the hint proposes is what the classification
// and the comparison accept, and nothing reads or writes past a bound on any input.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <set>
#include <vector>

#include "card_literals.h"
#include "rules/compare.h"
#include "rules/hand.h"
#include "rules/hint.h"

namespace qfpy::rules {
namespace {

using testing::CardsText;

constexpr int kDeals = 3000;
constexpr int kLastPlaysPerDeal = 12;
constexpr int kSuitsPerDeck = 4;
constexpr int kDecks = 2;

// Two decks, ids 0..107 as the server numbers them.
std::vector<CardCode> Deck()
{
    std::vector<CardCode> deck;
    int id = 0;
    for (int copy = 0; copy < kDecks; ++copy) {
        for (int rank = kLowestRank; rank <= kRankTwo; ++rank) {
            for (int s = 0; s < kSuitsPerDeck; ++s) {
                deck.push_back(MakeCard(rank, 1 << s, id++));
            }
        }
        deck.push_back(MakeCard(kRankSmallJoker, 0, id++));
        deck.push_back(MakeCard(kRankBigJoker, 0, id++));
    }
    return deck;
}

struct Deal {
    std::vector<CardCode> local; // 25 cards, or 33 for a landlord
    std::vector<CardCode> others; // every card the other three hold
};

Deal DealFrom(std::mt19937& rng)
{
    auto deck = Deck();
    std::shuffle(deck.begin(), deck.end(), rng);
    const bool landlord = rng() % 2 == 0;
    const auto localSize = landlord ? kMaxHandCards : kDealtCards;
    Deal deal{{deck.begin(), deck.begin() + localSize}, {deck.begin() + localSize, deck.end()}};
    SortHand(deal.local);
    SortHand(deal.others);
    return deal;
}

// Takes k cards of `rank` from a sorted hand, or returns false.
bool TakeRank(const std::vector<CardCode>& hand, int rank, int k, std::vector<CardCode>& out)
{
    int taken = 0;
    for (const CardCode c : hand) {
        if (Rank(c) == rank && taken < k) {
            out.push_back(c);
            ++taken;
        }
    }
    return taken == k;
}

// A random combination made of cards the others hold, shaped after a random type. Returns its
// cards in hand order, or nothing when those cards cannot make that shape.
std::vector<CardCode> RandomShape(const std::vector<CardCode>& hand, std::mt19937& rng)
{
    const auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    std::vector<CardCode> out;
    bool ok = true;
    const auto run = [&](int length, int per) {
        const int top = pick(kLowestRank + length - 1, kHighestRunRank);
        for (int r = top; r > top - length && ok; --r)
            ok = TakeRank(hand, r, per, out);
    };
    switch (pick(1, 9)) {
    case 1:
        ok = TakeRank(hand, pick(kLowestRank, kHighestRank), 1, out);
        break;
    case 2:
        ok = TakeRank(hand, pick(kLowestRank, kHighestRank), 2, out);
        break;
    case 3:
        ok = TakeRank(hand, pick(kLowestRank, kRankTwo), 3, out);
        break;
    case 4:
        run(pick(3, 6), 2);
        break;
    case 5:
        run(pick(2, 3), 3);
        break;
    case 6:
        ok = TakeRank(hand, pick(kLowestRank, kRankTwo), 3, out)
            && TakeRank(hand, pick(kLowestRank, kHighestRank), 2, out);
        break;
    case 7: {
        const int t = pick(2, 3);
        run(t, 3);
        for (int i = 0; i < t && ok; ++i)
            ok = TakeRank(hand, pick(kLowestRank, kHighestRank), 2, out);
        break;
    }
    case 8: {
        std::vector<int> bombRanks;
        for (int r = kLowestRank; r <= kRankTwo; ++r) {
            if (std::count_if(hand.begin(), hand.end(), [&](CardCode c) { return Rank(c) == r; }) >= 4) {
                bombRanks.push_back(r);
            }
        }
        ok = !bombRanks.empty();
        if (ok) {
            const int r = bombRanks[static_cast<std::size_t>(pick(0, static_cast<int>(bombRanks.size()) - 1))];
            ok = TakeRank(hand, r, pick(4, 8), out);
        }
        break;
    }
    default:
        ok = TakeRank(hand, kRankBigJoker, 2, out) && TakeRank(hand, kRankSmallJoker, 2, out);
        break;
    }
    if (!ok)
        return {};
    SortHand(out);
    return out;
}

bool ContainsJoker(std::span<const CardCode> cards)
{
    return std::any_of(cards.begin(), cards.end(), IsJoker);
}

// Every proposal is made of distinct cards of the hand and, classified as the player would
// raise it, is a play that may be made now. The two known exceptions are let through.
void CheckProposals(const std::vector<CardCode>& hand, const HintList& hints, const LastPlayRecord& last,
    std::array<int, kPlayTypeCount>& labelsSeen)
{
    const bool jokerBomb = HoldsJokerBomb(hand);
    ASSERT_LE(hints.HintCount, kMaxHintOptions);
    for (const HintOption& option : hints.Options()) {
        SCOPED_TRACE(::testing::PrintToString(option));
        ++labelsSeen[static_cast<std::size_t>(option.type)];
        std::vector<CardCode> raised(option.Cards().begin(), option.Cards().end());
        const std::set<CardCode> distinct(raised.begin(), raised.end());
        ASSERT_EQ(distinct.size(), raised.size());
        for (const CardCode c : raised)
            ASSERT_NE(std::find(hand.begin(), hand.end(), c), hand.end());

        // The hint raises hand slots; the submission collects them in hand order.
        SortHand(raised);
        const PlayType type = ClassifyPlay(raised, jokerBomb);
        if (type == PlayType::Invalid && option.type == PlayType::TripleWithPair && jokerBomb
            && ContainsJoker(option.Cards())) {
            continue; // a joker-pair wing while the four jokers are kept
        }
        if (option.type == PlayType::TripleRunWithPairs) {
            // pairs that happen to run make it an 8, which beats the 7 all the same
            EXPECT_TRUE(type == PlayType::TripleRunWithPairs || type == PlayType::TripleRunWithPairRun);
        } else {
            EXPECT_EQ(type, option.type);
        }
        EXPECT_TRUE(MayPlay(raised, type, last)) << "on " << CardsText(last.Cards());
    }
}

TEST(HintProperty, EveryProposalOfRandomDealsMayBePlayed)
{
    std::array<int, kPlayTypeCount> lastTypesSeen{};
    std::array<int, kPlayTypeCount> labelsSeen{};
    for (int seed = 0; seed < kDeals; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 rng(static_cast<std::mt19937::result_type>(seed));
        const Deal deal = DealFrom(rng);

        HintList hints;
        ComputeLeadHints(deal.local, hints);
        ASSERT_LE(hints.HintCount, kMaxLeadHintOptions);
        CheckProposals(deal.local, hints, LastPlayRecord{}, labelsSeen);

        for (int i = 0; i < kLastPlaysPerDeal; ++i) {
            std::vector<CardCode> lastCards = RandomShape(deal.others, rng);
            // Pooled cards: played by someone who did not keep all four jokers.
            const PlayType lastType = ClassifyPlay(lastCards, false);
            if (lastType == PlayType::Invalid)
                continue;
            ++lastTypesSeen[static_cast<std::size_t>(lastType)];
            LastPlayRecord last;
            last.Record(lastType, lastCards);
            hints.Reset();
            ComputeFollowHints(deal.local, last.LastPlayType, last.Cards(), hints);
            SCOPED_TRACE("last " + CardsText(lastCards));
            CheckProposals(deal.local, hints, last, labelsSeen);
            if (::testing::Test::HasFatalFailure())
                return;
        }
    }
    // The deals must have reached every kind of play, or the property says little.
    for (int type = 1; type < kPlayTypeCount; ++type) {
        SCOPED_TRACE(PlayTypeName(static_cast<PlayType>(type)));
        EXPECT_GT(lastTypesSeen[static_cast<std::size_t>(type)], 0);
        EXPECT_GT(labelsSeen[static_cast<std::size_t>(type)], 0);
    }
}

TEST(SortHandProperty, RandomHandsComeOutInHandOrder)
{
    for (int seed = 0; seed < kDeals; ++seed) {
        std::mt19937 rng(static_cast<std::mt19937::result_type>(seed));
        const Deal deal = DealFrom(rng);
        for (std::size_t i = 1; i < deal.local.size(); ++i) {
            const CardCode a = deal.local[i - 1];
            const CardCode b = deal.local[i];
            ASSERT_TRUE(Rank(a) > Rank(b) || (Rank(a) == Rank(b) && SuitBit(a) >= SuitBit(b)))
                << seed << ": " << CardsText(deal.local);
        }
    }
}

// Arbitrary codes and lengths, including junk fields and more than 33 cards: the rules answer,
// and a selection they accept is a reordering of what was given.
TEST(RulesProperty, ArbitraryCodesNeverLeaveTheirBounds)
{
    std::mt19937 rng(20240613);
    const auto anyCode = [&] {
        // Mostly plausible cards so that some combinations form; now and then any 32 bits.
        if (rng() % 8 == 0)
            return static_cast<CardCode>(rng());
        const int rank = std::uniform_int_distribution<int>(1, 19)(rng);
        const int suit = std::uniform_int_distribution<int>(0, 15)(rng) % 5 == 0 ? 1 << (rng() % 4) : rng() % 16;
        return MakeCard(rank, suit, static_cast<int>(rng() % 256));
    };
    for (int round = 0; round < 20000; ++round) {
        const std::size_t n = rng() % 40;
        std::vector<CardCode> cards(n);
        std::generate(cards.begin(), cards.end(), anyCode);
        SortHand(cards);
        const std::vector<CardCode> given = cards;
        const bool jokerBomb = rng() % 2 == 0;
        const PlayType type = ClassifyPlay(cards, jokerBomb);
        ASSERT_TRUE(IsPlayTypeCode(static_cast<int>(type)));
        ASSERT_TRUE(std::is_permutation(cards.begin(), cards.end(), given.begin(), given.end()));
        if (type == PlayType::Invalid) {
            ASSERT_EQ(cards, given);
        }

        std::vector<CardCode> last(rng() % 40);
        std::generate(last.begin(), last.end(), anyCode);
        const auto lastType = static_cast<PlayType>(rng() % 20);
        BeatsLastPlay(cards, type, last, lastType);
        HintList hints;
        hints.HintCount = static_cast<int>(rng() % 40) - 5;
        ComputeFollowHints(cards, lastType, last, hints);
        ASSERT_GE(hints.HintCount, 0);
        ASSERT_LE(hints.HintCount, kMaxHintOptions);
        ComputeLeadHints(cards, hints);
        ASSERT_LE(hints.HintCount, kMaxLeadHintOptions);
    }
}

} // namespace
} // namespace qfpy::rules
