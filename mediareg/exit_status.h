// The exit statuses of mediareg, one per class of outcome (documented in mediareg(8)).
#pragma once

enum ExitStatus : int {
  kExitDone = 0,           // registered, removed, or already as asked
  kExitLocalFailure = 1,   // a failure on this machine: the queue lock, memory
  kExitUsage = 2,          // a malformed command line
  kExitUnknownQueue = 3,   // the scheduler has no such queue
  kExitUnreachable = 4,    // no scheduler answered within the time limit
  kExitNotAuthorised = 5,  // the scheduler refused this user
  kExitBusy = 6,           // the queue is printing a job
  kExitPpdUnusable = 7,    // the queue has no PPD, libcups cannot read it, or it has no sizes
  kExitLabelUnfit = 8,     // the label cannot be a page size of this PPD
  kExitNotRegistered = 9,  // the scheduler refused the PPD, or does not serve what was sent
};
