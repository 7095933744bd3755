#pragma once

#include <chrono>

// The heap's free memory after heavy work. The allocator keeps what an operation freed and
// serves the next operation from it; given back to the system at once, that next operation
// would bring every page in again (where each page brought in traps, as on a virtual machine, a
// Boolean of two solids of 200k triangles repeated took half as long again). It is therefore
// given back only once the process has rested for a while after the work, when the user has
// stopped repeating it: a document much smaller than the working set of the operation that made
// it then stops holding that working set.

// Decides when to give it back from what the process does, looked at now and then (the
// application's idle timer): a stretch between two looks in which the process used more than a
// tenth of one processor is busy; the first look at least `rest` after the last busy stretch says
// so, once per run of busy stretches.
class NaHeapRestWatch {
public:
    using Clock = std::chrono::steady_clock;

    // `processorSeconds`: the processor time the whole process has used so far, every thread.
    // Returns true when the memory should go back now.
    bool look(Clock::time_point now, double processorSeconds, Clock::duration rest);
    // Takes the clocks as they stand as the last look without judging the stretch before: the
    // work of giving the memory back is not taken for new work.
    void settle(Clock::time_point now, double processorSeconds);

private:
    bool seen_ = false;         // a look was made before
    bool workPending_ = false;  // busy since the memory last went back
    Clock::time_point lastLook_, lastBusy_;
    double lastProcessor_ = 0;
};

// Looks with the process's own clocks (one watch for the process) and, when the watch says so,
// gives the heap's free memory back. Returns whether it did. For the application's idle timer.
bool naTrimHeapAfterRest(std::chrono::steady_clock::duration rest) noexcept;

// Gives the heap's free memory back to the system now, in every arena of the allocator (glibc's
// malloc_trim; nothing elsewhere).
void naTrimHeap() noexcept;
