/*
 * Turns a sequence's list of project files and its frame count into JSON text and back, and moves
 * that text to and from disk. Saving builds the whole text first and then hands it to the atomic
 * writer; loading reads a size-limited file and parses it. Both directions take the sequence
 * file's own path, because its folder is the base for the project names. The parser's errors give
 * only the reason, and the loader puts the path in front.
 */
#include "model/sequencefile.h"

#include <limits>
#include <nlohmann/json.hpp>
#include <span>

#include "model/atomicfile.h"
#include "model/error.h"
#include "model/jsonfilenames.h"

namespace zeltra {

namespace {
constexpr int kVersion = 1;
}  // namespace

std::string SequenceJson(const SequenceFileData& data, const std::string& path) {
    const std::filesystem::path folder = folderOf(path);
    ProjectJsonValue projects = ProjectJsonValue::array();
    for (const std::string& project : data.projects) {
        // The trial dump makes a bad name fail here, where the error can still say which project
        // it is; otherwise the final dump would throw a JSON exception instead of Error.
        const ProjectJsonValue name = FileNameJson(project, folder);
        // JSON holds UTF-8 only.
        try {
            (void)name.dump();
        } catch (const nlohmann::json::exception&) {
            throw Error("The project file name " + project + " is not UTF-8");
        }
        projects.push_back(name);
    }
    ProjectJsonValue j = ProjectJsonValue::object();
    j["zeltraSequence"] = kVersion;
    j["frames"] = data.frames;
    j["projects"] = std::move(projects);
    return j.dump(2) + "\n";
}

SequenceFileData ParseSequenceJson(std::string_view text, const std::string& path) {
    ProjectJsonValue j;
    try {
        j = ProjectJsonValue::parse(text);
    } catch (const nlohmann::json::exception&) {
        throw Error("it is not a sequence file (not JSON text)");
    }
    if (!j.is_object()) throw Error("it is not a sequence file (not a JSON object)");
    const auto version = j.find("zeltraSequence");
    if (version == j.end()) throw Error("it is not a sequence file (no \"zeltraSequence\")");
    // The number must be written as an integer: 1 passes, 1.0 is refused.
    if (!version->is_number_integer() || version->get<std::int64_t>() != kVersion)
        throw Error("its version is not 1");
    SequenceFileData data;
    if (const auto frames = j.find("frames"); frames != j.end()) {
        // Checked in 64 bits before narrowing. An unsigned 18446744073709551615 reads as -1 here
        // and is refused too. Without the member, frames stays 0.
        if (!frames->is_number_integer() || frames->get<std::int64_t>() < 0 ||
            frames->get<std::int64_t>() > std::numeric_limits<std::int32_t>::max())
            throw Error("\"frames\" is not a frame count");
        data.frames = static_cast<std::int32_t>(frames->get<std::int64_t>());
    }
    const auto projects = j.find("projects");
    if (projects == j.end() || !projects->is_array())
        throw Error("\"projects\" is not a list of project files");
    // Exactly 100000 steps pass. An empty list is accepted and gives no steps.
    if (projects->size() > kMaxSequenceSteps)
        throw Error("it has more than " + std::to_string(kMaxSequenceSteps) + " steps");
    const std::filesystem::path folder = folderOf(path);
    for (const ProjectJsonValue& name : *projects) {
        if (name.is_null()) throw Error("\"projects\" holds a null");
        data.projects.push_back(JsonFileName(name, folder, "a member of \"projects\""));
    }
    return data;
}

void SaveSequenceFile(const std::string& path, const SequenceFileData& data) {
    const std::string text = SequenceJson(data, path);
    WriteFileAtomically(path,
                        std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

SequenceFileData LoadSequenceFile(const std::string& path) {
    std::vector<std::uint8_t> bytes;
    try {
        bytes = ReadWholeFile(path, kMaxSequenceFileBytes);
    } catch (const FileTooLarge&) {
        throw Error("Cannot open sequence " + path + ": the file is larger than a sequence can be");
    }
    try {
        // The view borrows bytes, which outlives the parse.
        return ParseSequenceJson(
            std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), path);
    } catch (const Error& e) {
        throw Error("Cannot open sequence " + path + ": " + e.what());
    }
}

}  // namespace zeltra
