#pragma once
// Errors of the core: a failed file operation or a refused input. Commands
// let them propagate to their boundary (a window command shows the message in
// the error box, the batch tool prints it and exits), so a failure ends the
// command without leaving anything half done.

#include <stdexcept>
#include <string>

namespace zeltra {

class Error : public std::runtime_error {
public:
    explicit Error(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace zeltra
