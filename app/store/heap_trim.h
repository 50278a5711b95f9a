// Handing freed memory back to the system after a large clear (a list of
// thousands of measurements removed): the allocator keeps what was freed
// for later use, so without a trim the program keeps its largest size.
#pragma once

// Starts a trim of the heap (glibc's malloc_trim(0)) on a worker thread of
// its own, off the window thread; a request while one runs is the same trim.
// The thread is joined by WaitHeapTrimmed or at the program's end. Where the
// allocator has no trim, nothing.
void TrimHeapSoon();
// Waits until no trim runs; false when one still runs after waitMs.
bool WaitHeapTrimmed(int waitMs);
// Trims started so far (tests).
int HeapTrimCount();
