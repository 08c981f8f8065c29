#include "model/projectfile.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>

#include "model/atomicfile.h"
#include "model/boundedjson.h"
#include "model/error.h"
#include "model/jsonfilenames.h"
#include "model/outputsettingsjson.h"

namespace zeltra {

namespace {

// Floats are read with strtof itself, never through a double, so a number
// comes back as exactly the float that was written. Members keep the order
// in which they are written.
using Json = nlohmann::basic_json<nlohmann::ordered_map, std::vector, std::string, bool,
                                  std::int64_t, std::uint64_t, float>;
namespace fs = std::filesystem;

constexpr int kVersion = 1;

// A project nests four deep (the document, "pairs", a pair, its points);
// the bound leaves room for members added later and keeps the reading far
// from the stack's end.
constexpr std::size_t kMaxNesting = 64;
// The values of one member that is read ("newPairs", "output") and of one
// pair (an object, two lists of four numbers and three numbers): room for
// members added later, and a bound on what a hostile file makes us build.
constexpr std::size_t kMaxMemberValues = 4096;
constexpr std::size_t kMaxPairValues = 64;

// The library writes a non-finite float as null, which would lose the value, so those become
// strings.
Json floatJson(float f) {
    if (std::isfinite(f)) return f;
    if (std::isinf(f)) return f > 0 ? "inf" : "-inf";
    std::uint32_t bits = 0;
    std::memcpy(&bits, &f, sizeof bits);
    char text[16];
    // A NaN with bits 7fc00000 becomes "nan:7fc00000", 12 characters plus the terminator.
    std::snprintf(text, sizeof text, "nan:%08" PRIx32, bits);
    return std::string(text);
}

float jsonFloat(const Json& j, const char* what) {
    if (j.is_number_float()) return j.get<float>();
    if (j.is_number_integer()) return static_cast<float>(j.get<std::int64_t>());
    if (j.is_number_unsigned()) return static_cast<float>(j.get<std::uint64_t>());
    if (j.is_string()) {
        const std::string& s = j.get_ref<const std::string&>();
        if (s == "inf") return INFINITY;
        if (s == "-inf") return -INFINITY;
        std::uint32_t bits = 0;
        char end = 0;
        // The %c catches a leftover character: in "nan:7fc0000g" seven digits are read, then g, so
        // sscanf returns 2 and the text is refused.
        if (s.size() == 12 && s.compare(0, 4, "nan:") == 0 &&
            std::sscanf(s.c_str() + 4, "%8" SCNx32 "%c", &bits, &end) == 1) {
            float f = 0.0f;
            std::memcpy(&f, &bits, sizeof f);
            // Bits of an ordinary number are refused too: "nan:3f800000" would be 1.0.
            if (std::isnan(f)) return f;
        }
    }
    throw Error(std::string(what) + " is not a number");
}

Json pointsJson(const vektor& v) {
    return Json::array({floatJson(v.P.x), floatJson(v.P.y), floatJson(v.Q.x), floatJson(v.Q.y)});
}

vektor jsonVektor(const Json& j, const std::string& what) {
    if (!j.is_array() || j.size() != 4)
        throw Error(what + " is not a list of four numbers (P.x, P.y, Q.x, Q.y)");
    const std::string w = what + " point";
    return vektor({jsonFloat(j[0], w.c_str()), jsonFloat(j[1], w.c_str())},
                  {jsonFloat(j[2], w.c_str()), jsonFloat(j[3], w.c_str())});
}

// find also returns end() on a value that is not an object, so that case gets the same message.
// The result refers into the document and must not outlive it.
const Json& member(const Json& object, const char* key, const std::string& where) {
    const auto it = object.find(key);
    if (it == object.end()) throw Error(where + " has no \"" + key + "\"");
    return *it;
}

PairValues pairValues(const Json& p, const std::string& where) {
    if (!p.is_object()) throw Error(where + " is not an object");
    PairValues v;
    v.start = jsonVektor(member(p, "start", where), where + " start");
    v.end = jsonVektor(member(p, "end", where), where + " end");
    v.A = jsonFloat(member(p, "A", where), (where + " A").c_str());
    v.B = jsonFloat(member(p, "B", where), (where + " B").c_str());
    v.P = jsonFloat(member(p, "P", where), (where + " P").c_str());
    return v;
}

using Event = detail::JsonEvent<Json>;

// A pair as a program writes it, read from its events without building a
// value: an object of "start", "end" (four numbers each), "A", "B" and "P"
// (numbers), each once, in any order. Anything else (an infinity or a NaN
// as a string, a member more or less) is none, and is built and read by
// pairValues, which also gives the reason for a pair that is not one.
std::optional<PairValues> plainPair(const std::vector<Event>& events) {
    using Kind = Event::Kind;
    std::size_t at = 0;
    const auto next = [&]() -> const Event* {
        return at < events.size() ? &events[at++] : nullptr;
    };
    const auto number = [&](float& out) {
        const Event* e = next();
        if (e == nullptr) return false;
        switch (e->kind) {
            case Kind::Float:
                out = e->number;
                return true;
            case Kind::Integer:
                out = static_cast<float>(e->integer);
                return true;
            case Kind::Unsigned:
                out = static_cast<float>(e->whole);
                return true;
            default:
                return false;
        }
    };
    const auto points = [&](vektor& out) {
        const Event* open = next();
        float v[4];
        if (open == nullptr || open->kind != Kind::ArrayStart) return false;
        for (float& f : v)
            if (!number(f)) return false;
        const Event* close = next();
        if (close == nullptr || close->kind != Kind::ArrayEnd) return false;
        out = vektor({v[0], v[1]}, {v[2], v[3]});
        return true;
    };
    const Event* open = next();
    if (open == nullptr || open->kind != Kind::ObjectStart) return std::nullopt;
    PairValues p;
    unsigned seen = 0;
    for (int member = 0; member < 5; ++member) {
        const Event* key = next();
        if (key == nullptr || key->kind != Kind::Key) return std::nullopt;
        const std::string& k = key->text;
        const unsigned bit = k == "start" ? 1u
                             : k == "end" ? 2u
                             : k == "A"   ? 4u
                             : k == "B"   ? 8u
                             : k == "P"   ? 16u
                                          : 0u;
        if (bit == 0 || (seen & bit) != 0) return std::nullopt;
        seen |= bit;
        const bool ok = bit == 1u   ? points(p.start)
                        : bit == 2u ? points(p.end)
                        : bit == 4u ? number(p.A)
                        : bit == 8u ? number(p.B)
                                    : number(p.P);
        if (!ok) return std::nullopt;
    }
    const Event* close = next();
    if (close == nullptr || close->kind != Kind::ObjectEnd || at != events.size())
        return std::nullopt;
    return p;
}

MorphTargets morphTargets(const Json& j) {
    if (!j.is_object()) throw Error("\"morph\" is not an object");
    MorphTargets t;
    for (const auto& [key, value] : j.items()) {
        if (key == "frames") {
            if (!value.is_number_integer() || value.get<std::int64_t>() < 1 ||
                value.get<std::int64_t>() > std::numeric_limits<std::int32_t>::max())
                throw Error("\"morph\" frames is not a frame count (1 to 2147483647): " +
                            value.dump());
            t.frames = static_cast<std::int32_t>(value.get<std::int64_t>());
        } else if (key == "prefix" || key == "video") {
            if (!value.is_string()) throw Error("\"morph\" " + key + " is not a text");
            const std::string& text = value.get_ref<const std::string&>();
            if (text.find('\0') != std::string::npos)
                throw Error("\"morph\" " + key + " holds a NUL character");
            (key == "prefix" ? t.prefix : t.video) = text;
        }
        // Other members are left for versions that know them, as in "output".
    }
    return t;
}

}  // namespace

std::string ProjectJson(const ProjectFileData& data, const std::string& projectPath) {
    const fs::path folder = folderOf(projectPath);
    Json pairs = Json::array();
    for (const PairValues& p : data.pairs)
        pairs.push_back({{"start", pointsJson(p.start)},
                         {"end", pointsJson(p.end)},
                         {"A", floatJson(p.A)},
                         {"B", floatJson(p.B)},
                         {"P", floatJson(p.P)}});
    Json doc = {
        {"zeltra", kVersion},
        {"start", FileNameJson(data.startPicture, folder)},
        {"end", FileNameJson(data.endPicture, folder)},
        {"newPairs",
         {{"A", floatJson(data.newA)}, {"B", floatJson(data.newB)}, {"P", floatJson(data.newP)}}},
        {"pairs", std::move(pairs)}};
    if (data.output) doc["output"] = OutputSettingsJson(*data.output);
    if (!data.morph.Empty()) {
        Json morph = Json::object();
        if (data.morph.frames) morph["frames"] = *data.morph.frames;
        if (data.morph.prefix) morph["prefix"] = *data.morph.prefix;
        if (data.morph.video) morph["video"] = *data.morph.video;
        doc["morph"] = std::move(morph);
    }
    try {
        return doc.dump(2) + "\n";
    } catch (const Json::exception&) {
        throw Error(
            "the name of a picture file is not UTF-8 text, which the project file cannot hold");
    }
}

ProjectFileData ParseProjectJson(std::string_view text, const std::string& projectPath) {
    // JSON holds no NUL byte (a string writes it as \u0000), and the
    // library's reader takes one for the end of the text: whatever followed
    // would be ignored.
    if (const std::size_t nul = text.find('\0'); nul != std::string_view::npos)
        throw Error("not a project file (a NUL byte at byte " + std::to_string(nul + 1) + ")");
    const detail::JsonBounds bounds{kMaxNesting,
                                    {"zeltra", "start", "end", "newPairs", "output", "morph"},
                                    kMaxMemberValues,
                                    "pairs",
                                    "pair",
                                    kMaxProjectPairs,
                                    "the project " + TooManyPairs(),
                                    kMaxPairValues};
    ProjectFileData data;
    // A pair is read as soon as its text has been: the first that is not
    // one is told once the members before "pairs" have been checked.
    std::string badPair;
    const detail::JsonListHandler<Json> pairList{
        [&] {
            data.pairs.clear();
            badPair.clear();
        },
        [&](const std::vector<Event>& events, std::size_t index) {
            if (!badPair.empty()) return;
            if (const std::optional<PairValues> v = plainPair(events)) {
                data.pairs.push_back(*v);
                return;
            }
            try {
                data.pairs.push_back(pairValues(detail::BuildJson<Json>(events),
                                                "pair " + std::to_string(index + 1)));
            } catch (const Error& e) {
                badPair = e.what();
            }
        }};
    Json doc;
    try {
        doc = detail::ParseBoundedJson<Json>(text, bounds, pairList);
    } catch (const Json::exception& e) {
        throw Error(std::string("not a project file (") + e.what() + ")");
    }
    if (!doc.is_object() || !doc.contains("zeltra"))
        throw Error("not a project file (no \"zeltra\" version)");
    const Json& version = doc["zeltra"];
    if (!version.is_number_integer() && !version.is_number_unsigned())
        throw Error("not a project file (the \"zeltra\" version is not a number)");
    if (version.get<std::int64_t>() != kVersion)
        throw Error("a project file of version " + version.dump() +
                    ", this program reads version " + std::to_string(kVersion));
    const fs::path folder = folderOf(projectPath);
    data.startPicture = JsonFileName(member(doc, "start", "the project"), folder, "\"start\"");
    data.endPicture = JsonFileName(member(doc, "end", "the project"), folder, "\"end\"");
    // An end picture is the start picture's partner (same size, warped
    // from it); alone it would give a window with neither.
    if (data.startPicture.empty() && !data.endPicture.empty())
        throw Error(
            "\"end\" names a picture but \"start\" is null (an end picture needs a start picture)");
    const Json& np = member(doc, "newPairs", "the project");
    data.newA = jsonFloat(member(np, "A", "\"newPairs\""), "\"newPairs\" A");
    data.newB = jsonFloat(member(np, "B", "\"newPairs\""), "\"newPairs\" B");
    data.newP = jsonFloat(member(np, "P", "\"newPairs\""), "\"newPairs\" P");
    const Json& pairs = member(doc, "pairs", "the project");
    if (!pairs.is_array()) throw Error("\"pairs\" is not a list");
    if (!badPair.empty()) throw Error(badPair);
    if (const auto output = doc.find("output"); output != doc.end())
        data.output = OutputSettingsOfJson(*output);
    if (const auto morph = doc.find("morph"); morph != doc.end()) data.morph = morphTargets(*morph);
    return data;
}

void SaveProjectFile(const std::string& path, const ProjectFileData& data) {
    std::string text;
    try {
        text = ProjectJson(data, path);
    } catch (const Error& e) {
        throw Error("Cannot save project " + path + ": " + e.what());
    }
    // Reached only with the complete text, so a name that cannot be encoded leaves the old file
    // untouched. Errors of the write itself pass through unwrapped.
    WriteFileAtomically(path,
                        std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

ProjectFileData LoadProjectFile(const std::string& path) {
    std::vector<std::uint8_t> bytes;
    try {
        bytes = ReadWholeFile(path, kMaxProjectFileBytes);
    } catch (const FileTooLarge&) {
        throw Error("Cannot open project " + path + ": the file is larger than a project can be");
    } catch (const std::bad_alloc&) {
        throw Error("Cannot open project " + path + ": out of memory");
    }
    try {
        return ParseProjectJson(
            std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), path);
    } catch (const Error& e) {
        throw Error("Cannot open project " + path + ": " + e.what());
    } catch (const std::bad_alloc&) {
        throw Error("Cannot open project " + path + ": out of memory");
    }
}

RadaVektoru* PairListOf(const std::vector<PairValues>& pairs) {
    RadaVektoru* head = nullptr;
    try {
        // Goes backwards because PushPair adds in front: a, b, c are pushed as c, b, a, and a ends
        // as the head.
        for (auto it = pairs.rbegin(); it != pairs.rend(); ++it) {
            RadaVektoru* r = PushPair(head, it->start, it->end);
            r->ParamA = it->A;
            r->ParamB = it->B;
            r->ParamP = it->P;
        }
    } catch (...) {
        // The list has no other owner yet, so a failed allocation would leak the pairs pushed so
        // far.
        FreePairList(head);
        throw;
    }
    return head;
}

}  // namespace zeltra
