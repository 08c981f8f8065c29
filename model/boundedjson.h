#pragma once
// Reading a JSON object whose shape is known, with bounds that hold before
// anything is built. The library's SAX events go through a reader that
// builds only what the caller reads:
// - the root object's members named in `builtMembers`, each by the
//   library's own SAX-to-document reader and each of at most
//   `maxMemberValues` values;
// - the elements of the list member (`listMember`) one at a time, each of
//   at most `maxElementValues` values, handed to the caller as the reader's
//   events (which it may read without building a value) and dropped; the
//   list may hold at most `maxEntries` of them;
// - nothing of any other member: it is read and skipped.
// Nesting deeper than `maxDepth` is refused anywhere. Without the depth
// bound a text of a few hundred kilobytes of brackets exhausts the stack
// (the library copies nested values recursively); without the counts a
// member holding a list of a few hundred million numbers, well inside the
// file's size limit, costs gigabytes, and freeing such a tree may itself
// run out of memory.
//
// For the model's own files only: the header includes the JSON library,
// which is private to this layer.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "model/error.h"

namespace zeltra::detail {

struct JsonBounds {
    std::size_t maxDepth = 0;
    std::vector<std::string> builtMembers;
    std::size_t maxMemberValues = 0;
    // The root object's member whose list is read element by element, what
    // an element is called in a message ("pair 3 ..."), and the reason given
    // when the list holds more than maxEntries elements.
    std::string listMember;
    std::string elementName;
    std::size_t maxEntries = 0;
    std::string tooManyEntries;
    std::size_t maxElementValues = 0;
};

// One event of the library's reader, kept: a list element is handed over as
// its events, which a caller may read without building anything.
template <class Json>
struct JsonEvent {
    enum class Kind : std::uint8_t {
        Null,
        Boolean,
        Integer,
        Unsigned,
        Float,
        String,  // `text`
        Key,     // `text`
        ObjectStart,
        ObjectEnd,
        ArrayStart,
        ArrayEnd,
    };
    Kind kind = Kind::Null;
    bool boolean = false;
    typename Json::number_integer_t integer = 0;
    typename Json::number_unsigned_t whole = 0;
    typename Json::number_float_t number = 0;
    typename Json::string_t text;
};

// Hands the event to the library's SAX-to-document reader.
template <class Json>
void Feed(nlohmann::detail::json_sax_dom_parser<Json>& reader, JsonEvent<Json>& e) {
    using Kind = typename JsonEvent<Json>::Kind;
    switch (e.kind) {
        case Kind::Null:
            reader.null();
            break;
        case Kind::Boolean:
            reader.boolean(e.boolean);
            break;
        case Kind::Integer:
            reader.number_integer(e.integer);
            break;
        case Kind::Unsigned:
            reader.number_unsigned(e.whole);
            break;
        case Kind::Float:
            reader.number_float(e.number, e.text);
            break;
        case Kind::String:
            reader.string(e.text);
            break;
        case Kind::Key:
            reader.key(e.text);
            break;
        case Kind::ObjectStart:
            reader.start_object(static_cast<std::size_t>(-1));
            break;
        case Kind::ObjectEnd:
            reader.end_object();
            break;
        case Kind::ArrayStart:
            reader.start_array(static_cast<std::size_t>(-1));
            break;
        case Kind::ArrayEnd:
            reader.end_array();
            break;
    }
}

// The value the events of one whole value make.
template <class Json>
Json BuildJson(std::vector<JsonEvent<Json>> events) {
    Json value;
    nlohmann::detail::json_sax_dom_parser<Json> reader(value, true);
    for (JsonEvent<Json>& e : events) Feed(reader, e);
    return value;
}

// What the caller is told of the list member: that a list begins (again,
// for a repeated member: the last one counts) and each of its elements, as
// its events, with its index from 0.
template <class Json>
struct JsonListHandler {
    std::function<void()> begins;
    std::function<void(const std::vector<JsonEvent<Json>>& element, std::size_t index)> element;
};

template <class Json>
class BoundedJsonReader {
    using DomReader = nlohmann::detail::json_sax_dom_parser<Json>;
    using Event = JsonEvent<Json>;
    using Kind = typename Event::Kind;

public:
    // `doc` becomes the root object with the built members and, for the list
    // member, an empty list; a root that is not an object becomes null.
    BoundedJsonReader(Json& doc, const JsonBounds& bounds, const JsonListHandler<Json>& list)
        : doc_(doc), bounds_(bounds), list_(list) {}

    bool null() { return scalar(Kind::Null); }
    bool boolean(bool v) {
        event_.boolean = v;
        return scalar(Kind::Boolean);
    }
    bool number_integer(typename Json::number_integer_t v) {
        event_.integer = v;
        return scalar(Kind::Integer);
    }
    bool number_unsigned(typename Json::number_unsigned_t v) {
        event_.whole = v;
        return scalar(Kind::Unsigned);
    }
    bool number_float(typename Json::number_float_t v, const typename Json::string_t&) {
        event_.number = v;
        return scalar(Kind::Float);
    }
    bool string(typename Json::string_t& v) {
        event_.text = v;
        return scalar(Kind::String);
    }
    // Not in a JSON text (only in the library's binary formats).
    bool binary(typename Json::binary_t&) { return scalar(Kind::Null); }

