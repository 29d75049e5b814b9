// Shared pieces of the fuzz targets: a scratch folder per process, whole-file writes and reads,
// splitting an input into NUL-separated fields, and a check that no descriptor outlives one input.
// A fault in the harness itself aborts, so that it is reported like a fault in the code under test.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace fuzz {

// A copy of the standard error descriptor taken before main, so that a failed check is still
// told when the fuzzer has closed standard error to keep the library's messages out of its log.
inline const int kReportDescriptor = fcntl(2, F_DUPFD_CLOEXEC, 3);

// Stops the run with a message; the fuzzer (or the replay driver) reports the input.
[[noreturn]] inline void Fail(const char* what) {
  dprintf(kReportDescriptor >= 0 ? kReportDescriptor : 2, "fuzz target check failed: %s\n", what);
  std::abort();
}

inline void Check(bool condition, const char* what) {
  if (!condition) Fail(what);
}

// A folder made with mkdtemp under $TMPDIR (or /tmp) the first time it is asked for, and removed
// with everything in it when the process ends normally.
class ScratchFolder {
 public:
  static const std::string& Path() {
    static ScratchFolder folder;
    return folder.path_;
  }

  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

 private:
  ScratchFolder() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/cv-fuzz-XXXXXX";
    if (!mkdtemp(pattern.data())) Fail("cannot make the scratch folder");
    path_ = pattern;
  }
  ~ScratchFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }

  std::string path_;
};

// A path inside the scratch folder.
inline std::string ScratchPath(std::string_view name) {
  return ScratchFolder::Path() + "/" + std::string(name);
}

// Replaces the file's content with exactly these bytes.
inline void WriteWholeFile(const std::string& path, std::string_view content) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) Fail("cannot create a scratch file");
  size_t done = 0;
  while (done < content.size()) {
    const ssize_t n = write(fd, content.data() + done, content.size() - done);
    if (n <= 0) {
      close(fd);
      Fail("cannot write a scratch file");
    }
    done += static_cast<size_t>(n);
  }
  if (close(fd) != 0) Fail("cannot close a scratch file");
}

// The file's whole content.
inline std::string ReadWholeFile(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) Fail("cannot open a scratch file for reading");
  std::string content;
  char buffer[8192];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0) {
      close(fd);
      Fail("cannot read a scratch file");
    }
    if (n == 0) break;
    content.append(buffer, static_cast<size_t>(n));
  }
  close(fd);
  return content;
}

// The input cut at each NUL byte: n NULs give n + 1 fields ("a\0b" gives "a" and "b", "a\0"
// gives "a" and ""); an empty input gives none. At most maxFields fields are cut: the last one
// then keeps the rest of the input, NULs included.
inline std::vector<std::string> SplitFields(const uint8_t* data, size_t size,
                                            size_t maxFields = SIZE_MAX) {
  std::vector<std::string> fields;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  if (input.empty()) return fields;
  size_t start = 0;
  for (;;) {
    const size_t nul =
        fields.size() + 1 < maxFields ? input.find('\0', start) : std::string_view::npos;
    if (nul == std::string_view::npos) {
      fields.emplace_back(input.substr(start));
      return fields;
    }
    fields.emplace_back(input.substr(start, nul - start));
    start = nul + 1;
  }
}

// A mutable, null-terminated argument vector over strings that outlive it.
inline std::vector<char*> ArgumentVector(std::vector<std::string>& strings) {
  std::vector<char*> argv;
  argv.reserve(strings.size() + 1);
  for (std::string& s : strings) argv.push_back(s.data());
  argv.push_back(nullptr);
  return argv;
}

// The number of descriptors the process holds open. A target takes it before and after the
// operations of one input: a descriptor that an operation forgot to close shows as a difference.
inline size_t OpenDescriptorCount() {
  std::error_code ec;
  size_t count = 0;
  for (std::filesystem::directory_iterator it("/proc/self/fd", ec), end; !ec && it != end;
       it.increment(ec))
    ++count;
  if (ec) Fail("cannot list the open descriptors");
  return count;
}

}  // namespace fuzz
