// The private scheduler of the CUPS tests: configuration, start, readiness, stop.
#include "private_cupsd.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

#include "sandbox.h"

namespace {

using Clock = std::chrono::steady_clock;

// The scheduler's fixed path; Start checks that it is executable before writing any configuration
// or forking.
constexpr char kCupsd[] = "/usr/sbin/cupsd";
constexpr auto kStartLimit = std::chrono::seconds(10);
constexpr auto kStopLimit = std::chrono::seconds(5);

// Builds cupsd.conf so that the scheduler listens only on the socket inside the private folder and
// closes its default policy with a Limit All block for every operation; kSystemGroupOnly inserts a
// Limit block before that one.
std::string ConfigFor(const std::string& folder, SchedulerPolicy policy) {
  std::string config = "Listen " + folder +
                       "/sock\n"
                       "Browsing No\n"
                       "WebInterface No\n"
                       "LogLevel info\n"
                       "MaxLogSize 0\n"
                       // A location block lets the scheduler take the local caller's credentials.
                       "<Location />\n"
                       "Order allow,deny\n"
                       "</Location>\n"
                       "<Policy default>\n"
                       "JobPrivateAccess default\n"
                       "JobPrivateValues default\n"
                       "SubscriptionPrivateAccess default\n"
                       "SubscriptionPrivateValues default\n";
  // Only the printer and class administration operations listed here get the authenticated
  // SystemGroup rule; every other operation falls to the Limit All block written below.
  if (policy == SchedulerPolicy::kSystemGroupOnly) {
    config +=
        "<Limit CUPS-Add-Modify-Printer CUPS-Delete-Printer CUPS-Add-Modify-Class "
        "CUPS-Delete-Class CUPS-Set-Default Pause-Printer Resume-Printer>\n"
        "AuthType Default\n"
        "Require user @SYSTEM\n"
        "Order allow,deny\n"
        "</Limit>\n";
  }
  config +=
      "<Limit All>\n"
      "Order allow,deny\n"
      "</Limit>\n"
      "</Policy>\n";
  return config;
}

// Points every path the scheduler writes (server root, state, cache, spool, temp, logs) into the
// private folder, which the constructor has already laid out. Printcap /dev/null keeps it from
// writing a printcap file, FileDevice Yes allows file: device URIs for test queues, and
// SystemGroup names the group that kSystemGroupOnly requires.
std::string FilesConfigFor(const std::string& folder, const std::string& systemGroup) {
  return "FileDevice Yes\n"
         "Printcap /dev/null\n"
         "ServerRoot " +
         folder + "\nStateDir " + folder + "\nCacheDir " + folder + "/cache\nRequestRoot " +
         folder + "/spool\nTempDir " + folder + "/spool/temp\nErrorLog " + folder +
         "/log/error_log\nAccessLog " + folder + "/log/access_log\nPageLog " + folder +
         "/log/page_log\nSystemGroup " + systemGroup + "\n";
}

// Polls waitpid every 5 ms until the child is reaped or `within` passes; the do-while checks at
// least once even with a zero limit. ECHILD counts as exited because the pid is then no longer a
// child to wait for, for example when it was already reaped.
bool Exited(pid_t pid, std::chrono::milliseconds within) {
  const auto end = Clock::now() + within;
  do {
    int status = 0;
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid || (done < 0 && errno == ECHILD)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  } while (Clock::now() < end);
  return false;
}

// Removes the folders that schedulers of crashed test programs left under `parent`: this user's,
// untouched for ten minutes, whose scheduler (cupsd.pid) is gone. The scheduler itself died with
// its test program.
void RemoveStaleFolders(const std::string& parent) {
  namespace fs = std::filesystem;
  // The error-code overload of directory_iterator yields no entries when the parent cannot be
  // opened, instead of throwing.
  std::error_code ec;
  const auto now = fs::file_time_type::clock::now();
  for (const fs::directory_entry& entry : fs::directory_iterator(parent, ec)) {
    const std::string path = entry.path().string();
    struct stat st {};
    // lstat does not follow links, so a symbolic link named like a scheduler folder fails S_ISDIR
    // and is skipped. The uid check keeps other users' folders out.
    if (entry.path().filename().string().rfind("cv-cupsd.", 0) != 0 ||
        lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid())
      continue;
    // A folder written within the last ten minutes may belong to a test that is starting right
    // now, so it is kept; a failed time read also keeps it.
    if (now - fs::last_write_time(entry.path(), ec) < std::chrono::minutes(10) || ec) continue;
    const std::string pidFile = path + "/cupsd.pid";
    // A folder without cupsd.pid is removed outright. Otherwise kill with signal 0 only probes
    // whether the process exists, and a live one keeps its folder.
    if (FileExists(pidFile)) {
      const long pid = std::atol(ReadFileOrDie(pidFile).c_str());
      if (pid > 0 && kill(static_cast<pid_t>(pid), 0) == 0) continue;
    }
    RemoveTree(path);
  }
}

}  // namespace

