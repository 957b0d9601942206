#include "axisscale.h"

#include <algorithm>
#include <cmath>

namespace {

// The round step of at least rough: 1, 2 or 5 times a power of ten.
double roundStep(double rough)
{
    const double magnitude = std::pow(10.0, std::floor(std::log10(rough)));
    for (const double factor : {1.0, 2.0, 5.0}) {
        if (rough <= factor * magnitude * (1 + 1e-9)) {
            return factor * magnitude;
        }
    }
    return 10 * magnitude;
}

} // namespace

AxisScale RoundScale(double low, double high, int maxTicks, double leastStep)
{
    maxTicks = std::max(maxTicks, 2);
    if (!(high > low)) {
        high = low + std::max(leastStep, 1.0);
    }
    double step = std::max(roundStep((high - low) / (maxTicks - 1)), leastStep);
    for (;;) {
        AxisScale scale;
        scale.low = std::floor(low / step) * step;
        scale.high = std::ceil(high / step) * step;
        scale.ticks = int(std::lround((scale.high - scale.low) / step)) + 1;
        // Rounding both ends out may take one tick too many.
        if (scale.ticks <= maxTicks) {
            return scale;
        }
        step = roundStep(step * 1.5);
    }
}
