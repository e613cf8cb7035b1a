// qfpy-rules: the card rules as a JSON-lines filter, for server and computer-player authors and
// for checking the rules from outside. One request per line on standard input, one answer per
// line on standard output, flushed at once so it can be driven interactively.
#include <iostream>
#include <string>

#include "request.h"

int main()
{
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
