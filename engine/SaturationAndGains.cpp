/*
 * Picks a block's saturation mode: mixed while the switch ramp moves, otherwise on above zero,
 * else off.
 */
#include "SaturationAndGains.h"

namespace VennacordeTorvex
{

SaturationMode saturationModeOf (const TorvexSmoothedValue& amount) noexcept
{
    if (amount.isSmoothing())
        return SaturationMode::mixed;

    return amount.getCurrentValue() > 0.0f ? SaturationMode::on : SaturationMode::off;
}

} // namespace VennacordeTorvex
