/*
 * HandleRequest checks the line's length, parses it with ParseJson, checks that it is an object
 * with a string "op", and passes it to Classify, Beats or Hints. Each handler first refuses
 * unknown keys with OnlyKeys and reads required members through Member. It converts card arrays
 * and plays with CardList and PlayFrom, calls the rules library, and writes the answer text by
 * hand with PlayJson and CardsJson. A bad request throws Failure, which HandleRequest turns into
 * an {"error":...} answer, so one bad line never stops the tool.
 */
#include "request.h"

#include <array>
#include <optional>
#include <span>
#include <vector>

#include "base/error.h"
#include "json.h"
#include "rules/classify.h"
#include "rules/compare.h"
#include "rules/hand.h"
#include "rules/hint.h"

namespace qfpy::rules_tool {

namespace {

using rules::CardCode;
using rules::PlayType;

// This is the upper bound CardList checks codes against, the same as its message's 0..4294967295.
inline constexpr std::int64_t kMaxCardCode = 0xFFFFFFFFLL;

// A request the tool cannot answer; its message goes back as the error answer.
struct Failure : Error {
    using Error::Error;
};

using Cards = std::vector<CardCode>;

// This is a play read from a "sel" or "last" object; a default Play is Invalid with no cards.
struct Play {
    PlayType type = PlayType::Invalid;
    Cards cards;
};

std::string ErrorAnswer(std::string_view message)
{
    return "{\"error\":" + QuoteJson(message) + "}";
}

const JsonValue& Member(const JsonValue& object, std::string_view key)
{
    // Member throws rather than returning null, so handlers can use the result at once.
    const JsonValue* value = object.Find(key);
    if (value == nullptr) {
        throw Failure("missing \"" + std::string(key) + "\"");
    }
    return *value;
}

// Only the listed keys may appear.
void OnlyKeys(const JsonValue& object, std::initializer_list<std::string_view> keys, std::string_view where)
{
    // Each member name is tested against every allowed key, so callers list "op" too, since the
    // whole request object is checked here.
    for (const auto& [name, value] : object.members) {
        bool known = false;
        for (const auto key : keys) {
            known = known || name == key;
        }
        if (!known) {
            throw Failure("unknown key \"" + name + "\" in " + std::string(where));
        }
    }
}

Cards CardList(const JsonValue& value, std::string_view name)
{
    if (value.kind != JsonValue::Kind::Array) {
        throw Failure("\"" + std::string(name) + "\" must be an array of card codes");
    }
    // The length is checked before any element is read, so an oversized list is refused without
    // converting it.
    if (value.items.size() > static_cast<std::size_t>(rules::kMaxHandCards)) {
        throw Failure("\"" + std::string(name) + "\" holds more than 33 cards");
    }
    Cards cards;
    for (const JsonValue& item : value.items) {
        // The parsed value is a 64-bit integer, so both ends are checked; -1 and 4294967296 are
        // both refused.
        if (item.kind != JsonValue::Kind::Integer || item.integer < 0 || item.integer > kMaxCardCode) {
            throw Failure("\"" + std::string(name) + "\": a card code is a whole number 0..4294967295");
        }
        cards.push_back(static_cast<CardCode>(item.integer));
    }
    return cards;
}

Play PlayFrom(const JsonValue& value, std::string_view name)
{
    if (value.kind != JsonValue::Kind::Object) {
        throw Failure("\"" + std::string(name) + "\" must be an object with \"type\" and \"cards\"");
    }
    OnlyKeys(value, {"type", "cards"}, name);
    const JsonValue& type = Member(value, "type");
    if (type.kind != JsonValue::Kind::Integer || !rules::IsPlayTypeCode(static_cast<int>(type.integer))
        || type.integer != static_cast<int>(type.integer)) {
        throw Failure("\"" + std::string(name) + "\": type must be a whole number 0..14");
    }
    return Play{static_cast<PlayType>(type.integer), CardList(Member(value, "cards"), name)};
}

std::string CardsJson(std::span<const CardCode> cards)
{
    std::string out = "[";
    for (std::size_t i = 0; i < cards.size(); ++i) {
        if (i != 0) {
            out += ',';
        }
        // Codes are written as plain decimals; an empty span gives "[]".
        out += std::to_string(cards[i]);
    }
    return out + "]";
}

std::string PlayJson(PlayType type, std::span<const CardCode> cards)
{
    return "{\"type\":" + std::to_string(static_cast<int>(type)) + ",\"cards\":" + CardsJson(cards) + "}";
}

std::string Classify(const JsonValue& request)
{
    OnlyKeys(request, {"op", "hand", "cards"}, "request");
    Cards hand = CardList(Member(request, "hand"), "hand");
    Cards cards = CardList(Member(request, "cards"), "cards");
    rules::SortHand(hand);
    rules::SortHand(cards);
    // An Invalid selection is answered in hand order, as it was given to the classification.
    Cards keyOrder = cards;
    // ClassifyPlay may rearrange keyOrder; whether a joker bomb is held comes from the whole hand,
    // not the selection.
    const PlayType type = rules::ClassifyPlay(keyOrder, rules::HoldsJokerBomb(hand));
    return PlayJson(type, type == PlayType::Invalid ? cards : keyOrder);
}

std::string Beats(const JsonValue& request)
{
    OnlyKeys(request, {"op", "sel", "last"}, "request");
    const Play sel = PlayFrom(Member(request, "sel"), "sel");
    const Play last = PlayFrom(Member(request, "last"), "last");
    rules::LastPlayRecord record;
    // MayPlay judges against a LastPlayRecord, so "last" is first recorded into a fresh one.
    record.Record(last.type, last.cards);
    const bool beats = rules::MayPlay(sel.cards, sel.type, record);
    return std::string("{\"beats\":") + (beats ? "true" : "false") + "}";
}

std::string Hints(const JsonValue& request)
{
    OnlyKeys(request, {"op", "hand", "last"}, "request");
    Cards hand = CardList(Member(request, "hand"), "hand");
    const Play last = PlayFrom(Member(request, "last"), "last");
    rules::SortHand(hand);
    rules::HintList hints;
    // An Invalid "last" means there is nothing to follow, so lead hints come from the hand alone
    // and last's cards are ignored.
    if (last.type == PlayType::Invalid) {
        rules::ComputeLeadHints(hand, hints);
    } else {
        rules::LastPlayRecord record;
        record.Record(last.type, last.cards);
        rules::ComputeFollowHints(hand, record.LastPlayType, record.Cards(), hints);
    }
    std::string out = "{\"hints\":[";
    bool first = true;
    // Proposals are written in HintList order; none gives {"hints":[]}.
    for (const rules::HintOption& option : hints.Options()) {
        if (!first) {
            out += ',';
        }
        out += PlayJson(option.type, option.Cards());
        first = false;
    }
    return out + "]}";
}

} // namespace

std::string LineTooLongAnswer()
{
    return ErrorAnswer("line longer than 65536 bytes");
}

std::string HandleRequest(std::string_view line)
{
    // The length is checked here as well as in main's reader, so other callers are bounded the
    // same way.
    if (line.size() > kMaxLineBytes) {
        return LineTooLongAnswer();
    }
    JsonError error;
    const std::optional<JsonValue> request = ParseJson(line, error);
    if (!request) {
        return ErrorAnswer("malformed JSON: " + error.message);
    }
    try {
        if (request->kind != JsonValue::Kind::Object) {
            throw Failure("a request is a JSON object");
        }
        const JsonValue& op = Member(*request, "op");
        if (op.kind != JsonValue::Kind::String) {
            throw Failure("\"op\" must be a string");
        }
        if (op.text == "classify")
            return Classify(*request);
        if (op.text == "beats")
            return Beats(*request);
        if (op.text == "hints")
            return Hints(*request);
        throw Failure("unknown op \"" + op.text + "\": classify, beats or hints");
    } catch (const Failure& failure) {
        // Every Failure thrown by a handler or its helpers ends here as one error answer.
        return ErrorAnswer(failure.what());
    }
}

} // namespace qfpy::rules_tool
