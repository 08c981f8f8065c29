/*
 * Loads a vector file into a caller's list of line pairs in two stages: the bytes are read and
 * judged as a whole, and only then does the list change, so a refusal leaves it as it was.
 */
#include "cli/vectorreader.h"

#include <cstdint>
#include <vector>

#include "model/atomicfile.h"
#include "model/error.h"
#include "model/vectorfile.h"

namespace zeltra::cli {

void ReadVectorFile(const std::string& path, RadaVektoru*& head) {
    std::vector<std::uint8_t> bytes;
    try {
        bytes = ReadWholeFile(path, kMaxVectorFileBytes);
    } catch (const FileTooLarge&) {
        throw Error("Cannot use vector file " + path + ": it " + TooManyPairs());
    } catch (const Error& e) {
        throw Error("Cannot read vector file " + path + ": " + e.what());
    }
    if (bytes.empty()) throw Error("Cannot use vector file " + path + ": it holds no line pairs");
    // A length of 90 leaves 2 bytes after two 44-byte records, so even those two are refused.
    if (bytes.size() % kVectorRecordSize != 0)
        throw Error("Cannot use vector file " + path + ": its length of " +
                    std::to_string(bytes.size()) + " bytes is not a multiple of 44 (" +
                    std::to_string(bytes.size() % kVectorRecordSize) +
                    " bytes of an incomplete record)");

    // Whole or not at all: the file's length was checked above.
    AddPairsFromRecords(bytes, head);
}

}  // namespace zeltra::cli
