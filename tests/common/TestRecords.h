#pragma once
// Variable records for tests: a record with every byte marked, a byte-for-byte comparison.
#include "Model.h"

#include <cstring>

namespace testrecords {

// A record filled with a marker byte, so any byte a write touches (or leaves) shows.
inline TVariableRecord markedEntry(unsigned char marker = 0xEE)
{
    TVariableRecord e;
    std::memset(&e, marker, sizeof e);
    return e;
}

inline bool sameBytes(const TVariableRecord &a, const TVariableRecord &b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

} // namespace testrecords
