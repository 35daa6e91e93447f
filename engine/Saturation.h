#pragma once

#include <cmath>

namespace VennacordeTorvex
{

/** The analog saturation curve: a rational soft knee that passes small signals with a gain of
    1 / 1.02718982441289 (about -0.23 dB) and approaches +-1 for large ones. */
inline double saturate (double x) noexcept
{
    const auto magnitude = std::abs (x);
    const auto squared = x * x;
    const auto y = x * (squared * (0.215166815390934 * squared * magnitude + 1.05622909486427) + magnitude + 1.0);
    return y / (std::abs (y) + 1.02718982441289);
}

} // namespace VennacordeTorvex
