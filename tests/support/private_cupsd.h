// A print scheduler (cupsd) private to a test: its configuration, state, cache, spool and logs in
// a folder of its own, listening only on a Unix socket there. Tests never reach the machine's own
// scheduler and never open a network port.
#pragma once

#include <sys/types.h>
#include <string>
#include <vector>

#include "process.h"

enum class SchedulerPolicy {
  kOpen,             // every request from every local caller
  kSystemGroupOnly,  // changing printers only for the system group's members (see Start)
};

struct HttpReply {
  int status = 0;     // HTTP status code; 0 when no answer came
  std::string body;   // the content after the header
  std::string error;  // what went wrong when status is 0
};

class PrivateCupsd {
 public:
  // Makes a fresh folder for the scheduler under `parent` (a short path: the socket's path must
  // fit a Unix socket address), open for reading to all, so that a client running as another user
  // reaches the socket. Nothing is started yet.
  explicit PrivateCupsd(const std::string& parent = "/tmp");
  // Stops the scheduler and removes its folder.
  ~PrivateCupsd();
  PrivateCupsd(const PrivateCupsd&) = delete;
  PrivateCupsd& operator=(const PrivateCupsd&) = delete;

  // Writes the configuration for `policy` and starts the scheduler (stopping a running one first);
  // returns when it answers on its socket. Queues made before survive a restart. With
  // kSystemGroupOnly the system group is `systemGroup`. Returns "" or what went wrong, with the
  // end of the scheduler's error log.
  std::string Start(SchedulerPolicy policy = SchedulerPolicy::kOpen,
                    const std::string& systemGroup = "root");
  // Stops the scheduler (a termination signal, then a kill after a few seconds); safe to repeat.
  void Stop();
  bool Running() const { return pid_ > 0; }

  const std::string& Folder() const { return folder_; }
  std::string Socket() const { return folder_ + "/sock"; }
  // The scheduler's own copy of a queue's PPD, in its server root.
  std::string QueuePpdPath(const std::string& queue) const;

  // What a client of this scheduler needs: CUPS_SERVER (the socket), CUPS_SERVERROOT and
  // CUPS_STATEDIR (so that no client reads the machine's own configuration), HOME (per-user
  // options), with PRINTER and LPDEST unset.
  ProcessOptions ClientOptions() const;
  // Runs a CUPS client program (found in /usr/bin or /usr/sbin) against this scheduler.
  ProcessResult RunClient(const std::string& program, const std::vector<std::string>& args) const;

  // Sends a GET request for `path` over the socket and waits at most `timeoutMs` for the answer.
  HttpReply Get(const std::string& path, int timeoutMs = 5000) const;
  // The PPD the scheduler serves for a queue ("" when it serves none).
  std::string ServedPpd(const std::string& queue) const;
  // The last lines of the scheduler's error log, for failure messages.
  std::string ErrorLogTail() const;

 private:
  std::string folder_;
  pid_t pid_ = -1;
};

// Sends a GET request over a Unix socket (HTTP/1.0, so the server closes when done).
HttpReply HttpGetOverUnixSocket(const std::string& socketPath, const std::string& path,
                                int timeoutMs);
// The path of a CUPS client program in /usr/bin or /usr/sbin ("" when neither has it).
std::string CupsProgram(const std::string& name);
