#pragma once
// Reading a JSON text whose shape is known to be shallow, with bounds that
// hold before anything is built: the document is made by the library's own
// SAX-to-document reader, fed through a wrapper that refuses nesting deeper
// than `maxDepth` and a root member list longer than `maxEntries`. Without
// the depth bound a text of a few hundred kilobytes of brackets exhausts the
// stack (the library copies nested values recursively), and without the
// count a huge list costs gigabytes before it could be refused.
//
// For the model's own files only: the header includes the JSON library,
// which is private to this layer.

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "model/error.h"

namespace zeltra::detail {

struct JsonBounds {
    std::size_t maxDepth = 0;
    // The root object's member whose list is counted, and the reason given
    // when it holds more than maxEntries values.
    std::string countedMember;
    std::size_t maxEntries = 0;
    std::string tooManyEntries;
};

template <class Json>
class BoundedJsonReader : public nlohmann::detail::json_sax_dom_parser<Json> {
    using Base = nlohmann::detail::json_sax_dom_parser<Json>;

public:
    BoundedJsonReader(Json& doc, const JsonBounds& bounds) : Base(doc, true), bounds_(bounds) {}

    bool null() { return value() && Base::null(); }
    bool boolean(bool v) { return value() && Base::boolean(v); }
    bool number_integer(typename Json::number_integer_t v) {
        return value() && Base::number_integer(v);
    }
    bool number_unsigned(typename Json::number_unsigned_t v) {
        return value() && Base::number_unsigned(v);
    }
    bool number_float(typename Json::number_float_t v, const typename Json::string_t& s) {
        return value() && Base::number_float(v, s);
    }
    bool string(typename Json::string_t& v) { return value() && Base::string(v); }
    bool binary(typename Json::binary_t& v) { return value() && Base::binary(v); }

    bool start_object(std::size_t n) { return open() && Base::start_object(n); }
    bool start_array(std::size_t n) { return open() && Base::start_array(n); }
    bool end_object() {
        close();
        return Base::end_object();
    }
    bool end_array() {
        close();
        return Base::end_array();
    }
    bool key(typename Json::string_t& k) {
        if (depth_ == 1) rootKey_ = k;
        return Base::key(k);
    }

    template <class Exception>
    bool parse_error(std::size_t position, const std::string& token, const Exception& e) {
        // A number the float (or integer) type cannot hold: say so in our
        // own words; everything else keeps the library's precise reason.
        if (e.id == 406) throw Error("the number " + token + " is beyond the range of a float");
        return Base::parse_error(position, token, e);
    }

private:
    // A value is about to be added at the current depth.
    bool value() {
        if (counting_ && depth_ == 2 && ++entries_ > bounds_.maxEntries)
            throw Error(bounds_.tooManyEntries);
        return true;
    }
    bool open() {
        value();
        if (++depth_ > bounds_.maxDepth)
            throw Error("lists and objects are nested deeper than " +
                        std::to_string(bounds_.maxDepth) + " levels");
        if (depth_ == 2) counting_ = rootKey_ == bounds_.countedMember;
        return true;
    }
    void close() {
        if (depth_ == 2) counting_ = false;
        --depth_;
    }

    const JsonBounds& bounds_;
    std::size_t depth_ = 0;
    std::string rootKey_;
    bool counting_ = false;
    std::size_t entries_ = 0;
};

// Throws Error for a text beyond the bounds or a number out of range, and
// the library's parse_error for any other malformed text.
template <class Json>
Json ParseBoundedJson(std::string_view text, const JsonBounds& bounds) {
    Json doc;
    BoundedJsonReader<Json> reader(doc, bounds);
    Json::sax_parse(text.begin(), text.end(), &reader);
    return doc;
}

}  // namespace zeltra::detail
