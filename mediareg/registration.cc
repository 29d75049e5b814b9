// The steps of one mediareg run against the scheduler, with the retry when another program
// changes the queue's PPD in the meantime.
#include "registration.h"

#include <cmath>
#include <ctime>

#include "label_geometry.h"
#include "ppd_check.h"
#include "ppd_sizes.h"
#include "queue_lock.h"
#include "scheduler.h"

namespace {

constexpr int kAttempts = 3;  // fetches of a PPD that changes under us before giving up
// Largest absolute difference, in points, at which a figure read from the PPD still counts as the
// expected one.
constexpr double kPointsTolerance = 0.011;

bool Near(double found, double expected) { return std::fabs(found - expected) <= kPointsTolerance; }

// Whether libcups finds the label's size in the PPD, with the figures the label asks for.
bool HasLabelSize(const std::string& ppd, const MediaRequest& request, std::string* pDetail) {
  PageSizeFigures found;
  // Passing the label's identifier makes CheckPageSize look that size up and fill in its figures;
  // on kUnreadable it has already written *pDetail, so this function returns without touching it.
  switch (CheckPageSize(ppd, request.identifier, &found, pDetail)) {
    case PpdCheckResult::kUnreadable:
      return false;
    case PpdCheckResult::kAbsent:
      *pDetail = "no size " + request.identifier;
      return false;
    case PpdCheckResult::kFound:
      break;
  }
  // All six figures must match: width and length against the label's millimetres converted to
  // points, and the four margins against the imaging area computed for that label size.
  const LabelImagingArea area = ImagingAreaOf(request.lWidth, request.lHeight);
  if (Near(found.width, MillimetresToPoints(request.lWidth)) &&
      Near(found.length, MillimetresToPoints(request.lHeight)) && Near(found.left, area.left) &&
      Near(found.bottom, area.lower) && Near(found.right, area.right) &&
      Near(found.top, area.upper))
    return true;
  *pDetail = "size " + request.identifier + " has other dimensions";
  return false;
}

// Whether libcups reads the PPD and no custom label size of the name is left in it.
bool LacksLabelSize(const std::string& ppd, const MediaRequest& request, std::string* pDetail) {
  PageSizeFigures unused;
  // An empty identifier only tests whether libcups can read the PPD at all; kFound and kAbsent
  // both pass.
  if (CheckPageSize(ppd, "", &unused, pDetail) == PpdCheckResult::kUnreadable) return false;
  std::string edited;
  size_t left = 0;
  // The removal runs on a copy as a probe: only kChanged means a size of that name is still in the
  // text, and any other result counts as absent.
  if (RemoveLabelPageSizes(ppd, request.name, &edited, &left) == PpdEditResult::kChanged) {
    *pDetail = "a size of that name is still there";
    return false;
  }
  return true;
}

bool MeetsRequest(const std::string& ppd, const MediaRequest& request, std::string* pDetail) {
  // The same check serves twice: on the edited PPD before sending, and on the PPD the scheduler
  // serves afterwards.
  return request.bAdd ? HasLabelSize(ppd, request, pDetail) : LacksLabelSize(ppd, request, pDetail);
}

// The edit of the request on the PPD; the refusals that the PPD or the label cause.
ExitStatus EditPpd(const std::string& ppd, const MediaRequest& request, std::string* pEdited,
                   MediaReport* pReport, std::string* pReason) {
  PpdEditResult result;
  if (request.bAdd) {
    const LabelPageSize size{request.identifier, request.name, request.lWidth, request.lHeight};
    result = AddLabelPageSize(ppd, size, pEdited);
  } else {
    result = RemoveLabelPageSizes(ppd, request.name, pEdited, &pReport->nRemoved);
  }
  switch (result) {
    // Only kChanged sets bChanged; CarryOut sends a PPD only when bChanged is set.
    case PpdEditResult::kChanged:
      pReport->bChanged = true;
      return kExitDone;
    case PpdEditResult::kUnchanged:
      // Nothing to change: done, with bChanged left false, so the caller sends nothing.
      return kExitDone;
    case PpdEditResult::kNoPageSizeBlock:
      *pReason = "the queue's PPD has no PageSize block";
      return kExitPpdUnusable;
    case PpdEditResult::kLastSize:
      *pReason = "the queue's PPD would be left without any page size";
      return kExitPpdUnusable;
    case PpdEditResult::kNameTooLong:
      *pReason = "the name does not fit the 80 bytes of a PPD translation string";
      return kExitLabelUnfit;
    // The only case that leaves the switch; its reason is built below, with the label's size and
    // the height limit.
    case PpdEditResult::kSizeNotPrintable:
      break;
  }
  *pReason = "a label of " + std::to_string(request.lWidth) + " x " +
             std::to_string(request.lHeight) +
             " mm has no printable area a page size can describe (at least 4 x 6 mm, at most " +
             std::to_string(kMaxPageSizeHeight) + " mm high)";
  return kExitLabelUnfit;
}

}  // namespace

