// mediareg refuses, with one line on standard error naming the queue and a non-zero status, and
// leaves the queue's PPD as it was: an unknown queue, a scheduler that is down or never answers,
// a caller the scheduler does not authorise, and a queue that is printing a job.
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "cups_fixture.h"

namespace {

using Clock = std::chrono::steady_clock;

class MediaregRefusals : public CupsSuite {
 protected:
  static constexpr char kId[] = "CvL0D1D03E73C90";
};

// Exactly the two argument lists of the label tool; anything else is a usage error, and nothing
// reaches the scheduler.
TEST_F(MediaregRefusals, MalformedCommandLines) {
  MakeQueue("Args", SamplePpd("kx230"));
  const ino_t inode = QueuePpdInode(Cupsd(), "Args");
  const std::vector<std::vector<std::string>> malformed = {
      {},
      {"-P", "Args", "-d"},
      {"-P", "Args", "-d", "A", "-show"},
      {"-P", "Args", "-d", "A", "-show", "2"},
      {"-d", "A", "-P", "Args", "-show", "1"},
      {"-P", "", "-d", "A", "-show", "1"},
      {"-P", "Args", "-d", "", "-show", "1"},
      {"-P", "Args", "-n", "A", "-w", "29mm", "-h", "70", "-specid", kId, "-show", "1"},
      {"-P", "Args", "-n", "A", "-w", "0", "-h", "70", "-specid", kId, "-show", "1"},
      {"-P", "Args", "-n", "A", "-w", "29", "-h", "70", "-specid", "CvL1", "-show", "1"},
      {"-P", "Args", "-n", "A", "-w", "29", "-h", "70", "-specid", kId, "-show", "1", "x"},
      {"-P", "Args", "-n", "A", "-h", "70", "-w", "29", "-specid", kId, "-show", "1"},
  };
  for (const std::vector<std::string>& args : malformed) {
    const ProcessResult result = RunMediareg(args);
    EXPECT_EQ(result.status, 2) << ::testing::PrintToString(args);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err.rfind("usage: mediareg", 0), 0u) << result.err;
  }
  EXPECT_EQ(QueuePpdInode(Cupsd(), "Args"), inode);
}

TEST_F(MediaregRefusals, UnknownQueue) {
  for (const std::vector<std::string>& args : {AddArgs("NoSuchQueue", "Address Small", 29, 62, kId),
                                               DeleteArgs("NoSuchQueue", "Address Small")}) {
    const ProcessResult result = RunMediareg(args);
    EXPECT_TRUE(IsRefusal(result, "NoSuchQueue", 3)) << args[2];
  }
  EXPECT_EQ(Cupsd().Get("/printers/NoSuchQueue.ppd").status, 404);
}

TEST_F(MediaregRefusals, StoppedScheduler) {
  MakeQueue("Stopped", SamplePpd("kx230"));
  const std::string ppd = ReadFileOrDie(Cupsd().QueuePpdPath("Stopped"));
  Cupsd().Stop();
  const ProcessResult added = RunMediareg(AddArgs("Stopped", "Address Small", 29, 62, kId));
  EXPECT_TRUE(IsRefusal(added, "Stopped", 4));
  const ProcessResult deleted = RunMediareg(DeleteArgs("Stopped", "Address Small"));
  EXPECT_TRUE(IsRefusal(deleted, "Stopped", 4));
  ASSERT_EQ(Cupsd().Start(), "");
  EXPECT_EQ(Cupsd().ServedPpd("Stopped"), ppd);
}

