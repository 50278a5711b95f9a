// The scheduling priority of work threads beside the window thread.
#pragma once

// How much less often than the window thread a work thread is given a core
// (the nice value it adds on Linux).
constexpr int kWorkThreadNiceness = 5;

// Makes the calling thread yield to the program's other threads: the
// window thread, woken for its events, gets a core before it even when
// every core has work (a load that reads on all cores). Only for a thread
// that ends with its work: the step cannot be undone without privileges.
// A thread already that far below the window thread stays as it is. False
// where the system refuses (or has no per-thread priority).
bool LowerThisWorkThread();

// The calling thread's nice value (0 where there is none).
int ThisThreadNiceness();
