// How mediareg sees a PPD's entries, and which lock file a queue's runs share.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ppd_entries.h"
#include "queue_lock.h"

namespace {

struct EntryCase {
  std::string keyword;
  std::string option;
  std::string translation;
  std::string value;
  std::string text;  // the entry's bytes, lines and line ends included
};

void ExpectEntries(const std::string& ppd, const std::vector<EntryCase>& expected) {
  const std::vector<PpdEntry> entries = ScanPpdEntries(ppd);
  ASSERT_EQ(entries.size(), expected.size()) << ppd;
  for (size_t i = 0; i < entries.size(); ++i) {
    EXPECT_EQ(entries[i].keyword, expected[i].keyword) << i;
    EXPECT_EQ(entries[i].option, expected[i].option) << i;
    EXPECT_EQ(entries[i].translation, expected[i].translation) << i;
    EXPECT_EQ(entries[i].value, expected[i].value) << i;
    EXPECT_EQ(ppd.substr(entries[i].begin, entries[i].end - entries[i].begin), expected[i].text)
        << i;
  }
}

TEST(MediaregPpdEntries, KeywordsOptionsTranslationsAndValues) {
  ExpectEntries(
      "*PPD-Adobe: \"4.3\"\n"
      "*% a comment: *PageSize Fake/Fake: \"\"\n"
      "\n"
      "*OpenUI *PageSize/Media Size: PickOne\n"
      "*DefaultPageSize: 62x29  \n"
      "*PageSize 62x29/62 x 29<3A> mm: \"<</PageSize[175.75 82.20]>>setpagedevice\"\n"
      "*CloseUI: *PageSize\n"
      "*Keyword\n",
      {{"PPD-Adobe", "", "", "4.3", "*PPD-Adobe: \"4.3\"\n"},
       {"OpenUI", "*PageSize", "Media Size", "PickOne", "*OpenUI *PageSize/Media Size: PickOne\n"},
       {"DefaultPageSize", "", "", "62x29", "*DefaultPageSize: 62x29  \n"},
       {"PageSize", "62x29", "62 x 29<3A> mm", "<</PageSize[175.75 82.20]>>setpagedevice",
        "*PageSize 62x29/62 x 29<3A> mm: \"<</PageSize[175.75 82.20]>>setpagedevice\"\n"},
       {"CloseUI", "", "", "*PageSize", "*CloseUI: *PageSize\n"},
       {"Keyword", "", "", "", "*Keyword\n"}});
}

TEST(MediaregPpdEntries, QuotedValuesOverSeveralLines) {
  // The value's lines and the "*End" after them belong to the entry; a line of the value that
  // starts with "*" starts no entry of its own.
  ExpectEntries(
      "*PageSize A/A: \"<<\n"
      "*not an entry\n"
      "/PageSize[1 2]>>setpagedevice\"\n"
      "*End\n"
      "*PageSize B: \"one line\"\n"
      "*End\n",
      {{"PageSize", "A", "A", "<<",
        "*PageSize A/A: \"<<\n*not an entry\n/PageSize[1 2]>>setpagedevice\"\n*End\n"},
       {"PageSize", "B", "", "one line", "*PageSize B: \"one line\"\n"},
       {"End", "", "", "", "*End\n"}});
  // CR LF line ends; a last line without a line end; a quote never closed runs to the end.
  ExpectEntries("*A: x\r\n*B: \"y\r\nz",
                {{"A", "", "", "x", "*A: x\r\n"}, {"B", "", "", "y", "*B: \"y\r\nz"}});
  EXPECT_EQ(PpdLineEnd("*A: x\r\n*B: y\n"), "\r\n");
  EXPECT_EQ(PpdLineEnd("*A: x\n*B: y\r\n"), "\n");
  EXPECT_EQ(PpdLineEnd("*A: x"), "\n");
}

TEST(MediaregQueueLock, OneLockFilePerQueueOfAScheduler) {
  const std::string path = QueueLockPath("/run/lock", "/run/cups/cups.sock", "KX230");
  EXPECT_EQ(path.rfind("/run/lock/mediareg-", 0), 0u) << path;
  EXPECT_EQ(path.substr(path.size() - 5), ".lock") << path;
  // The scheduler does not tell queue names apart by case: neither does the lock.
  EXPECT_EQ(QueueLockPath("/run/lock", "/run/cups/cups.sock", "kx230"), path);
  EXPECT_NE(QueueLockPath("/run/lock", "/run/cups/cups.sock", "KX231"), path);
  EXPECT_NE(QueueLockPath("/run/lock", "/tmp/private/sock", "KX230"), path);
  // The server and the queue are kept apart: "a" + "bc" is not "ab" + "c".
  EXPECT_NE(QueueLockPath("/tmp", "a", "bc"), QueueLockPath("/tmp", "ab", "c"));
}

}  // namespace
