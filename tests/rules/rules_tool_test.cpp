/*
 * Tests HandleRequest, which takes one JSON request line whose "op" is classify, beats or hints
 * and returns one JSON answer line, or an object with a single "error" string. Requests and
 * expected answers are both built from card literals through Codes and PlayJson. Whole answer
 * strings are compared, so key order, card order and the exact error wording are all part of what
 * is checked.
 */
#include <gtest/gtest.h>

#include <string>

#include "card_literals.h"
#include "json.h"
#include "request.h"

namespace qfpy::rules_tool {
namespace {

using rules::testing::CardsFrom;

// "[1288,1284]" for "5S 5H": requests are written with card literals.
std::string Codes(const char* cards)
{
    std::string out = "[";
    for (const rules::CardCode c : CardsFrom(cards)) {
        // Only "[" is in the string before the first code, so this puts a comma before every code
        // but the first.
        if (out.size() > 1)
            out += ',';
        out += std::to_string(c);
    }
    return out + "]";
}

// Builds the type-and-cards object that "beats" takes for "sel" and "last" and that "hints"
// answers with. The type is passed as a raw integer and is not checked here.
std::string PlayJson(int type, const char* cards)
{
    return "{\"type\":" + std::to_string(type) + ",\"cards\":" + Codes(cards) + "}";
}

TEST(RulesTool, Classify)
{
    const struct {
        const char* name;
        std::string request;
        std::string answer;
    } cases[] = {
        {"sorts the selection, then answers in key order",
            R"({"op":"classify","hand":[],"cards":)" + Codes("4D 5S 4H 5H 4C") + "}",
            R"({"type":6,"cards":)" + Codes("4H 4C 4D 5S 5H") + "}"},
        {"joker pair refused while the hand keeps the four jokers",
            R"({"op":"classify","hand":)" + Codes("SJ BJ 3D BJ SJ") + R"(,"cards":)" + Codes("BJ BJ") + "}",
            R"({"type":0,"cards":)" + Codes("BJ BJ") + "}"},
        {"joker pair allowed otherwise", R"({"op":"classify","hand":[],"cards":)" + Codes("BJ BJ") + "}",
            R"({"type":2,"cards":)" + Codes("BJ BJ") + "}"},
        {"invalid selection in hand order", R"({"op":"classify","hand":[],"cards":)" + Codes("3D 9S") + "}",
            R"({"type":0,"cards":)" + Codes("9S 3D") + "}"},
        {"empty selection", R"({"op":"classify","hand":[],"cards":[]})", R"({"type":0,"cards":[]})"},
    };
    // Each answer must list the cards in hand order, both for valid plays and for type 0.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(HandleRequest(c.request), c.answer);
    }
}

TEST(RulesTool, Beats)
{
    const struct {
        const char* name;
        std::string request;
        bool beats;
    } cases[] = {
        {"higher pair", R"({"op":"beats","sel":)" + PlayJson(2, "6S 6H") + R"(,"last":)" + PlayJson(2, "5S 5H") + "}",
            true},
        {"equal key", R"({"op":"beats","sel":)" + PlayJson(2, "5D 5C") + R"(,"last":)" + PlayJson(2, "5S 5H") + "}",
            false},
        {"bomb on a pair run",
            R"({"op":"beats","sel":)" + PlayJson(9, "3S 3H 3D 3C") + R"(,"last":)" + PlayJson(4, "6S 6H 5S 5H 4S 4H")
                + "}",
            true},
        {"anything valid leads", R"({"op":"beats","sel":)" + PlayJson(1, "3D") + R"(,"last":{"type":0,"cards":[]}})",
            true},
        {"nothing invalid leads", R"({"op":"beats","sel":)" + PlayJson(0, "3D") + R"(,"last":{"type":0,"cards":[]}})",
            false},
    };
    // The "sel" type is taken as the request states it, and a stated type 0 loses even against an
    // empty "last".
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(HandleRequest(c.request), c.beats ? R"({"beats":true})" : R"({"beats":false})");
    }
}

