// The rewrite procedure that makes every edit of the label tool, its line reader, and the
// start of the companion program.
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "label_tool.h"
#include "sandbox.h"

namespace fs = std::filesystem;

namespace {

// Own scratch folder. SetUp empties it before every test, so copies, links and folders left by one
// test never reach the next.
const std::string kScratch = std::string(CV_TEST_SCRATCH) + "/labelsizer_rewrite";

class LabelToolRewrite : public ::testing::Test {
 protected:
  void SetUp() override {
    RemoveTree(kScratch);
    MakeFolders(kScratch);
  }
  const std::string path_ = kScratch + "/paperinfkx230";
  // The rewrite builds its result in this sibling path with ".$$$" appended. Every test checks
  // that nothing is left there after a call.
  const std::string copy_ = path_ + ".$$$";
};

struct RewriteCase {
  const char* what;
  std::string before;
  RewriteRule rule;
  std::string after;
};

TEST_F(LabelToolRewrite, EditsLinesAndKeepsAllOthersByteForByte) {
  const std::string longLine = std::string(5000, 'L') + "\n";
  const std::string hugeLine = std::string(200000, 'H') + "\n";
  const std::string withNul = std::string("a\0b CvL-ID\n", 11);
  // What these cases pin down. kInsertAfter puts the text after every line that contains the
  // match, including a commented "#[CustomTape]" line, and adds no newline after a last line that
  // has none. kDrop removes every such line, including an unterminated last one. kReplace swaps
  // the whole line. append writes at the very end of the file, with no newline added in front. All
  // other lines are copied byte for byte, including NULs, CRs, lines far beyond 1024 bytes, and a
  // match that straddles byte 1024.
  const RewriteCase cases[] = {
      {"entry after every header line",
       "[SelectionItem]\nx=1\n[CustomTape]\nA/a\n#[CustomTape] again\n",
       {.match = "[CustomTape]", .edit = RewriteEdit::kInsertAfter, .text = "NEW/n\n"},
       "[SelectionItem]\nx=1\n[CustomTape]\nNEW/n\nA/a\n#[CustomTape] again\nNEW/n\n"},
      {"no header: unchanged",
       "[SelectionItem]\nx=1",
       {.match = "[CustomTape]", .edit = RewriteEdit::kInsertAfter, .text = "NEW/n\n"},
       "[SelectionItem]\nx=1"},
      {"header as last line without newline",
       "[CustomTape]",
       {.match = "[CustomTape]", .edit = RewriteEdit::kInsertAfter, .text = "NEW/n\n"},
       "[CustomTape]NEW/n\n"},
      {"drop every line holding the identifier",
       "keep\nCvL-ID/a\nkeep too\nx CvL-ID:\t1\t2\nCvL-ID",
       {.match = "CvL-ID", .edit = RewriteEdit::kDrop},
       "keep\nkeep too\n"},
      {"replace every line holding the identifier",
       "[kx230]\nMediaSize=CvL-ID\nFeed=3\n",
       {.match = "CvL-ID", .edit = RewriteEdit::kReplace, .text = "MediaSize=29x90\n"},
       "[kx230]\nMediaSize=29x90\nFeed=3\n"},
      {"append after a last line without newline",
       "17x54:\t165\t566",
       {.append = "CvL-ID/a:\t1\t2\n"},
       "17x54:\t165\t566CvL-ID/a:\t1\t2\n"},
      {"append to an empty file", "", {.append = "CvL-ID:\t1\n"}, "CvL-ID:\t1\n"},
      {"long lines copied whole",
       longLine + hugeLine + "end",
       {.match = "CvL-ID", .edit = RewriteEdit::kDrop},
       longLine + hugeLine + "end"},
      {"identifier far into a long line",
       longLine + std::string(3000, 'x') + "CvL-ID\n" + "z\n",
       {.match = "CvL-ID", .edit = RewriteEdit::kDrop},
       longLine + "z\n"},
      {"identifier across the 1024-byte mark",
       std::string(1020, 'x') + "CvL-ID\n" + "z\n",
       {.match = "CvL-ID", .edit = RewriteEdit::kDrop},
       "z\n"},
      {"lines with NUL bytes",
       withNul + std::string("keep\0me\n", 8),
       {.match = "CvL-ID", .edit = RewriteEdit::kDrop},
       std::string("keep\0me\n", 8)},
      {"carriage returns are ordinary",
       "a\r\nCvL-ID\r\nb\r\n",
       {.match = "CvL-ID", .edit = RewriteEdit::kDrop},
       "a\r\nb\r\n"},
  };
  for (const RewriteCase& c : cases) {
    WriteFileOrDie(path_, c.before);
    // The file starts at 0600, so the 0666 check below shows that the rewritten file gets that
    // mode rather than keeping the earlier one.
    chmod(path_.c_str(), 0600);
    // An ASSERT, so a failed rewrite stops here instead of comparing stale content, and strerror
    // names the cause.
    ASSERT_EQ(RewriteFile(path_.c_str(), c.rule), 0) << c.what << ": " << std::strerror(errno);
    EXPECT_EQ(ReadFileOrDie(path_), c.after) << c.what;
    EXPECT_EQ(FileMode(path_), 0666u) << c.what;
    EXPECT_FALSE(FileExists(copy_)) << c.what;
  }
}

TEST_F(LabelToolRewrite, LeftoverCopyIsReplaced) {
  WriteFileOrDie(path_, "a\n");
  // The stale copy is longer than the result, so any leftover bytes from it would show up at the
  // end of the rewritten file.
  WriteFileOrDie(copy_, "stale content of an earlier run that is longer than the file\n");
  ASSERT_EQ(RewriteFile(path_.c_str(), {.append = "b\n"}), 0);
  EXPECT_EQ(ReadFileOrDie(path_), "a\nb\n");
  EXPECT_FALSE(FileExists(copy_));
}

TEST_F(LabelToolRewrite, NothingIsWrittenThroughALinkPlantedAtTheCopy) {
  const std::string victim = kScratch + "/victim";
  WriteFileOrDie(victim, "victim\n");
  WriteFileOrDie(path_, "a\n");
  // A symlink sits where the copy goes. The rewrite must still succeed, and victim must keep its
  // content.
  fs::create_symlink(victim, copy_);
  ASSERT_EQ(RewriteFile(path_.c_str(), {.append = "b\n"}), 0);
  EXPECT_EQ(ReadFileOrDie(path_), "a\nb\n");
  EXPECT_EQ(ReadFileOrDie(victim), "victim\n");
  EXPECT_FALSE(FileExists(copy_));

  // A dangling link must not create its target either.
  fs::create_symlink(kScratch + "/created-through-link", copy_);
  // The link now points at a path that does not exist. A write through it would create that file.
  ASSERT_EQ(RewriteFile(path_.c_str(), {.append = "c\n"}), 0);
  EXPECT_FALSE(FileExists(kScratch + "/created-through-link"));

  // Nor is a hard link to another file written into.
  fs::create_hard_link(victim, copy_);
  // A hard link shares victim's data, so writing into the existing copy would change victim.
  ASSERT_EQ(RewriteFile(path_.c_str(), {.append = "d\n"}), 0);
  EXPECT_EQ(ReadFileOrDie(victim), "victim\n");
  // Each of the three appends reached the real file, in order, despite the links.
  EXPECT_EQ(ReadFileOrDie(path_), "a\nb\nc\nd\n");
}

TEST_F(LabelToolRewrite, FailuresLeaveTheFileAndNoCopy) {
  WriteFileOrDie(path_, "a\n");

  // A folder where the copy goes cannot be removed or replaced.
  MakeFolders(copy_);
  // errno is cleared so EISDIR is known to come from this call. The copy path is a folder, so the
  // call fails and both the file and the folder stay as they were.
  errno = 0;
  EXPECT_EQ(RewriteFile(path_.c_str(), {.append = "b\n"}), -1);
  EXPECT_EQ(errno, EISDIR);
  EXPECT_EQ(ReadFileOrDie(path_), "a\n");
  EXPECT_TRUE(fs::is_directory(copy_));
  // The folder is removed so the next cases run without it.
  RemoveTree(copy_);

  // A missing file is not created.
  const std::string missing = kScratch + "/missing";
  // Missing input gives ENOENT, and neither the file nor a copy appears.
  errno = 0;
  EXPECT_EQ(RewriteFile(missing.c_str(), {.append = "b\n"}), -1);
  EXPECT_EQ(errno, ENOENT);
  EXPECT_FALSE(FileExists(missing));
  EXPECT_FALSE(FileExists(missing + ".$$$"));

  // A file that opens but cannot be read (a folder) is not replaced by a partial copy.
  const std::string folder = kScratch + "/folder";
  MakeFolders(folder);
  // The input is a folder: it opens, but the read fails with EISDIR. The folder is not replaced,
  // and no copy is left behind.
  errno = 0;
  EXPECT_EQ(RewriteFile(folder.c_str(), {.append = "b\n"}), -1);
  EXPECT_EQ(errno, EISDIR);
  EXPECT_TRUE(fs::is_directory(folder));
  EXPECT_FALSE(FileExists(folder + ".$$$"));
}

TEST_F(LabelToolRewrite, ReadRawLineReturnsWholeLines) {
  // Each length includes the newline. 1023, 1024 and 1025 fall on and around 1024, and 70000 spans
  // many times that, so lines that cross a buffer boundary are returned whole.
  const size_t lengths[] = {1, 1022, 1023, 1024, 1025, 70000};
  std::string content;
  for (size_t length : lengths) content += std::string(length - 1, 'x') + "\n";
  content += "tail without newline";
  WriteFileOrDie(path_, content);

  FILE* in = std::fopen(path_.c_str(), "r");
  ASSERT_NE(in, nullptr);
  // One RawLine is reused for every call, so each read must replace the previous text, including
  // the much longer 70000-byte line.
  RawLine line;
  for (size_t length : lengths) {
    // The return value is the line's byte count including its newline. The text is NUL-terminated
    // just past the newline.
    ASSERT_EQ(ReadRawLine(&line, in), static_cast<int64_t>(length));
    EXPECT_EQ(line.pszText[length - 1], '\n');
    EXPECT_EQ(line.pszText[length], '\0');
  }
  // The unterminated tail comes back as its 20 bytes, with no newline added.
  ASSERT_EQ(ReadRawLine(&line, in), 20);
  EXPECT_STREQ(line.pszText, "tail without newline");
  // End of file gives 0, and a second call at end of file gives 0 again.
  EXPECT_EQ(ReadRawLine(&line, in), 0);
  EXPECT_EQ(ReadRawLine(&line, in), 0);
  std::fclose(in);
}

// ---- Companion program ----

class LabelToolCompanion : public ::testing::Test {
 protected:
  void SetUp() override {
    RemoveTree(kScratch);
    MakeFolders(kScratch);
  }
  // Writes an executable /bin/sh script with the given body into the scratch folder and returns
  // its path.
  std::string Script(const std::string& name, const std::string& body) {
    std::string path = kScratch + "/" + name;
    WriteFileOrDie(path, "#!/bin/sh\n" + body);
    chmod(path.c_str(), 0755);
    return path;
  }
  const std::string calls_ = kScratch + "/calls";
};

TEST_F(LabelToolCompanion, ArgumentsArriveAsGivenWithoutAShell) {
  // The script writes $0 and each argument in brackets, one per line, into calls_. A shell would
  // have split "KX 230" and expanded $HOME, '*', ';' and the backquotes in "$HOME *;`x`". Seeing
  // both verbatim shows the arguments went straight to the program.
  const std::string program = Script(
      "record", "for a in \"$0\" \"$@\"; do printf '[%s]\\n' \"$a\"; done > " + calls_ + "\n");
  const char* const arguments[] = {"-P", "KX 230", "-n", "$HOME *;`x`", "-w", "29", "-show", "1"};
  EXPECT_TRUE(RunCompanionProgram(program.c_str(), arguments));
  // The first bracketed line is $0, so the program got its own path as the first element of its
  // argument list.
  EXPECT_EQ(ReadFileOrDie(calls_), "[" + program +
                                       "]\n[-P]\n[KX 230]\n[-n]\n[$HOME *;`x`]\n[-w]\n[29]\n"
                                       "[-show]\n[1]\n");
}

TEST_F(LabelToolCompanion, OnlyAZeroExitIsSuccess) {
  const char* const arguments[] = {"-P", "KX230"};
  // Only a zero exit status counts as success. Exit 1, exit 255, death by SIGKILL, a missing
  // program and a folder all give false.
  EXPECT_TRUE(RunCompanionProgram(Script("ok", "exit 0\n").c_str(), arguments));
  EXPECT_FALSE(RunCompanionProgram(Script("fails", "exit 1\n").c_str(), arguments));
  EXPECT_FALSE(RunCompanionProgram(Script("status255", "exit 255\n").c_str(), arguments));
  EXPECT_FALSE(RunCompanionProgram(Script("killed", "kill -KILL $$\n").c_str(), arguments));
  EXPECT_FALSE(RunCompanionProgram((kScratch + "/no such program").c_str(), arguments));
  EXPECT_FALSE(RunCompanionProgram(kScratch.c_str(), arguments));

  const std::string plain = kScratch + "/not-executable";
  // The script would exit 0 if it ran, so false can only come from the missing execute permission.
  WriteFileOrDie(plain, "#!/bin/sh\nexit 0\n");
  chmod(plain.c_str(), 0644);
  // Root may run anything with an execute bit, but this file has none.
  EXPECT_FALSE(RunCompanionProgram(plain.c_str(), arguments));
}

}  // namespace
