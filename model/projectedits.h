#pragma once
// The edits of a project that the history does, takes back and does again.
// Each holds only what its change needs (the pair functions take the pair's
// position in the list, counted from 0 at the head): a pair's values, the
// values of all pairs for a rotation or flip (whose points lose their
// fractions), or one set of pictures (held once: undo and redo swap it with
// the project's).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "model/history.h"
#include "model/project.h"

namespace zeltra {

// The names shown after "Zpět: " and "Znovu: ".
namespace edit_names {
inline constexpr const char* kAdd = "přidání páru";
inline constexpr const char* kDelete = "smazání páru";
inline constexpr const char* kMove = "posunutí bodu";
inline constexpr const char* kParams = "změna parametrů páru";
inline constexpr const char* kParamsSelected = "změna parametrů vybraných párů";
inline constexpr const char* kDeleteSelected = "smazání vybraných párů";
inline constexpr const char* kNudge = "posunutí šipkami";
inline constexpr const char* kCopyLine = "kopírování čáry do druhého obrázku";
inline constexpr const char* kLoadVectors = "načtení vektorů";
inline constexpr const char* kFacePairs = "přidání párů z obličejů";
inline constexpr const char* kRotateClockwise = "otočení po směru hodinových ručiček";
inline constexpr const char* kRotateCounterClockwise = "otočení proti směru hodinových ručiček";
inline constexpr const char* kFlipHorizontally = "převrácení horizontálně";
inline constexpr const char* kFlipVertically = "převrácení vertikálně";
inline constexpr const char* kWarp = "warping";
inline constexpr const char* kLoadStart = "načtení počátečního obrázku";
inline constexpr const char* kLoadEnd = "načtení koncového obrázku";
inline constexpr const char* kAlignEnd = "zarovnání koncového obrázku podle obličejů";
}  // namespace edit_names

// Everything a pair holds but its link.
struct PairValues {
    vektor start;
    vektor end;
    float A = 0.0f;
    float B = 0.0f;
    float P = 0.0f;
    float LengthP = 0.0f;

    static PairValues Of(const RadaVektoru& pair);
    void ApplyTo(RadaVektoru& pair) const;
};

// The values of every pair, from the head of the list.
std::vector<PairValues> AllPairValues(const RadaVektoru* head);

// Each edit below describes a change still to be done: History::Do runs its
// Redo on the project and keeps it, so a change is done the same way the
// first time and every time it is done again.

// Puts a pair holding `values` at the head of the list.
std::unique_ptr<Edit> PairAddition(const PairValues& values);
// Takes the pair at `index` out of the list (its values are kept for undo).
std::unique_ptr<Edit> PairDeletion(int index);
// Gives the pair at `index` the values `after`.
std::unique_ptr<Edit> PairChange(std::string name, int index, const PairValues& after);
// Puts pairs read from a file (or made otherwise, named `name`) at the head
// of the list, `pairs` from the head.
std::unique_ptr<Edit> PairsLoading(std::vector<PairValues> pairs,
                                   std::string name = edit_names::kLoadVectors);

// Several edits done as one step: done in their order, taken back in the
// reverse order (so each sees the list as it was when it was made).
std::unique_ptr<Edit> EditGroup(std::string name, std::vector<std::unique_ptr<Edit>> edits);

// A rotation or flip of the whole project done by `forward`; `inverse`
// gives the pictures back and the pairs are set from what they were.
using ProjectCommand = void (*)(Project&);
std::unique_ptr<Edit> Transform(std::string name, ProjectCommand forward, ProjectCommand inverse);

// Pictures for a load or a run, and the files they are named after.
struct Pictures {
    std::unique_ptr<MemoryStream> start;
    std::unique_ptr<MemoryStream> end;
    // Their alpha pictures; null: opaque.
    std::unique_ptr<MemoryStream> startAlpha;
    std::unique_ptr<MemoryStream> endAlpha;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::string startFile;
    std::string endFile;
};
// Makes `next.end` (of the project's size) the end picture; its start, width
// and height are not used.
std::unique_ptr<Edit> EndPictureReplacement(std::string name, Pictures next);
// Makes both pictures of `next` (and its size) the project's; undone back to
// a project without pictures, the buffers become null again. Mode is the
// editor's to follow (PairEditor::HistoryStepped).
std::unique_ptr<Edit> PicturesReplacement(std::string name, Pictures next);

}  // namespace zeltra
