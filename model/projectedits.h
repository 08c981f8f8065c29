#pragma once
// The edits of a project that the history can take back and do again. Each
// is made right after the change it describes was done to the project (the
// pair functions take the pair's position in the list, counted from 0 at the
// head) and holds only what that change needs: a pair's values, the values
// of all pairs for a rotation or flip (whose points lose their fractions),
// or the picture that was replaced (held once: undo and redo swap it with the
// project's).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "model/history.h"
#include "model/project.h"

namespace zeltra {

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

// A new pair was put at the head of the list.
std::unique_ptr<Edit> PairAdded(const Project& project);
// The pair at `index`, which held `removed`, was taken out of the list.
std::unique_ptr<Edit> PairDeleted(int index, const PairValues& removed);
// The pair at `index` changed from `before` to its present values.
std::unique_ptr<Edit> PairChanged(std::string name, int index, const PairValues& before);
// The `count` pairs now at the head of the list were read from a file.
std::unique_ptr<Edit> PairsLoaded(const Project& project, int count);

// A rotation or flip of the whole project was done by `forward`; `inverse`
// gives the pictures back; `before` are the pairs' values from before it.
using ProjectCommand = void (*)(Project&);
std::unique_ptr<Edit> Transformed(std::string name, ProjectCommand forward, ProjectCommand inverse,
                                  std::vector<PairValues> before);

// The pictures as a load or a run left them, and which of them it replaced.
struct Pictures {
    std::unique_ptr<MemoryStream> start;
    std::unique_ptr<MemoryStream> end;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::string startFile;
    std::string endFile;
};
// The end picture was replaced; `before` holds the one it replaced (its
// start, width and height are not used).
std::unique_ptr<Edit> EndPictureReplaced(std::string name, Pictures before);
// Both pictures (and the size) were replaced; `before` holds them as they
// were, with null buffers for a project that had none. Mode is the editor's
// to follow (PairEditor::HistoryStepped).
std::unique_ptr<Edit> PicturesReplaced(std::string name, Pictures before);

// The names shown after "Zpět: " and "Znovu: ".
namespace edit_names {
inline constexpr const char* kAdd = "přidání páru";
inline constexpr const char* kDelete = "smazání páru";
inline constexpr const char* kMove = "posunutí bodu";
inline constexpr const char* kParams = "změna parametrů páru";
inline constexpr const char* kLoadVectors = "načtení vektorů";
inline constexpr const char* kRotateClockwise = "otočení po směru hodinových ručiček";
inline constexpr const char* kRotateCounterClockwise = "otočení proti směru hodinových ručiček";
inline constexpr const char* kFlipHorizontally = "převrácení horizontálně";
inline constexpr const char* kFlipVertically = "převrácení vertikálně";
inline constexpr const char* kWarp = "warping";
inline constexpr const char* kLoadStart = "načtení počátečního obrázku";
inline constexpr const char* kLoadEnd = "načtení koncového obrázku";
}  // namespace edit_names

}  // namespace zeltra
