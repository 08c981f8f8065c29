#pragma once
// Reading a JSON object whose shape is known, with bounds that hold before
// anything is built. The library's SAX events go through a reader that
// builds only what the caller reads:
// - the root object's members named in `builtMembers`, each by the
//   library's own SAX-to-document reader and each of at most
//   `maxMemberValues` values;
// - the elements of the list member (`listMember`) one at a time, each of
//   at most `maxElementValues` values, handed to the caller and dropped;
//   the list may hold at most `maxEntries` of them;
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

// What the caller is told of the list member: that a list begins (again,
// for a repeated member: the last one counts) and each of its elements with
// its index from 0.
template <class Json>
struct JsonListHandler {
    std::function<void()> begins;
    std::function<void(Json&& element, std::size_t index)> element;
};

template <class Json>
class BoundedJsonReader {
    using DomReader = nlohmann::detail::json_sax_dom_parser<Json>;

public:
    // `doc` becomes the root object with the built members and, for the list
    // member, an empty list; a root that is not an object becomes null.
    BoundedJsonReader(Json& doc, const JsonBounds& bounds, const JsonListHandler<Json>& list)
        : doc_(doc), bounds_(bounds), list_(list) {}

    bool null() {
        return scalar([](DomReader& r) { return r.null(); });
    }
    bool boolean(bool v) {
        return scalar([v](DomReader& r) { return r.boolean(v); });
    }
    bool number_integer(typename Json::number_integer_t v) {
        return scalar([v](DomReader& r) { return r.number_integer(v); });
    }
    bool number_unsigned(typename Json::number_unsigned_t v) {
        return scalar([v](DomReader& r) { return r.number_unsigned(v); });
    }
    bool number_float(typename Json::number_float_t v, const typename Json::string_t& s) {
        return scalar([v, &s](DomReader& r) { return r.number_float(v, s); });
    }
    bool string(typename Json::string_t& v) {
        return scalar([&v](DomReader& r) { return r.string(v); });
    }
    bool binary(typename Json::binary_t& v) {
        return scalar([&v](DomReader& r) { return r.binary(v); });
    }

    bool start_object(std::size_t n) {
        return open(true, [n](DomReader& r) { return r.start_object(n); });
    }
    bool start_array(std::size_t n) {
        return open(false, [n](DomReader& r) { return r.start_array(n); });
    }
    bool end_object() {
        return close([](DomReader& r) { return r.end_object(); });
    }
    bool end_array() {
        return close([](DomReader& r) { return r.end_array(); });
    }
    bool key(typename Json::string_t& k) {
        if (built_) return built_->reader.key(k);
        if (depth_ == 1) rootKey_ = k;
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
    // A value being built, and where it began.
    struct Built {
        Json value;
        DomReader reader{value, true};
        std::size_t depth = 0;  // the reader's depth outside the value
        std::size_t values = 0;
        std::size_t maxValues = 0;
        bool element = false;
        std::size_t index = 0;
    };

    template <class Event>
    bool scalar(Event event) {
        if (!built_) begin();
        if (built_) {
            add();
            event(built_->reader);
            if (depth_ == built_->depth) finish();
        }
        return true;
    }

    template <class Event>
    bool open(bool object, Event event) {
        if (depth_ == 0) {
            rootIsObject_ = object;
            if (object) doc_ = Json::object();
        } else if (!built_ && depth_ == 1 && rootIsObject_ && !object &&
                   rootKey_ == bounds_.listMember) {
            inList_ = true;
            entries_ = 0;
            doc_[rootKey_] = Json::array();
            if (list_.begins) list_.begins();
        } else if (!built_) {
            begin();
        }
        if (++depth_ > bounds_.maxDepth)
            throw Error("lists and objects are nested deeper than " +
                        std::to_string(bounds_.maxDepth) + " levels");
        if (built_) {
            add();
            event(built_->reader);
        }
        return true;
    }

    template <class Event>
    bool close(Event event) {
        --depth_;
        if (built_) {
            event(built_->reader);
            if (depth_ == built_->depth) finish();
        } else if (depth_ == 1 && inList_) {
            inList_ = false;
        }
        return true;
    }

    // A value begins where nothing is being built: a root member's (built
    // when it is named, a list member that is no list included, so that the
    // caller can say so), or an element of the list.
    void begin() {
        if (depth_ == 1 && rootIsObject_) {
            const auto& names = bounds_.builtMembers;
            if (rootKey_ != bounds_.listMember &&
                std::find(names.begin(), names.end(), rootKey_) == names.end())
                return;
            built_ = std::make_unique<Built>();
            built_->maxValues = bounds_.maxMemberValues;
        } else if (depth_ == 2 && inList_) {
            if (++entries_ > bounds_.maxEntries) throw Error(bounds_.tooManyEntries);
            built_ = std::make_unique<Built>();
            built_->maxValues = bounds_.maxElementValues;
            built_->element = true;
            built_->index = entries_ - 1;
        } else {
            return;
        }
        built_->depth = depth_;
    }

    void add() {
        if (++built_->values <= built_->maxValues) return;
        const std::string what = built_->element
                                     ? bounds_.elementName + " " + std::to_string(built_->index + 1)
                                     : "\"" + rootKey_ + "\"";
        throw Error(what + " holds more than " + std::to_string(built_->maxValues) + " values");
    }

    void finish() {
        std::unique_ptr<Built> done = std::move(built_);
        if (done->element) {
            if (list_.element) list_.element(std::move(done->value), done->index);
        } else {
            doc_[rootKey_] = std::move(done->value);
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
    std::unique_ptr<Built> built_;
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
