#pragma once
// Errors of the core: a failed file operation or a refused input. Commands
// let them propagate to their boundary (a window command shows the message in
// the error box, the batch tool prints it and exits), so a failure ends the
// command without leaving anything half done.

#include <cctype>
#include <cstring>
#include <stdexcept>
#include <string>

namespace zeltra {

class Error : public std::runtime_error {
public:
    explicit Error(const std::string& message) : std::runtime_error(message) {}
};

// "Cannot load picture <path>: <why>": how every reader of pictures, in the
// program and in the batch tool, refuses one.
inline Error PictureError(const std::string& path, const std::string& why) {
    return Error("Cannot load picture " + path + ": " + why);
}

// The system's text for an errno value as the reason after a colon:
// "no such file or directory", "permission denied".
inline std::string ErrnoText(int err) {
    std::string text = std::strerror(err);
    if (!text.empty())
        text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
    return text;
}

}  // namespace zeltra
