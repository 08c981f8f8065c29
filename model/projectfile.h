#pragma once
// The project file (".zeltra"): a whole project in one JSON text, the
// pictures by the files they were loaded from, the pairs with their exact
// values and the parameters given to new pairs. doc/project-file.md describes
// the format.
//
// Every float travels bit for bit: a finite value is written as the shortest
// number that reads back to the same float (-0.0 as "-0.0"); an infinity as
// the string "inf" or "-inf", a NaN as "nan:" and the 8 hexadecimal digits of
// its bits, so that its sign and payload are kept.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/morphtargets.h"
#include "model/outputsettings.h"
#include "model/projectedits.h"
#include "model/vectorfile.h"

namespace zeltra {

struct ProjectFileData {
    // The pictures' files; empty: none. Absolute in a loaded file (resolved
    // from the project file's folder); written relative to that folder.
    std::string startPicture;
    std::string endPicture;
    // A, B and P for pairs drawn from now on.
    float newA = kNewPairA;
    float newB = kNewPairB;
    float newP = kNewPairP;
    // From the head of the list; LengthP is not stored (a loader recomputes it).
    std::vector<PairValues> pairs;
    // How the project renders and writes its results; absent in files
    // written before projects kept them (and then left out when writing).
    std::optional<OutputSettings> output;
    // The last morph's prefix, video and frame count (the member "morph",
    // left out when none is set).
    MorphTargets morph;
};

inline constexpr std::uint64_t kMaxProjectFileBytes = std::uint64_t{1} << 30;
// As many pairs as a vector file may hold; a longer "pairs" list is refused
// while it is read, before it costs memory.
inline constexpr std::size_t kMaxProjectPairs = kMaxVectorFileBytes / kVectorRecordSize;

// The JSON text for a project file at `projectPath`. Throws Error when a
// picture's file name is not UTF-8 (JSON cannot hold it).
std::string ProjectJson(const ProjectFileData& data, const std::string& projectPath);

// Reads the text of the project file at `projectPath`. Throws Error("<why>")
// for anything that is not such a file (the caller names the file).
ProjectFileData ParseProjectJson(std::string_view text, const std::string& projectPath);

// Writes atomically (see WriteFileAtomically); the old file stays intact on
// failure. Throws Error naming the file.
void SaveProjectFile(const std::string& path, const ProjectFileData& data);

// Throws Error("Cannot open project <path>: <why>").
ProjectFileData LoadProjectFile(const std::string& path);

// The file's pairs as a list, head first, with their geometry and LengthP.
// The caller frees it.
RadaVektoru* PairListOf(const std::vector<PairValues>& pairs);

}  // namespace zeltra