ExitStatus CarryOut(const MediaRequest& request, MediaReport* pReport, std::string* pReason) {
  *pReport = {};
  if (request.bAdd && !IsPrintableLabelSize(request.lWidth, request.lHeight)) {
    std::string unused;
    // An unprintable label is refused before connecting or locking, and EditPpd supplies the
    // reason and the status for that refusal.
    return EditPpd("", request, &unused, pReport, pReason);
  }
  // Checked before connecting and before the queue name goes into the lock file's name or any
  // request.
  if (!IsQueueName(request.printer)) {
    *pReason = "not a valid queue name";
    return kExitUnknownQueue;
  }
  Scheduler scheduler;
  ExitStatus status = scheduler.Connect(pReason);
  if (status != kExitDone) return status;
  QueueLock lock;
  // The lock is keyed on the configured server as well as the queue, and it is held until CarryOut
  // returns, through every attempt.
  if (!lock.Lock(cupsServer(), request.printer, pReason)) return kExitLocalFailure;

  // Each attempt rereads the state and the PPD; only the changed-PPD case below starts another
  // attempt.
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    bool printing = false;
    // The busy state is only reported after the edit is known to be needed and valid, so a request
    // that changes nothing succeeds even while the queue prints.
    status = scheduler.QueueState(request.printer, &printing, pReason);
    if (status != kExitDone) return status;
    std::string ppd;
    time_t modified = 0;
    status = scheduler.FetchPpd(request.printer, &ppd, &modified, pReason);
    if (status != kExitDone) return status;

    std::string edited;
    *pReport = {};
    status = EditPpd(ppd, request, &edited, pReport, pReason);
    if (status != kExitDone || !pReport->bChanged) return status;
    std::string detail;
    if (!MeetsRequest(edited, request, &detail)) {
      PageSizeFigures unused;
      std::string original;
      // Tells a PPD that libcups could not read to begin with (kExitPpdUnusable) from an edit that
      // does not read back as asked.
      if (CheckPageSize(ppd, "", &unused, &original) == PpdCheckResult::kUnreadable) {
        *pReason = "libcups cannot read the queue's PPD: " + original;
        return kExitPpdUnusable;
      }
      *pReason = "the changed PPD does not read back as asked: " + detail;
      return kExitNotRegistered;
    }
    if (printing) {
      *pReason = "the queue is printing a job; a new PPD would restart it";
      return kExitBusy;
    }

    // Another program may have changed the PPD since it was fetched: fetch it again right before
    // sending, and start over from that one when it differs.
    std::string again;
    time_t modifiedAgain = 0;
    status = scheduler.FetchPpd(request.printer, &again, &modifiedAgain, pReason);
    if (status != kExitDone) return status;
    // Both the text and the time are compared. A scheduler that gives no time yields 0 on both
    // fetches, so only the text decides.
    if (again != ppd || modifiedAgain != modified) continue;

    status = scheduler.SendPpd(request.printer, edited, pReason);
    if (status != kExitDone) return status;

    std::string served;
    // This overwrites modified, which is not read again; a failure here is reported as
    // kExitNotRegistered, since the scheduler may already hold the new PPD.
    status = scheduler.FetchPpd(request.printer, &served, &modified, pReason);
    if (status != kExitDone) {
      *pReason = "the PPD was sent, but could not be fetched back: " + *pReason;
      return kExitNotRegistered;
    }
    if (!MeetsRequest(served, request, &detail)) {
      *pReason = "the PPD was sent, but the scheduler serves another one: " + detail;
      return kExitNotRegistered;
    }
    return kExitDone;
  }
  *pReason = "the queue's PPD kept changing while it was being edited";
  // Reached only after all three attempts found the PPD changed between the first fetch and the
  // one just before sending.
  return kExitNotRegistered;
}