TEST(RulesTool, Hints)
{
    // Lead: the hand is put into hand order first.
    EXPECT_EQ(HandleRequest(R"({"op":"hints","hand":)" + Codes("3D 9S 9H") + R"(,"last":{"type":0,"cards":[]}})"),
        "{\"hints\":[" + PlayJson(1, "3D") + "," + PlayJson(2, "9S 9H") + "]}");
    // Following a single 8S, the expected list holds the higher single and also the bomb of 7s.
    EXPECT_EQ(HandleRequest(
                  R"({"op":"hints","hand":)" + Codes("3D 9S 9H 7C 7D 7H 7S") + R"(,"last":)" + PlayJson(1, "8S") + "}"),
        "{\"hints\":[" + PlayJson(1, "9S") + "," + PlayJson(9, "7S 7H 7C 7D") + "]}");
    // An empty hand gives an empty hint list, not an error.
    EXPECT_EQ(HandleRequest(R"({"op":"hints","hand":[],"last":)" + PlayJson(1, "8S") + "}"), R"({"hints":[]})");
}

TEST(RulesTool, MalformedLinesGetAnError)
{
    const struct {
        const char* name;
        std::string request;
        std::string error;
    } cases[] = {
        {"not JSON", "classify 5H", "malformed JSON: value expected at byte 0"},
        {"cut off", R"({"op":"classify","hand":[1)", "malformed JSON: ',' or ']' expected at byte 26"},
        {"trailing text", R"({"op":"hints"} x)", "malformed JSON: unexpected text after the value at byte 15"},
        {"fraction", R"({"op":"classify","hand":[],"cards":[1.5]})",
            "malformed JSON: only whole numbers are accepted at byte 37"},
        {"duplicate key", R"({"op":"classify","op":"beats"})", "malformed JSON: duplicate key at byte 21"},
        {"deep nesting", "[[[[[[[[[[1]]]]]]]]]]", "malformed JSON: nested too deep at byte 8"},
        {"not an object", "[1,2]", "a request is a JSON object"},
        {"no op", R"({"hand":[]})", "missing \"op\""},
        {"unknown op", R"({"op":"deal"})", "unknown op \"deal\": classify, beats or hints"},
        {"unknown key", R"({"op":"classify","hand":[],"cards":[],"seat":1})", "unknown key \"seat\" in request"},
        {"missing cards", R"({"op":"classify","hand":[]})", "missing \"cards\""},
        {"negative code", R"({"op":"classify","hand":[],"cards":[-1]})",
            "\"cards\": a card code is a whole number 0..4294967295"},
        {"code past 32 bits", R"({"op":"classify","hand":[],"cards":[4294967296]})",
            "\"cards\": a card code is a whole number 0..4294967295"},
        {"type out of range", R"({"op":"beats","sel":{"type":15,"cards":[]},"last":{"type":0,"cards":[]}})",
            "\"sel\": type must be a whole number 0..14"},
        {"play without type", R"({"op":"hints","hand":[],"last":{"cards":[]}})", "missing \"type\""},
        {"string escapes", R"({"op":"cl\u0061ssify\n"})", "unknown op \"classify\n\": classify, beats or hints"},
    };
    // The error text passes through QuoteJson, so the control character decoded by the
    // string-escapes case is compared in its escaped form.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(HandleRequest(c.request), "{\"error\":" + QuoteJson(c.error) + "}");
    }

    // Adds 34 copies of one code, one more than the 33-card limit named in the error. The limit is
    // counted over codes, whether or not they repeat.
    std::string many = R"({"op":"classify","hand":[],"cards":[)";
    for (int i = 0; i < 34; ++i) {
        if (i > 0)
            many += ',';
        many += std::to_string(rules::MakeCard(5, 8));
    }
    EXPECT_EQ(HandleRequest(many + "]}"), R"({"error":"\"cards\" holds more than 33 cards"})");
    // One byte over kMaxLineBytes, all spaces, gets the length error rather than a JSON error, so
    // the length is checked before any parsing.
    EXPECT_EQ(HandleRequest(std::string(kMaxLineBytes + 1, ' ')), R"({"error":"line longer than 65536 bytes"})");
    // Five thousand brackets stop at byte 8, the same point as the ten-bracket case, so parsing
    // ends once the depth limit is reached instead of reading on.
    EXPECT_EQ(HandleRequest(std::string(5000, '[')), R"({"error":"malformed JSON: nested too deep at byte 8"})");
}

} // namespace
} // namespace qfpy::rules_tool
