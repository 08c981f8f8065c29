#pragma once
// The "output" member of a project file: the project's output settings. Used
// by the project file only (the JSON library is the model's own).

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "model/outputsettings.h"

namespace zeltra {

// The project file's JSON value: members in the order written, floats read
// as floats.
using ProjectJsonValue = nlohmann::basic_json<nlohmann::ordered_map, std::vector, std::string, bool,
                                              std::int64_t, std::uint64_t, float>;

ProjectJsonValue OutputSettingsJson(const OutputSettings& s);
// Members left out keep their defaults, so a file written before a setting
// existed still opens. Throws Error("\"output\" ... ") for a member of the
// wrong kind or an unknown name.
OutputSettings OutputSettingsOfJson(const ProjectJsonValue& j);

}  // namespace zeltra
