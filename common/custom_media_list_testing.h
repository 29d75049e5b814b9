// Test hooks of the custom media list; no tool includes this header.
#pragma once

// From now on the list's allocations succeed nSucceeding more times, then every one fails, as when
// memory runs out; a negative count turns the failures off again.
void FailCustomMediaAllocationsAfter(int nSucceeding);
