// The CUPS scheduler as mediareg talks to it: one connection to the server libcups is configured
// for (CUPS_SERVER, client.conf), every wait bounded, no password prompt ever.
#pragma once

#include <cups/cups.h>

#include <ctime>
#include <string>
#include <string_view>

#include "exit_status.h"

// Longest wait for the connection and for each answer, in seconds.
inline constexpr int kSchedulerTimeoutSeconds = 5;

class Scheduler {
 public:
  Scheduler() = default;
  Scheduler(const Scheduler&) = delete;
  Scheduler& operator=(const Scheduler&) = delete;
  ~Scheduler();

  // Each call answers kExitDone or the class of its failure, with the reason in *pReason (one
  // line, lower case, no queue name).

  // Connects within the time limit. Authentication never prompts: a refusal is a refusal.
  ExitStatus Connect(std::string* pReason);

  // Whether the queue exists and is printing a job now (printer-state "processing").
  ExitStatus QueueState(std::string_view queue, bool* pPrinting, std::string* pReason);

  // The queue's PPD as the scheduler serves it, and its modification time (0 when the scheduler
  // gives none).
  ExitStatus FetchPpd(std::string_view queue, std::string* pPpd, time_t* pModified,
                      std::string* pReason);

  // Replaces the queue's PPD with this text (CUPS-Add-Modify-Printer with the file attached).
  ExitStatus SendPpd(std::string_view queue, std::string_view ppd, std::string* pReason);

 private:
  ExitStatus ClassifyIppFailure(std::string* pReason) const;

  http_t* http_ = nullptr;
};

// Whether the text can name a CUPS queue: 1 to 127 bytes, none of them blank, a control byte,
// "/", "\", "?", "'", '"' or "#".
bool IsQueueName(std::string_view queue);
