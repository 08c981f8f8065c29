// Any bytes as a vector file: every complete record becomes a pair (in front,
// so in reverse order) and saving the pairs gives the records back bit for bit.

#include <cstring>
#include <vector>

#include "fuzz/fuzzsupport.h"
#include "model/radavektoru.h"
#include "model/vectorfile.h"

using namespace zeltra;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    RadaVektoru* head = nullptr;
    const int added = AddPairsFromRecords(std::span<const std::uint8_t>(data, size), head);
    const std::size_t n = size / kVectorRecordSize;
    ZELTRA_FUZZ_CHECK(added == static_cast<int>(n));
    ZELTRA_FUZZ_CHECK(CountPairs(head) == added);
    const std::vector<std::uint8_t> out = SerializePairs(head);
    ZELTRA_FUZZ_CHECK(out.size() == n * kVectorRecordSize);
    for (std::size_t i = 0; i < n; ++i)
        ZELTRA_FUZZ_CHECK(std::memcmp(out.data() + i * kVectorRecordSize,
                                      data + (n - 1 - i) * kVectorRecordSize,
                                      kVectorRecordSize) == 0);
    FreePairList(head);
    return 0;
}
