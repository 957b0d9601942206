#pragma once

// A chart axis that reads well: its ends and its tick step are 1, 2 or 5 times a power of ten,
// so that every label is a round number.
struct AxisScale {
    double low = 0;
    double high = 1;
    int ticks = 2;
};

// The round scale that covers low..high with at most maxTicks ticks; a step of at least
// leastStep (1 for an axis that counts).
AxisScale RoundScale(double low, double high, int maxTicks = 6, double leastStep = 0);
