// The block line reader of the settings and capability files: it must give exactly the pieces
// that ReadLine gives, wherever lines and pieces fall against its blocks.
#include "line_reader.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "settings_test_util.h"

namespace {

using Pieces = std::vector<std::string>;

class LineReaderTest : public testing::Test {
 protected:
  void SetUp() override { folder_ = FreshScratchFolder(CV_TEST_SCRATCH, "line_reader"); }

  // Every piece of the file through LineReader.
  Pieces ReadAll(const std::string& content) {
    const std::string path = folder_ + "/file";
    WriteFileOrDie(path, content);
    LineReader reader;
    EXPECT_TRUE(reader.Open(path.c_str()));
    Pieces pieces;
    std::string_view line;
    int got = 0;
    while ((got = reader.Next(&line)) > 0) pieces.emplace_back(line);
    EXPECT_EQ(got, 0);
    return pieces;
  }

  std::string folder_;
};

TEST_F(LineReaderTest, GivesWhatReadLineGives) {
  const std::string piece(1023, 'p');
  const struct {
    const char* what;
    std::string content;
  } cases[] = {
      {"empty file", ""},
      {"newline alone", "\n"},
      {"short lines, last without newline", "a\nbb\n\nccc"},
      {"carriage returns stay", "x\r\ny\r\n"},
      {"line of exactly one piece", piece + "\nnext\n"},
      {"one character over a piece", piece + "q\nnext\n"},
      {"the 1,100-character line of the settings file", std::string(1100, 'k') + "\n[x]\n"},
      {"three pieces and no newline", piece + piece + "tail"},
      {"NUL ends the text, the line still ends at its newline", std::string("ab\0cd\nef\n", 9)},
      {"NUL in the second piece of a long line", piece + std::string("x\0y\nz\n", 6)},
  };
  for (const auto& c : cases) EXPECT_EQ(ReadAll(c.content), ReadLinePieces(c.content)) << c.what;
}

TEST_F(LineReaderTest, PiecesAndLinesAcrossBlockBoundaries) {
  // Lines of every length around the piece limit, repeated until the file spans several of the
  // reader's blocks, so that lines, pieces and NULs fall on and around every block edge.
  std::string content;
  for (int round = 0; content.size() < size_t{300} * 1024; ++round) {
    for (int length : {0, 1, 30, 1021, 1022, 1023, 1024, 1025, 2046, 2047, 2048, 3000}) {
      std::string line(static_cast<size_t>(length), static_cast<char>('a' + round % 26));
      if (length > 10 && round % 3 == 0) line[static_cast<size_t>(length) / 2] = '\0';
      content += line + "\n";
    }
    content += std::string(static_cast<size_t>(round % 97), 'z') + "\r\n";
  }
  content += "last line without newline";
  const Pieces expected = ReadLinePieces(content);
  ASSERT_GT(expected.size(), 500u);
  EXPECT_EQ(ReadAll(content), expected);
}

TEST_F(LineReaderTest, SizeIsTheRegularFilesOnly) {
  const std::string path = folder_ + "/file";
  const std::string content = std::string(200000, 'x') + "\n" + "a\nb\n" + "tail";
  WriteFileOrDie(path, content);
  LineReader reader;
  ASSERT_TRUE(reader.Open(path.c_str()));
  uint64_t bytes = 0;
  ASSERT_TRUE(reader.Size(&bytes));
  EXPECT_EQ(bytes, content.size());
  std::string_view line;
  ASSERT_EQ(reader.Next(&line), 1);
  EXPECT_EQ(line, std::string(1023, 'x'));

  // A device has no size to go by.
  LineReader device;
  ASSERT_TRUE(device.Open("/dev/null"));
  EXPECT_FALSE(device.Size(&bytes));
}

TEST_F(LineReaderTest, ReadErrorIsNoEndOfFile) {
  // A folder opens but cannot be read.
  LineReader reader;
  ASSERT_TRUE(reader.Open(folder_.c_str()));
  uint64_t bytes = 0;
  EXPECT_FALSE(reader.Size(&bytes));
  std::string_view line;
  errno = 0;
  EXPECT_EQ(reader.Next(&line), -1);
  EXPECT_EQ(errno, EISDIR);

  LineReader missing;
  errno = 0;
  EXPECT_FALSE(missing.Open((folder_ + "/missing").c_str()));
  EXPECT_EQ(errno, ENOENT);
}

}  // namespace
