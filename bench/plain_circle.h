// The midpoint recurrence of a circle as plainly as it can be written: the one form that the
// tests and the benchmarks hold the display's traces against and count the load's points by.
#pragma once

// Start 1 - r; a decision of 0 takes the step in which y decreases. Calls visit(x, y) for every
// step, the last one where x reaches y, and returns the number of steps.
template <typename Visit>
inline int each_plain_step(int r, Visit&& visit) {
    int x = 0, y = r, d = 1 - r;
    for (;;) {
        visit(x, y);
        if (x >= y) return x + 1;
        if (d >= 0) {
            d += 2 * (x - y) + 5;
            --y;
        } else {
            d += 2 * x + 3;
        }
        ++x;
    }
}