// Returns the first of /usr/bin and /usr/sbin where the name is executable by this process, so
// /usr/bin wins when both have it.
std::string CupsProgram(const std::string& name) {
  for (const char* folder : {"/usr/bin/", "/usr/sbin/"}) {
    std::string path = folder + name;
    if (access(path.c_str(), X_OK) == 0) return path;
  }
  return "";
}

// Makes one connection, sends an HTTP/1.0 GET, reads until the server closes or the deadline
// passes, then parses the status and body. Every failure leaves status at 0 with error set.
HttpReply HttpGetOverUnixSocket(const std::string& socketPath, const std::string& path,
                                int timeoutMs) {
  HttpReply reply;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // sun_path also needs room for the terminating zero, hence >=. With Linux's 108-byte sun_path,
  // 107 characters is the longest path that fits.
  if (socketPath.size() >= sizeof address.sun_path) {
    reply.error = "socket path too long: " + socketPath;
    return reply;
  }
  std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    reply.error = std::string("socket: ") + std::strerror(errno);
    return reply;
  }
  // One deadline covers the whole reading loop: each poll waits only for the time left, so several
  // partial reads cannot add up to more than timeoutMs.
  const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
  auto remainingMs = [&] {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
    // Clamped at zero so that an expired deadline makes poll return at once; a negative timeout
    // would make poll wait forever.
    return static_cast<int>(std::max<long>(0, left.count()));
  };
  std::string received;
  if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    reply.error = std::string("connect: ") + std::strerror(errno);
  } else {
    const std::string request = "GET " + path + " HTTP/1.0\r\nHost: localhost\r\n\r\n";
    size_t sent = 0;
    while (sent < request.size() && reply.error.empty()) {
      // MSG_NOSIGNAL turns a closed peer into an error instead of SIGPIPE in the test program. A
      // partial send advances `sent` and the rest is retried; EINTR retries too.
      const ssize_t n = send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
      if (n > 0)
        sent += static_cast<size_t>(n);
      else if (errno != EINTR)
        reply.error = std::string("send: ") + std::strerror(errno);
    }
    while (reply.error.empty()) {
      pollfd wait{fd, POLLIN, 0};
      const int ready = poll(&wait, 1, remainingMs());
      if (ready < 0 && errno == EINTR) continue;
      // Zero means the time ran out. A poll error other than EINTR is reported the same way.
      if (ready <= 0) {
        reply.error = "no answer within " + std::to_string(timeoutMs) + " ms";
        break;
      }
      char buffer[65536];
      const ssize_t n = read(fd, buffer, sizeof buffer);
      if (n > 0) {
        received.append(buffer, static_cast<size_t>(n));
      } else if (n == 0) {
        break;
      } else if (errno != EINTR) {
        reply.error = std::string("read: ") + std::strerror(errno);
      }
    }
  }
  // Reached on every path, including a failed connect, so the descriptor never outlives the call.
  close(fd);
  if (!reply.error.empty()) return reply;

  // "HTTP/1.x NNN reason", header lines, an empty line, the content.
  const size_t headerEnd = received.find("\r\n\r\n");
  // Needs "HTTP/" at the start and a blank line ending the header. Otherwise the first 80
  // characters go into the error. For "HTTP/1.1 200 OK\r\n...\r\n\r\nX", atoi after the first
  // space gives 200 and the body is "X".
  if (received.compare(0, 5, "HTTP/") != 0 || headerEnd == std::string::npos ||
      received.find(' ') == std::string::npos) {
    reply.error = "not an HTTP answer: " + received.substr(0, 80);
    return reply;
  }
  reply.status = std::atoi(received.c_str() + received.find(' ') + 1);
  reply.body = received.substr(headerEnd + 4);
  return reply;
}

// Clears stale folders first. mkdtemp replaces XXXXXX with a unique suffix and creates the folder
// with mode 0700, which chmod widens to 0755. The subfolders are the ones cups-files.conf names,
// plus ppd and the client HOME.
PrivateCupsd::PrivateCupsd(const std::string& parent) {
  RemoveStaleFolders(parent);
  std::string pattern = parent + "/cv-cupsd.XXXXXX";
  if (!mkdtemp(pattern.data())) {
    std::fprintf(stderr, "test fixture: cannot make a folder under %s\n", parent.c_str());
    std::abort();
  }
  folder_ = pattern;
  chmod(folder_.c_str(), 0755);
  for (const char* sub : {"/ppd", "/cache", "/log", "/spool/temp", "/home"})
    MakeFolders(folder_ + sub);
}

// Stops the scheduler first, so it is not writing into the folder while the folder is removed.
PrivateCupsd::~PrivateCupsd() {
  Stop();
  RemoveTree(folder_);
}

std::string PrivateCupsd::QueuePpdPath(const std::string& queue) const {
  return folder_ + "/ppd/" + queue + ".ppd";
}

