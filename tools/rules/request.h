#pragma once

#include <string>
#include <string_view>

// The qfpy-rules request protocol: one JSON request per line in, one JSON answer per line out.
//   {"op":"classify","hand":[codes],"cards":[codes]}        -> {"type":T,"cards":[codes]}
//   {"op":"beats","sel":{"type":T,"cards":[..]},"last":{..}} -> {"beats":true|false}
//   {"op":"hints","hand":[codes],"last":{"type":T,"cards":[..]}}
//                                                  -> {"hints":[{"type":T,"cards":[..]},...]}
// A malformed request gets {"error":"..."}.
namespace qfpy::rules_tool {

// Longest request line read; a longer one is answered with an error and skipped.
inline constexpr std::size_t kMaxLineBytes = 64 * 1024;

// Answers one request line (without its newline); the answer has no newline either.
std::string HandleRequest(std::string_view line);

// The answer to a line longer than kMaxLineBytes, which the reader drops as it goes.
std::string LineTooLongAnswer();

} // namespace qfpy::rules_tool
