#include "model/vectorfile.h"

#include <cstring>

#include "model/atomicfile.h"
#include "model/error.h"

namespace zeltra {

namespace {

// Little-endian by explicit byte order, and the float's 4 bytes copied as
// they are: a conversion could quiet a signalling NaN or touch its payload.
void putFloat(std::vector<std::uint8_t>& out, float f) {
    std::uint32_t u = 0;
    std::memcpy(&u, &f, sizeof u);
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(u >> (8 * i)));
}

float getFloat(const std::uint8_t* p) {
    const std::uint32_t u = std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 |
                            std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
    float f = 0.0f;
    std::memcpy(&f, &u, sizeof f);
    return f;
}

}  // namespace

std::vector<std::uint8_t> SerializePairs(const RadaVektoru* head) {
    std::vector<std::uint8_t> out;
    out.reserve(static_cast<std::size_t>(CountPairs(head)) * kVectorRecordSize);
    for (const RadaVektoru* r = head; r != nullptr; r = r->Next) {
        for (const vektor* v : {&r->StartVec, &r->EndVec}) {
            putFloat(out, v->P.x);
            putFloat(out, v->P.y);
            putFloat(out, v->Q.x);
            putFloat(out, v->Q.y);
        }
        putFloat(out, r->ParamA);
        putFloat(out, r->ParamB);
        putFloat(out, r->ParamP);
    }
    return out;
}

void SaveVectorFile(const std::string& path, const RadaVektoru* head) {
    WriteFileAtomically(path, SerializePairs(head));
}

int AddPairsFromRecords(std::span<const std::uint8_t> bytes, RadaVektoru*& head) {
    const std::size_t records = bytes.size() / kVectorRecordSize;
    int added = 0;
    for (std::size_t i = 0; i < records; ++i) {
        const std::uint8_t* rec = bytes.data() + i * kVectorRecordSize;
        // The pair is built whole before it enters the list, so a failure
        // (memory) never leaves a half-read pair in it. The constructors run
        // UpdateGeometry on the start vektor, then the end vektor, and set
        // LengthP from the start vektor's integer extents.
        const vektor start({getFloat(rec + 0), getFloat(rec + 4)},
                           {getFloat(rec + 8), getFloat(rec + 12)});
        const vektor end({getFloat(rec + 16), getFloat(rec + 20)},
                         {getFloat(rec + 24), getFloat(rec + 28)});
        RadaVektoru* pair = PushPair(head, start, end);
        pair->ParamA = getFloat(rec + 32);
        pair->ParamB = getFloat(rec + 36);
        pair->ParamP = getFloat(rec + 40);
        ++added;
    }
    return added;
}

std::string TooManyPairs() {
    return "holds more than " + std::to_string(kMaxVectorFileBytes / kVectorRecordSize) +
           " line pairs";
}

int LoadVectorFile(const std::string& path, RadaVektoru*& head) {
    std::vector<std::uint8_t> bytes;
    try {
        bytes = ReadWholeFile(path, kMaxVectorFileBytes);
    } catch (const FileTooLarge&) {
        throw Error("Stream read error: " + path + " " + TooManyPairs());
    }
    const int added = AddPairsFromRecords(bytes, head);
    // An incomplete tail would be a pair without parameters, which the warp
    // cannot use: the complete records stay, the tail is reported.
    if (bytes.size() % kVectorRecordSize != 0) throw Error("Stream read error");
    return added;
}

}  // namespace zeltra
