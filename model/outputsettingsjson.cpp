/*
 * Converts output settings to a JSON object and back. Reading starts from default settings and
 * lets one reader per key overwrite its field, so an absent key keeps the default and an unknown
 * key is ignored. Each reader assigns only after its checks, and the first bad value throws, so
 * the caller gets no half-read settings.
 */
#include "model/outputsettingsjson.h"

#include "model/error.h"

namespace zeltra {

namespace {

// The two function pointers belong to the same enum: `named` looks the text up, `names` lists the
// choices for the message. A sampling of "cubic" throws "... is not one of nearest|bilinear".
template <class E>
void readName(const ProjectJsonValue& j, const char* key,
              std::optional<E> (*named)(std::string_view), std::string (*names)(), E& out) {
    const auto it = j.find(key);
    if (it == j.end()) return;
    // The type is tested before get_ref, which would throw the JSON library's own error on a
    // non-string. Such a value, null included, ends in the Error below.
    const std::optional<E> v =
        it->is_string() ? named(it->template get_ref<const std::string&>()) : std::nullopt;
    if (!v) throw Error(std::string("\"output\" ") + key + " is not one of " + names());
    out = *v;
}

void readInt(const ProjectJsonValue& j, const char* key, int least, int most, int& out) {
    const auto it = j.find(key);
    if (it == j.end()) return;
    if (!it->is_number_integer() && !it->is_number_unsigned())
        throw Error(std::string("\"output\" ") + key + " is not a whole number");
    // An unsigned number above INT64_MAX would turn negative in the conversion. Capped instead, it
    // still exceeds `most` and is refused as out of range.
    const std::int64_t v = it->is_number_unsigned() && it->template get<std::uint64_t>() > INT64_MAX
                               ? INT64_MAX
                               : it->template get<std::int64_t>();
    if (v < least || v > most)
        throw Error(std::string("\"output\" ") + key + " is not between " + std::to_string(least) +
                    " and " + std::to_string(most));
    // Both bounds are ints, so the value fits once it has passed them.
    out = static_cast<int>(v);
}

void readBool(const ProjectJsonValue& j, const char* key, bool& out) {
    const auto it = j.find(key);
    if (it == j.end()) return;
    if (!it->is_boolean()) throw Error(std::string("\"output\" ") + key + " is not true or false");
    out = it->template get<bool>();
}

std::string text(std::string_view name) { return std::string(name); }

void readOptionalEase(const ProjectJsonValue& j, const char* key, std::optional<Ease>& out) {
    // An absent key must return here: readName would leave `e` at Linear, and storing that would
    // replace "follow ease" with a fixed easing.
    if (!j.contains(key)) return;
    Ease e = Ease::Linear;
    readName(j, key, EaseNamed, EaseNames, e);
    out = e;
}

}  // namespace

ProjectJsonValue OutputSettingsJson(const OutputSettings& s) {
    ProjectJsonValue j = {{"edges", text(NameOf(s.edges))},
                          {"sampling", text(NameOf(s.sampling))},
                          {"ease", text(NameOf(s.ease))},
                          {"frameFormat", text(NameOf(s.frameFormat))},
                          {"fps", s.fps},
                          {"withEnds", s.withEnds},
                          {"bounce", s.bounce},
                          {"quality", s.quality},
                          {"dither", text(NameOf(s.dither))}};
    // Only where given, so that a project that has neither is saved as
    // before.
    if (s.shapeEase) j["shapeEase"] = text(NameOf(*s.shapeEase));
    if (s.colourEase) j["colourEase"] = text(NameOf(*s.colourEase));
    // Written only when true; absence reads back as the default, false.
    if (s.matchColours) j["matchColours"] = true;
    return j;
}

OutputSettings OutputSettingsOfJson(const ProjectJsonValue& j) {
    if (!j.is_object()) throw Error("\"output\" is not an object");
    OutputSettings s;
    readName(j, "edges", EdgesNamed, EdgesNames, s.edges);
    readName(j, "sampling", SamplingNamed, SamplingNames, s.sampling);
    readName(j, "ease", EaseNamed, EaseNames, s.ease);
    readName(j, "frameFormat", FrameFormatNamed, FrameFormatNames, s.frameFormat);
    readInt(j, "fps", kMinFps, kMaxFps, s.fps);
    readBool(j, "withEnds", s.withEnds);
    readBool(j, "bounce", s.bounce);
    // The lower bound is 0, not kMinQuality, because 0 stands for the format's default and is what
    // an untouched setting saves.
    readInt(j, "quality", 0, kMaxQuality, s.quality);
    readName(j, "dither", DitherNamed, DitherNames, s.dither);
    readOptionalEase(j, "shapeEase", s.shapeEase);
    readOptionalEase(j, "colourEase", s.colourEase);
    readBool(j, "matchColours", s.matchColours);
    return s;
}

}  // namespace zeltra
