// The monotonic stamps of the clock readings. The real host stamps every reading of the time of
// day as it takes it, so the first and last readings of a run bracket the very interval the
// result measures, on a clock that is neither rounded to hundredths nor set back at midnight.
// For the executable's top; the program never sees them.
#pragma once

struct ClockStamps {
    int readings;  // the clock readings since the last reset
    // Seconds on the monotonic clock at the first and the last of them; 0 without one.
    double first_seconds;
    double last_seconds;
};

// Forgets the readings so far: before each run.
void clock_stamps_reset();
ClockStamps clock_stamps();

// Stamps one reading: the host's clock calls this with every reading it takes.
void clock_stamp_reading();
