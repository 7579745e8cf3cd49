/*
 * Each pass draws one random bit per cell, with x in the outer loop and y in the inner, though
 * cells are stored row by row. Paint maps each bit to one of two pixel values.
 */
#include "scenes/noise.h"

namespace scenes {

void NoiseGrid::Pass(platform::Random& random)
{
    for (int32_t x = 0; x < side_; ++x)
        for (int32_t y = 0; y < side_; ++y)
            cells_[static_cast<std::size_t>(y) * static_cast<std::size_t>(side_) + static_cast<std::size_t>(x)] =
                static_cast<uint8_t>(random.next(2));
}

void NoiseGrid::Paint(uint32_t* pixels, uint32_t zero, uint32_t one) const
{
    for (std::size_t i = 0; i < cells_.size(); ++i)
        pixels[i] = cells_[i] ? one : zero;
}

} // namespace scenes
