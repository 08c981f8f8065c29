#pragma once
// A wrong command line: the batch tool prints the message with a pointer to
// --help and exits with status 2.

#include <string>

namespace zeltra::cli {

struct UsageError {
    std::string message;
};

}  // namespace zeltra::cli
