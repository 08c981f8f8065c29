#pragma once
// The batch tool's command line: long options (--name VALUE, --name=VALUE),
// one-letter aliases (-q, also run together as in -qh), "--" ending the
// options, and positional arguments. Arguments are kept as the bytes given,
// so that file names reach the file system as the user typed them, in
// whatever encoding (or none).
//
// Of our own rather than a toolkit's: the tool then starts without loading a
// whole application framework, which on a short run is a good part of its
// time.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zeltra::cli {

class CommandLine {
public:
    struct Option {
        Option(std::vector<std::string> allNames, std::string text, std::string value = {},
               bool takesList = false)
            : names(std::move(allNames)),
              description(std::move(text)),
              valueName(std::move(value)),
              list(takesList) {}
        // The long name first, then any one-letter aliases.
        std::vector<std::string> names;
        std::string description;
        // Empty for an option without a value.
        std::string valueName;
        // Takes every argument up to the next option as its values
        // (--pictures a.png b.png c.png); one that begins with '-' ends the
        // list unless a digit or a point follows (a negative number).
        bool list = false;
    };

    void Add(Option option);
    void Add(std::initializer_list<Option> options) {
        for (const Option& o : options) Add(o);
    }

    // Takes argv[1] .. argv[argc - 1]; throws UsageError naming what is wrong.
    void Parse(int argc, const char* const argv[]);

    // By any of an option's names.
    bool IsSet(std::string_view name) const;
    // The last value given for the option; empty when it is not set.
    std::string Value(std::string_view name) const;
    // Every value given for the option, in order (a list's values, and
    // those of the option given again).
    std::vector<std::string> Values(std::string_view name) const;
    const std::vector<std::string>& Positional() const { return positional_; }

    // "Usage: …", the description, every option with its value and text, and
    // the positional arguments.
    std::string HelpText(const std::string& program, const std::string& description,
                         const std::vector<std::pair<std::string, std::string>>& arguments) const;

private:
    const Option* find(std::string_view name) const;
    void set(const Option& option, std::string value);

    std::vector<Option> options_;
    // The options given (by their long name) and their values, in order.
    std::vector<std::pair<std::string, std::string>> given_;
    std::vector<std::string> positional_;
};

// A whole number in decimal, with an optional sign and blanks around it;
// false for anything else or a number outside int.
bool ParseWholeNumber(const std::string& text, int& out);

}  // namespace zeltra::cli