std::string PrivateCupsd::Start(SchedulerPolicy policy, const std::string& systemGroup) {
  // Stopping first ensures that only one scheduler serves the socket path and that pid_ tracks the
  // new child.
  Stop();
  if (access(kCupsd, X_OK) != 0)
    return std::string(kCupsd) + " is missing (Debian package cups-daemon)";
  // Checked before forking: cupsd could not listen on a path this long, and the readiness loop
  // would only time out.
  if (Socket().size() >= sizeof(sockaddr_un{}.sun_path))
    return "the socket path is too long for a Unix socket: " + Socket();
  // Both files are rewritten on every Start, so a restart can switch the policy or the system
  // group.
  WriteFileOrDie(folder_ + "/cupsd.conf", ConfigFor(folder_, policy));
  // The scheduler reads cups-files.conf from the folder of its cupsd.conf.
  WriteFileOrDie(folder_ + "/cups-files.conf", FilesConfigFor(folder_, systemGroup));

  const std::string config = folder_ + "/cupsd.conf";
  const std::string output = folder_ + "/log/cupsd.out";
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid < 0) return std::string("fork: ") + std::strerror(errno);
  if (pid == 0) {
    // The scheduler dies with the test program, whatever ends it.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // PR_SET_PDEATHSIG fires only for a parent death after it is set. If the parent already died
    // between fork and prctl, getppid no longer matches, and the child exits instead of running an
    // orphaned scheduler.
    if (getppid() != parent) _exit(127);
    const int in = open("/dev/null", O_RDONLY);
    // O_TRUNC empties the previous run's output. Standard output and standard error both go here
    // for the start-failure message.
    const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND, 0644);
    if (in < 0 || out < 0) _exit(127);
    dup2(in, 0);
    dup2(out, 1);
    dup2(out, 2);
    // -f keeps cupsd in the foreground, so the forked pid is the scheduler itself and waitpid can
    // see it end. If exec fails, the child exits with 127.
    execl(kCupsd, kCupsd, "-f", "-c", config.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  pid_ = pid;

  // Every 10 ms the loop first reaps a scheduler that has already ended, reporting its status and
  // output, then tries a GET of "/". Any HTTP status, even an error, counts as ready because the
  // scheduler is answering. The last connection error is kept for the timeout message.
  const auto end = Clock::now() + kStartLimit;
  std::string lastError;
  while (Clock::now() < end) {
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      return "cupsd ended at start (status " + std::to_string(status) +
             "): " + (FileExists(output) ? ReadFileOrDie(output) : "") + ErrorLogTail();
    }
    const HttpReply reply = HttpGetOverUnixSocket(Socket(), "/", 1000);
    if (reply.status > 0) return "";
    lastError = reply.error;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // A scheduler that never answered is stopped, so a failed Start leaves nothing running.
  Stop();
  return "cupsd did not answer within 10 s (" + lastError + "): " + ErrorLogTail();
}

void PrivateCupsd::Stop() {
  // With no child, this returns at once, which makes repeated calls and the destructor's call
  // harmless.
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  // SIGTERM lets cupsd shut down cleanly; after 5 s without exit it is killed and reaped for up to
  // another 5 s. pid_ is reset either way.
  if (!Exited(pid_, kStopLimit)) {
    kill(pid_, SIGKILL);
    Exited(pid_, kStopLimit);
  }
  pid_ = -1;
}

ProcessOptions PrivateCupsd::ClientOptions() const {
  ProcessOptions options;
  // RunProcess makes these replace inherited variables of the same names, so a client never falls
  // back to the machine's own server or configuration.
  options.env = {"CUPS_SERVER=" + Socket(), "CUPS_SERVERROOT=" + folder_,
                 "CUPS_STATEDIR=" + folder_, "HOME=" + folder_ + "/home"};
  options.unset = {"PRINTER", "LPDEST"};
  return options;
}

ProcessResult PrivateCupsd::RunClient(const std::string& program,
                                      const std::vector<std::string>& args) const {
  const std::string path = CupsProgram(program);
  // 127 is the status a shell gives for a command it cannot find.
  if (path.empty()) return {127, "", program + " is missing (Debian package cups-client)\n"};
  return RunProcess(path, program, args, ClientOptions());
}

HttpReply PrivateCupsd::Get(const std::string& path, int timeoutMs) const {
  return HttpGetOverUnixSocket(Socket(), path, timeoutMs);
}

std::string PrivateCupsd::ServedPpd(const std::string& queue) const {
  const HttpReply reply = Get("/printers/" + queue + ".ppd");
  // Any status other than 200 gives "", so a test never mistakes an error page for a PPD.
  return reply.status == 200 ? reply.body : "";
}

std::string PrivateCupsd::ErrorLogTail() const {
  const std::string path = folder_ + "/log/error_log";
  if (!FileExists(path)) return "(no error log)";
  const std::string log = ReadFileOrDie(path);
  // Back over thirteen newlines: the last twelve lines.
  size_t start = log.size();
  // Each pass steps back over one newline; a trailing newline counts as the first of the thirteen.
  // With fewer newlines, start reaches 0 and the whole log is returned.
  for (int newlines = 0; start > 0 && newlines < 13; ++newlines) {
    const size_t newline = log.rfind('\n', start - 1);
    if (newline == std::string::npos) {
      start = 0;
      break;
    }
    start = newline;
  }
  // start rests on a newline, hence + 1.
  return "\n--- end of the scheduler's error log\n" + log.substr(start == 0 ? 0 : start + 1);
}