// A Unix socket that takes connections (the kernel queues them) and never answers: mediareg must
// give up within seconds. The test bounds its own wait with coreutils' timeout.
TEST_F(MediaregRefusals, SchedulerThatNeverAnswers) {
  const std::string socketPath = Cupsd().Folder() + "/silent";
  const int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(listener, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
  ASSERT_EQ(bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(listener, 64), 0);

  ProcessOptions options = Cupsd().ClientOptions();
  options.env[0] = "CUPS_SERVER=" + socketPath;
  std::vector<std::string> args = {"-s", "KILL", "30", CV_MEDIAREG_EXE};
  for (const std::string& arg : AddArgs("Silent", "Address Small", 29, 62, kId))
    args.push_back(arg);
  const auto start = Clock::now();
  const ProcessResult result = RunProcess("/usr/bin/timeout", "timeout", args, options);
  const auto seconds = std::chrono::duration<double>(Clock::now() - start).count();
  close(listener);
  unlink(socketPath.c_str());

  ASSERT_NE(result.status, 137) << "mediareg was still waiting after 30 s";
  EXPECT_TRUE(IsRefusal(result, "Silent", 4));
  EXPECT_LT(seconds, 15.0);
}

// The scheduler is restarted with a policy that lets only its system group change printers. As
// root, mediareg runs as "nobody" (a copy of it in the scheduler's folder, which that user can
// reach); as an ordinary user, the system group is root's, which the user is not in.
TEST_F(MediaregRefusals, CallerTheSchedulerDoesNotAuthorise) {
  MakeQueue("Guarded", SamplePpd("kx230"));
  const std::string before = Cupsd().ServedPpd("Guarded");
  ProcessOptions options = Cupsd().ClientOptions();
  std::string mediareg = CV_MEDIAREG_EXE;
  if (geteuid() == 0) {
    const passwd* nobody = getpwnam("nobody");
    ASSERT_NE(nobody, nullptr) << "no user nobody";
    options.runAsUser = static_cast<int>(nobody->pw_uid);
    options.runAsGroup = static_cast<int>(nobody->pw_gid);
    mediareg = Cupsd().Folder() + "/mediareg";
    std::filesystem::copy_file(CV_MEDIAREG_EXE, mediareg,
                               std::filesystem::copy_options::overwrite_existing);
    chmod(mediareg.c_str(), 0755);
  } else {
    const group* rootGroup = getgrgid(0);
    ASSERT_NE(rootGroup, nullptr);
    for (char** member = rootGroup->gr_mem; *member; ++member)
      ASSERT_NE(std::string(*member), getpwuid(geteuid())->pw_name) << "this user is in group 0";
    ASSERT_NE(getegid(), 0u);
  }
  const std::string group = getgrgid(0) ? getgrgid(0)->gr_name : "root";
  ASSERT_EQ(Cupsd().Start(SchedulerPolicy::kSystemGroupOnly, group), "");

  const ProcessResult added =
      RunProcess(mediareg, "mediareg", AddArgs("Guarded", "Address Small", 29, 62, kId), options);
  EXPECT_TRUE(IsRefusal(added, "Guarded", 5));
  EXPECT_EQ(Cupsd().ServedPpd("Guarded"), before);
  // The scheduler's log shows the refusal came from it, not from an earlier failure.
  EXPECT_NE(ReadFileOrDie(Cupsd().Folder() + "/log/error_log").find("Forbidden"), std::string::npos)
      << Cupsd().ErrorLogTail();
  ASSERT_EQ(Cupsd().Start(), "");
}

// A queue printing a job: a PPD sent now would restart the job. The queue's device is a FIFO that
// the test holds open and never reads, so the job's filter blocks once the pipe is full.
TEST_F(MediaregRefusals, QueuePrintingAJob) {
  const std::string folder = Cupsd().Folder();
  const std::string fifo = folder + "/busy.fifo";
  const std::string filter = folder + "/busy-filter";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0666), 0) << std::strerror(errno);
  // The scheduler runs a filter as its own user (lp when it runs as root): one it may run, in a
  // folder that only the scheduler's owner can write.
  WriteFileOrDie(filter, "#!/bin/sh\nexec cat -- \"${6:--}\"\n");
  chmod(filter.c_str(), 0755);
  const std::string ppd = folder + "/busy.ppd";
  WriteFileOrDie(
      ppd, ReadFileOrDie(SamplePpd("kx230")) + "*cupsFilter: \"text/plain 0 " + filter + "\"\n");
  const int reader = open(fifo.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  MakeQueue("Busy", ppd, "file://" + fifo);
  const std::string job = folder + "/job.txt";
  WriteFileOrDie(job, std::string(1 << 20, 'x') + "\n");
  const ProcessResult submitted = Cupsd().RunClient("lp", {"-d", "Busy", job});
  ASSERT_EQ(submitted.status, 0) << submitted.err << Cupsd().ErrorLogTail();

  bool printing = false;
  for (auto end = Clock::now() + std::chrono::seconds(10); !printing && Clock::now() < end;) {
    printing =
        Cupsd().RunClient("lpstat", {"-p", "Busy"}).out.find("now printing") != std::string::npos;
    if (!printing) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  const std::string before = Cupsd().ServedPpd("Busy");
  ProcessResult added;
  if (printing) added = RunMediareg(AddArgs("Busy", "Address Small", 29, 62, kId));
  const std::string after = Cupsd().ServedPpd("Busy");
  const bool stillPrinting =
      Cupsd().RunClient("lpstat", {"-p", "Busy"}).out.find("now printing") != std::string::npos;

  // Clean up the job before any check can end the test.
  Cupsd().RunClient("cancel", {"-a", "Busy"});
  for (auto end = Clock::now() + std::chrono::seconds(10); Clock::now() < end;) {
    if (Cupsd().RunClient("lpstat", {"-o", "Busy"}).out.empty()) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  close(reader);

  ASSERT_TRUE(printing) << "the job never started printing" << Cupsd().ErrorLogTail();
  EXPECT_TRUE(IsRefusal(added, "Busy", 6));
  EXPECT_EQ(after, before);
  EXPECT_TRUE(stillPrinting) << "the job in progress was disturbed";
}

}  // namespace
