// Test hooks of the custom media list; no tool includes this header.
#pragma once

// From now on the list's allocations succeed nSucceeding more times, then nFailing fail (every one
// when nFailing is negative, as when memory has run out), then all succeed again. A negative
// nSucceeding turns the failures off.
void FailCustomMediaAllocations(int nSucceeding, int nFailing);
