#pragma once

// The one error type the project throws: every failure that leaves a routine as an exception is
// a qfpy::Error (or derives from it), so one `catch (const std::exception&)` sees them all.

#include <stdexcept>
#include <string>

namespace qfpy {

class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace qfpy
