// Registering a custom label format with a CUPS queue, or removing it: the queue's PPD fetched,
// changed, checked with libcups, sent back and fetched again, under the queue's lock.
#pragma once

#include <cstdint>
#include <string>

#include "exit_status.h"

struct MediaRequest {
  bool bAdd = false;
  std::string printer;     // the CUPS queue
  std::string name;        // the label name
  int64_t lWidth = 0;      // millimetres (adding only)
  int64_t lHeight = 0;     // millimetres (adding only)
  std::string identifier;  // the custom label identifier (adding only)
};

struct MediaReport {
  bool bChanged = false;  // a new PPD was sent
  size_t nRemoved = 0;    // removing: the number of sizes taken out
};

// Carries the request out. kExitDone with *pReport filled, or the class of the refusal with a
// one-line reason in *pReason (the queue's PPD then is as it was, unless the failure came after
// the scheduler took the new one: kExitNotRegistered says so in the reason).
ExitStatus CarryOut(const MediaRequest& request, MediaReport* pReport, std::string* pReason);
