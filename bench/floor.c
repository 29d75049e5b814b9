/* The benchmark's floor: the durable work that a run of either tool cannot avoid, done with no
 * parsing at all, so that the tools' timings can be read as a ratio to it.
 *
 *   floor settings <inf folder> <capability file> <settings file>
 *       exclusive flock on the folder; read the capability file; hard-link the settings file to
 *       "<settings>.old"; write its content to "<settings>.new" (created exclusively), fsync,
 *       fchmod 0666, rename over the settings file, sync the folder; remove the ".old" link.
 *   floor add <inf folder> <companion> <capability file> <paper table> <imaging-area table>
 *       the lock; start the companion twice and wait for it; read the capability file and the
 *       paper table once; durably copy the capability file, the paper table and the imaging-area
 *       table (fresh file, fsync, 0666, rename, folder sync).
 *   floor delete <inf folder> <companion> <capability file> <paper table>
 *       the lock; start the companion once; read the capability file and the paper table.
 *
 * Every call is checked; the first failure ends the program with status 1 and a message.
 * Built statically, as a plain C program, by bench/run.sh. */
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

static char g_buffer[256 * 1024];

static void die(const char* what, const char* path) {
  fprintf(stderr, "floor: %s %s: %s\n", what, path, strerror(errno));
  exit(1);
}

static int open_read(const char* path) {
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) die("open", path);
  return fd;
}

/* Reads the whole file and throws its content away. */
static void read_file(const char* path) {
  int fd = open_read(path);
  for (;;) {
    ssize_t n = read(fd, g_buffer, sizeof g_buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) die("read", path);
    if (n == 0) break;
  }
  close(fd);
}

static void write_fully(int fd, const char* data, size_t length, const char* path) {
  while (length > 0) {
    ssize_t n = write(fd, data, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) die("write", path);
    data += n;
    length -= (size_t)n;
  }
}

static void sync_folder(const char* folder) {
  int fd = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) die("open", folder);
  fsync(fd); /* as the tools: a folder that cannot be synced is no failure */
  close(fd);
}

/* Creates `path` afresh: whatever stood there goes first, then an exclusive create. */
static int create_fresh(const char* path) {
  if (unlink(path) != 0 && errno != ENOENT) die("unlink", path);
  int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) die("create", path);
  return fd;
}

/* fsync, mode 0666, close, rename over the target, folder sync. */
static void commit(int fd, const char* temp, const char* target, const char* folder) {
  if (fsync(fd) != 0) die("fsync", temp);
  if (fchmod(fd, 0666) != 0) die("fchmod", temp);
  if (close(fd) != 0) die("close", temp);
  if (rename(temp, target) != 0) die("rename", temp);
  sync_folder(folder);
}

/* A durable copy of the file onto itself: the same kernel copy the label tool uses where the
 * file system offers it, plain reads and writes otherwise. */
static void durable_copy(const char* path, const char* folder) {
  char temp[4096];
  snprintf(temp, sizeof temp, "%s.$$$", path);
  int in = open_read(path);
  int out = create_fresh(temp);
  int kernel_copy = 1;
  for (;;) {
    ssize_t n;
    if (kernel_copy) {
      n = copy_file_range(in, NULL, out, NULL, 1 << 30, 0);
      if (n < 0 && (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP)) {
        kernel_copy = 0;
        continue;
      }
    } else {
      n = read(in, g_buffer, sizeof g_buffer);
      if (n > 0) write_fully(out, g_buffer, (size_t)n, temp);
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) die("copy", path);
    if (n == 0) break;
  }
  close(in);
  commit(out, temp, path, folder);
}

static int lock_folder(const char* folder) {
  int fd = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) die("open", folder);
  while (flock(fd, LOCK_EX) != 0)
    if (errno != EINTR) die("flock", folder);
  return fd;
}

static void run_companion(const char* program) {
  char* argv[] = {(char*)program, NULL};
  pid_t pid;
  int status = 0;
  errno = posix_spawn(&pid, program, NULL, NULL, argv, environ);
  if (errno != 0) die("spawn", program);
  while (waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) die("wait", program);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    errno = 0;
    die("companion failed:", program);
  }
}

static void settings_run(const char* folder, const char* capability, const char* settings) {
  char backup[4096], fresh[4096];
  snprintf(backup, sizeof backup, "%s.old", settings);
  snprintf(fresh, sizeof fresh, "%s.new", settings);
  read_file(capability);

  /* The new content is the old one: the floor writes what a tool would write, unparsed. */
  int in = open_read(settings);
  ssize_t length = read(in, g_buffer, sizeof g_buffer);
  if (length < 0) die("read", settings);
  close(in);

  if (unlink(backup) != 0 && errno != ENOENT) die("unlink", backup);
  if (link(settings, backup) != 0) die("link", backup);
  int out = create_fresh(fresh);
  write_fully(out, g_buffer, (size_t)length, fresh);
  commit(out, fresh, settings, folder);
  if (unlink(backup) != 0) die("unlink", backup);
}

int main(int argc, char** argv) {
  if (argc >= 5 && strcmp(argv[1], "settings") == 0) {
    int lock = lock_folder(argv[2]);
    settings_run(argv[2], argv[3], argv[4]);
    close(lock);
    return 0;
  }
  if (argc >= 7 && strcmp(argv[1], "add") == 0) {
    int lock = lock_folder(argv[2]);
    run_companion(argv[3]);
    run_companion(argv[3]);
    read_file(argv[4]);
    read_file(argv[5]);
    for (int i = 4; i <= 6; ++i) durable_copy(argv[i], argv[2]);
    close(lock);
    return 0;
  }
  if (argc >= 6 && strcmp(argv[1], "delete") == 0) {
    int lock = lock_folder(argv[2]);
    run_companion(argv[3]);
    read_file(argv[4]);
    read_file(argv[5]);
    close(lock);
    return 0;
  }
  fprintf(stderr, "usage: floor settings|add|delete <inf folder> ...\n");
  return 2;
}
