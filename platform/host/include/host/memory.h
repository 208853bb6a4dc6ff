// Control API of the kernel's memory functions, for tests of their callers.
#pragma once

#include <windows.h>

namespace host::memory {

// Lets the next n allocations succeed and makes every one after them fail
// (NULL, ERROR_NOT_ENOUGH_MEMORY) until ResetAllocationFaults; n = 0 fails the
// very next one. Counted are LocalAlloc, GlobalAlloc, HeapAlloc and every
// ReAlloc that grows a block. Booting or shutting a station down resets it.
void FailAllocationsAfter(int n);
void ResetAllocationFaults();

// What GlobalMemoryStatus reports as the physical memory and its free part (bytes); each boot starts
// again from 32 MiB with 20 MiB free.
void SetMemoryStatus(DWORD totalPhys, DWORD availPhys);

// How many Local, Global and process heap blocks exist, and how many moveable
// blocks are locked: a caller that leaks a block or a lock changes them.
int LiveBlocks();
int LockedBlocks();

}  // namespace host::memory
