#pragma once

// Cells born and died between two copies of a universe: a cell is born when
// it is 1 now and was not, and died when it was 1 and is not now (bytes
// above 1 that a loaded file may hold count as not alive).

#include <cstddef>
#include <cstdint>

namespace ca3d {

struct BornDied {
    int64_t Born = 0;
    int64_t Died = 0;
};

// Both arrays hold `count` bytes. Sixteen cells at a time.
BornDied CountBornAndDied(const uint8_t* now, const uint8_t* before, std::size_t count);

} // namespace ca3d
