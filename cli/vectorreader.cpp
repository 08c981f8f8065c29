#include "cli/vectorreader.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

#include "project/atomicfile.h"
#include "project/error.h"

namespace zeltra::cli {

namespace {

constexpr std::size_t kRecordSize = 44;
// A million pairs is far more than anyone draws; the limit keeps a wrong file
// from being read whole into memory.
constexpr std::uint64_t kMaxFileSize = kRecordSize * 1000000;

float floatAt(const std::uint8_t* p) {
    const std::uint32_t bits = std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 |
                               std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
    return std::bit_cast<float>(bits);
}

}  // namespace

void ReadVectorFile(const std::string& path, RadaVektoru*& head) {
    std::vector<std::uint8_t> bytes;
    try {
        bytes = ReadWholeFile(path, kMaxFileSize);
    } catch (const Error& e) {
        throw Error("Cannot read vector file " + path + ": " + e.what());
    }
    if (bytes.empty()) throw Error("Cannot use vector file " + path + ": it holds no line pairs");
    if (bytes.size() % kRecordSize != 0)
        throw Error("Cannot use vector file " + path + ": its length of " +
                    std::to_string(bytes.size()) + " bytes is not a multiple of 44 (" +
                    std::to_string(bytes.size() % kRecordSize) + " bytes of an incomplete record)");

    // Build on a list of our own so that the project's list is touched only
    // when every record has been read.
    RadaVektoru* list = head;
    for (std::size_t off = 0; off < bytes.size(); off += kRecordSize) {
        const std::uint8_t* r = bytes.data() + off;
        float f[11];
        for (int i = 0; i < 11; ++i) f[i] = floatAt(r + 4 * i);
        RadaVektoru* pair = PushPair(list, vektor(souradnice(f[0], f[1]), souradnice(f[2], f[3])),
                                     vektor(souradnice(f[4], f[5]), souradnice(f[6], f[7])));
        pair->ParamA = f[8];
        pair->ParamB = f[9];
        pair->ParamP = f[10];
        pair->ResetLengthP();
    }
    head = list;
}

}  // namespace zeltra::cli
