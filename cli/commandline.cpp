/*
 * Parses a command line against a table of options and prints help from the same table. Options
 * are registered with Add before Parse, which records each value in given_ under the option's
 * first name, in the order given. IsSet, Value and Values look a name up through find and then
 * search given_, so each alias of an option gives the same answer. Wrong input throws UsageError.
 * ParseWholeNumber stands apart and reads the text of a single value.
 */
#include "cli/commandline.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "cli/usageerror.h"

namespace zeltra::cli {

void CommandLine::Add(Option option) { options_.push_back(std::move(option)); }

// The pointer leads into options_, so it is good only until the next Add.
const CommandLine::Option* CommandLine::find(std::string_view name) const {
    for (const Option& o : options_)
        if (std::find(o.names.begin(), o.names.end(), name) != o.names.end()) return &o;
    return nullptr;
}

void CommandLine::set(const Option& option, std::string value) {
    given_.emplace_back(option.names.front(), std::move(value));
}

void CommandLine::Parse(int argc, const char* const argv[]) {
    // Earlier results are dropped, so Parse can be called again; the registered options stay.
    given_.clear();
    positional_.clear();
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // A lone "-" is too short to be an option and counts as positional, as does everything
        // after "--".
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            positional_.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        if (arg[1] == '-') {
            const std::size_t eq = arg.find('=');
            // For "--fit=cover" the '=' is at 5, so substr(2, 3) gives "fit". Without '=' the
            // count is npos and the rest of the argument is the name.
            const std::string name = arg.substr(2, eq == std::string::npos ? eq : eq - 2);
            const Option* o = find(name);
            // One-letter names are refused after two dashes, so "--q" does not stand for "-q".
            if (o == nullptr || name.size() < 2) throw UsageError{"Unknown option '" + name + "'."};
            if (o->valueName.empty()) {
                // A flag takes no value, and even "--quiet=" with nothing after it is refused.
                if (eq != std::string::npos)
                    throw UsageError{"Unexpected value after '--" + name + "'."};
                set(*o, {});
            } else if (eq != std::string::npos) {
                set(*o, arg.substr(eq + 1));
            } else if (o->list) {
                // Tells where a list ends: at the first argument that looks like an option. A dash
                // followed by a digit or a point is still a value, so "-1" and "-.5" reach the
                // command, which can then refuse them with its own message.
                const auto isValue = [](const std::string& a) {
                    return a.empty() || a[0] != '-' ||
                           (a.size() > 1 &&
                            (std::isdigit(static_cast<unsigned char>(a[1])) != 0 || a[1] == '.'));
                };
                // A list needs at least one value, so a list option that is set has a first
                // element.
                if (i + 1 >= argc || !isValue(argv[i + 1]))
                    throw UsageError{"Missing value after '--" + name + "'."};
                while (i + 1 < argc && isValue(argv[i + 1])) set(*o, argv[++i]);
            } else if (i + 1 < argc) {
                set(*o, argv[++i]);
            } else {
                throw UsageError{"Missing value after '--" + name + "'."};
            }
            continue;
        }
        // One-letter options, possibly run together; one with a value takes
        // the rest of the argument or the next one.
        for (std::size_t k = 1; k < arg.size(); ++k) {
            // With a flag q and an option o that takes a value, "-qofile" sets q, then gives
            // "file" to o; "-qo file" does the same with the next argument.
            const std::string name(1, arg[k]);
            const Option* o = find(name);
            if (o == nullptr) throw UsageError{"Unknown option '" + name + "'."};
            if (o->valueName.empty()) {
                set(*o, {});
                continue;
            }
            if (k + 1 < arg.size())
                set(*o, arg.substr(k + 1));
            else if (i + 1 < argc)
                set(*o, argv[++i]);
            else
                throw UsageError{"Missing value after '-" + name + "'."};
            // The value used up the rest of the argument, so its letters must not be read as
            // options.
            break;
        }
    }
}

bool CommandLine::IsSet(std::string_view name) const {
    const Option* o = find(name);
    if (o == nullptr) return false;
    return std::any_of(given_.begin(), given_.end(),
                       [&](const auto& g) { return g.first == o->names.front(); });
}

