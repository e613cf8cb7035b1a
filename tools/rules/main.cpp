// qfpy-rules: the card rules as a JSON-lines filter, for server and computer-player authors and
// for checking the rules from outside. One request per line on standard input, one answer per
// line on standard output, flushed at once so it can be driven interactively.
#include <cstdio>
#include <iostream>
#include <string>

#include "request.h"

namespace {

constexpr const char* kUsage
    = "Usage: qfpy-rules < REQUESTS\n\n"
      "The card rules as a JSON-lines filter: one request per line on standard input, one JSON\n"
      "answer per line on standard output, flushed at once.\n\n"
      "  {\"op\":\"classify\",\"hand\":[...],\"cards\":[...]}   the play type and the cards in key order\n"
      "  {\"op\":\"beats\",\"sel\":{...},\"last\":{...}}       whether a play may go on the last one\n"
      "  {\"op\":\"hints\",\"hand\":[...],\"last\":{...}}      the hint's proposals\n\n"
      "Cards are the 32-bit card codes the server sends. A malformed line is answered with\n"
      "{\"error\":\"...\"} and the tool carries on.\n\n"
      "  -h, --help   this text\n";

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1) {
        const std::string arg = argv[1];
        const bool help = argc == 2 && (arg == "--help" || arg == "-h");
        std::fputs(kUsage, help ? stdout : stderr);
        return help ? 0 : 2;
    }
    using qfpy::rules_tool::kMaxLineBytes;
    std::string line;
    bool tooLong = false;
    bool pending = false;
    const auto answer = [&] {
        std::cout << (tooLong ? qfpy::rules_tool::LineTooLongAnswer() : qfpy::rules_tool::HandleRequest(line)) << '\n'
                  << std::flush;
        line.clear();
        tooLong = false;
        pending = false;
    };
    // Read by hand so that an endless line is dropped as it comes, never held whole.
    char c = 0;
    while (std::cin.get(c)) {
        if (c == '\n') {
            answer();
            continue;
        }
        pending = true;
        if (line.size() < kMaxLineBytes) {
            line += c;
        } else {
            tooLong = true;
        }
    }
    if (pending) {
        answer(); // a last line without its newline
    }
    return 0;
}