    bool start_object(std::size_t) { return open(true); }
    bool start_array(std::size_t) { return open(false); }
    bool end_object() { return close(Kind::ObjectEnd); }
    bool end_array() { return close(Kind::ArrayEnd); }
    bool key(typename Json::string_t& k) {
        if (building_) {
            event_.text = k;
            pass(Kind::Key);
        } else if (depth_ == 1) {
            rootKey_ = k;
        }
        return true;
    }

    template <class Exception>
    bool parse_error(std::size_t, const std::string& token, const Exception& e) {
        // A number the float (or integer) type cannot hold: say so in our
        // own words; everything else keeps the library's precise reason.
        if (e.id == 406) throw Error("the number " + token + " is beyond the range of a float");
        throw e;
    }

private:
    // The member being built, with the library's reader.
    struct Member {
        Json value;
        DomReader reader{value, true};
    };

    bool scalar(Kind kind) {
        if (!building_) begin();
        if (building_) {
            add();
            pass(kind);
            if (depth_ == start_) finish();
        }
        return true;
    }

    bool open(bool object) {
        if (depth_ == 0) {
            rootIsObject_ = object;
            if (object) doc_ = Json::object();
        } else if (!building_ && depth_ == 1 && rootIsObject_ && !object &&
                   rootKey_ == bounds_.listMember) {
            inList_ = true;
            entries_ = 0;
            doc_[rootKey_] = Json::array();
            if (list_.begins) list_.begins();
        } else if (!building_) {
            begin();
        }
        if (++depth_ > bounds_.maxDepth)
            throw Error("lists and objects are nested deeper than " +
                        std::to_string(bounds_.maxDepth) + " levels");
        if (building_) {
            add();
            pass(object ? Kind::ObjectStart : Kind::ArrayStart);
        }
        return true;
    }

    bool close(Kind kind) {
        --depth_;
        if (building_) {
            pass(kind);
            if (depth_ == start_) finish();
        } else if (depth_ == 1 && inList_) {
            inList_ = false;
        }
        return true;
    }

    // A value begins where nothing is being built: a root member's (built
    // when it is named, a list member that is no list included, so that the
    // caller can say so), or an element of the list (kept as its events).
    void begin() {
        if (depth_ == 1 && rootIsObject_) {
            const auto& names = bounds_.builtMembers;
            if (rootKey_ != bounds_.listMember &&
                std::find(names.begin(), names.end(), rootKey_) == names.end())
                return;
            member_ = std::make_unique<Member>();
            maxValues_ = bounds_.maxMemberValues;
        } else if (depth_ == 2 && inList_) {
            if (++entries_ > bounds_.maxEntries) throw Error(bounds_.tooManyEntries);
            events_.clear();
            maxValues_ = bounds_.maxElementValues;
        } else {
            return;
        }
        building_ = true;
        start_ = depth_;
        values_ = 0;
    }

    void add() {
        if (++values_ <= maxValues_) return;
        const std::string what =
            member_ ? "\"" + rootKey_ + "\"" : bounds_.elementName + " " + std::to_string(entries_);
        throw Error(what + " holds more than " + std::to_string(maxValues_) + " values");
    }

    // The event of the value being built, in event_.
    void pass(Kind kind) {
        event_.kind = kind;
        if (member_)
            Feed(member_->reader, event_);
        else
            events_.push_back(event_);
    }

    void finish() {
        building_ = false;
        if (member_) {
            doc_[rootKey_] = std::move(member_->value);
            member_.reset();
        } else if (list_.element) {
            list_.element(events_, entries_ - 1);
        }
    }

    Json& doc_;
    const JsonBounds& bounds_;
    const JsonListHandler<Json>& list_;
    std::size_t depth_ = 0;
    bool rootIsObject_ = false;
    std::string rootKey_;
    bool inList_ = false;
    std::size_t entries_ = 0;
    // The value being built: a member (member_) or a list element (events_).
    bool building_ = false;
    std::size_t start_ = 0;  // the depth outside it
    std::size_t values_ = 0;
    std::size_t maxValues_ = 0;
    std::unique_ptr<Member> member_;
    std::vector<Event> events_;
    Event event_;
};

// Throws Error for a text beyond the bounds or a number out of range, and
// the library's exception for any other malformed text.
template <class Json>
Json ParseBoundedJson(std::string_view text, const JsonBounds& bounds,
                      const JsonListHandler<Json>& list) {
    Json doc;
    BoundedJsonReader<Json> reader(doc, bounds, list);
    Json::sax_parse(text.begin(), text.end(), &reader);
    return doc;
}

}  // namespace zeltra::detail