std::string CommandLine::Value(std::string_view name) const {
    const Option* o = find(name);
    if (o == nullptr) return {};
    // Searching from the back lets the last one win when an option is repeated. An option not
    // given and one given an empty value both return an empty text; IsSet tells them apart.
    for (auto g = given_.rbegin(); g != given_.rend(); ++g)
        if (g->first == o->names.front()) return g->second;
    return {};
}

std::vector<std::string> CommandLine::Values(std::string_view name) const {
    std::vector<std::string> values;
    const Option* o = find(name);
    if (o == nullptr) return values;
    for (const auto& g : given_)
        if (g.first == o->names.front()) values.push_back(g.second);
    return values;
}

// Lays out usage, description, options and arguments in two columns whose width fits the longest
// left entry of at most kMaxColumn characters.
std::string CommandLine::HelpText(
    const std::string& program, const std::string& description,
    const std::vector<std::pair<std::string, std::string>>& arguments) const {
    std::string usage = "Usage: " + program + " [options]";
    for (const auto& a : arguments) usage += " " + a.first;
    // The option column: "-q, --quiet" or "--start <file>".
    std::vector<std::pair<std::string, std::string>> rows;
    for (const Option& o : options_) {
        std::string shorts, longs;
        for (const std::string& n : o.names) {
            if (n.size() == 1)
                shorts += "-" + n + ", ";
            else
                longs += (longs.empty() ? "--" : ", --") + n;
        }
        std::string left = shorts + longs;
        if (!o.valueName.empty()) left += " <" + o.valueName + ">" + (o.list ? " ..." : "");
        rows.emplace_back(std::move(left), o.description);
    }
    // An option too long for the column stands on a line of its own, its
    // text below it, so that one long option does not squeeze every text.
    constexpr std::size_t kMaxColumn = 32;
    std::size_t width = 0;
    for (const auto& r : rows)
        if (r.first.size() <= kMaxColumn) width = std::max(width, r.first.size());
    for (const auto& a : arguments)
        if (a.first.size() <= kMaxColumn) width = std::max(width, a.first.size());
    // Texts wrap at word breaks to stay within 80 columns, continued under
    // their first line.
    const std::size_t indent = width + 4;
    // A column 20 wide gives an indent of 24, made of two spaces before it and two after, and 55
    // characters of text, 79 in all.
    const std::size_t room = indent < 60 ? 79 - indent : 20;
    auto column = [&](const std::pair<std::string, std::string>& r) {
        // An entry wider than the column gets its own line, and its text starts on the next one at
        // the same indent.
        std::string out = r.first.size() > width
                              ? "  " + r.first + "\n" + std::string(indent, ' ')
                              : "  " + r.first + std::string(width - r.first.size() + 2, ' ');
        std::string_view rest = r.second;
        while (rest.size() > room) {
            // The search starts at room itself, so a word ending exactly at the limit still fits.
            // A word without a break is cut at room, which also makes sure that each turn shortens
            // the rest.
            std::size_t cut = rest.rfind(' ', room);
            if (cut == std::string_view::npos || cut == 0) cut = room;
            out += std::string(rest.substr(0, cut)) + "\n" + std::string(indent, ' ');
            rest = rest.substr(cut);
            while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
        }
        return out + std::string(rest) + "\n";
    };
    std::string text = usage + "\n" + description + "\n\nOptions:\n";
    for (const auto& r : rows) text += column(r);
    if (!arguments.empty()) {
        text += "\nArguments:\n";
        for (const auto& a : arguments) text += column(a);
    }
    return text;
}

// Reads a whole number with blanks around it, as in " +12 ". Returns false and leaves out
// untouched for empty text, trailing characters such as "12a", or a value beyond int.
bool ParseWholeNumber(const std::string& text, int& out) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    std::size_t b = 0, e = text.size();
    while (b < e && blank(text[b])) ++b;
    while (e > b && blank(text[e - 1])) --e;
    // from_chars does not accept a plus sign, so it is skipped here.
    if (b < e && text[b] == '+') ++b;
    if (b == e) return false;
    int value = 0;
    const auto [end, err] = std::from_chars(text.data() + b, text.data() + e, value);
    if (err != std::errc() || end != text.data() + e) return false;
    out = value;
    return true;
}

}  // namespace zeltra::cli
