#pragma once
// The vector file (".vek"): a project's line pairs with their parameters and
// nothing else. No header, no count: a sequence of 44-byte records, one per
// pair, each eleven IEEE single-precision floats in little-endian order:
//
//   start P.x, P.y, Q.x, Q.y | end P.x, P.y, Q.x, Q.y | ParamA, ParamB, ParamP
//
// Floats travel bit for bit (NaN payloads and -0.0 included); nothing is
// validated, so any value a file holds is used as it is. Derived geometry and
// LengthP are not stored; loading recomputes them.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "model/radavektoru.h"

namespace zeltra {

inline constexpr std::size_t kVectorRecordSize = 44;
// No real project comes near this (it is millions of pairs); it keeps a
// foreign file from exhausting memory before anything is added.
inline constexpr std::uint64_t kMaxVectorFileBytes = std::uint64_t{kVectorRecordSize} << 22;

// One record per pair, from the head of the list along Next. An empty list
// gives no bytes.
std::vector<std::uint8_t> SerializePairs(const RadaVektoru* head);

// Writes SerializePairs(head) to path atomically: on failure the old file (if
// any) is left intact and nothing new is left behind. Throws
// Error("Cannot create file <path>") or Error("Stream write error: cannot write file <path>: ...").
// The list is not changed.
void SaveVectorFile(const std::string& path, const RadaVektoru* head);

// Puts each complete record of `bytes`, in order, at the head of the list
// and returns how many; a tail shorter than a record is left for the caller
// to judge.
int AddPairsFromRecords(std::span<const std::uint8_t> bytes, RadaVektoru*& head);

// The reason a file longer than kMaxVectorFileBytes is refused: "holds more
// than 4194304 line pairs".
std::string TooManyPairs();

// Reads the file and puts each record, in file order, at the head of the list,
// so the new pairs stand in reverse file order in front of the old ones (which
// stay). Returns the number of pairs added.
// Throws Error("Cannot open file <path>: <reason>") when the file cannot be
// opened and Error("Stream read error: <path> holds more than 4194304 line
// pairs") for a longer file (nothing added). When the length is not a multiple of 44 the complete
// records are added as usual, the incomplete tail adds no pair, and then
// Error("Stream read error") is thrown; every pair in the list is complete.
int LoadVectorFile(const std::string& path, RadaVektoru*& head);

}  // namespace zeltra
