// Any bytes as a project file: the reader refuses what is not one with an
// Error (never a crash, however deep the nesting or long the lists), and an
// accepted file written again reads back to the same project, bit for bit.

#include <cstring>
#include <string_view>

#include "fuzz/fuzzsupport.h"
#include "model/error.h"
#include "model/projectfile.h"

using namespace zeltra;

namespace {

bool sameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

bool sameVektor(const vektor& a, const vektor& b) {
    return sameBits(a.P.x, b.P.x) && sameBits(a.P.y, b.P.y) && sameBits(a.Q.x, b.Q.x) &&
           sameBits(a.Q.y, b.Q.y);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = "/fuzz/folder/p.zeltra";
    ProjectFileData first;
    try {
        first = ParseProjectJson(std::string_view(reinterpret_cast<const char*>(data), size), path);
    } catch (const Error&) {
        return 0;
    }
    ZELTRA_FUZZ_CHECK(first.pairs.size() <= kMaxProjectPairs);
    ZELTRA_FUZZ_CHECK(!first.startPicture.empty() || first.endPicture.empty());
    ZELTRA_FUZZ_CHECK(first.startPicture.find('\0') == std::string::npos);
    ZELTRA_FUZZ_CHECK(first.endPicture.find('\0') == std::string::npos);

    const ProjectFileData again = ParseProjectJson(ProjectJson(first, path), path);
    ZELTRA_FUZZ_CHECK(again.startPicture == first.startPicture);
    ZELTRA_FUZZ_CHECK(again.endPicture == first.endPicture);
    ZELTRA_FUZZ_CHECK(sameBits(again.newA, first.newA) && sameBits(again.newB, first.newB) &&
                      sameBits(again.newP, first.newP));
    ZELTRA_FUZZ_CHECK(again.pairs.size() == first.pairs.size());
    for (std::size_t i = 0; i < first.pairs.size(); ++i) {
        const PairValues& a = first.pairs[i];
        const PairValues& b = again.pairs[i];
        ZELTRA_FUZZ_CHECK(sameVektor(a.start, b.start) && sameVektor(a.end, b.end));
        ZELTRA_FUZZ_CHECK(sameBits(a.A, b.A) && sameBits(a.B, b.B) && sameBits(a.P, b.P));
    }
    RadaVektoru* head = PairListOf(first.pairs);
    ZELTRA_FUZZ_CHECK(CountPairs(head) == static_cast<int>(first.pairs.size()));
    FreePairList(head);
    return 0;
}
