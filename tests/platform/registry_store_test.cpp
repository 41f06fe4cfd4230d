#include "platform/registry_store.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "tests/support/fault_file_ops.h"
#include "tests/support/test_env.h"

namespace {

constexpr const char* kKey = "\\Software\\Mirevant\\ZarvaneVesk\\Config";
constexpr const char* kHklm = RegistryStore::kMachine;

TEST(RegistryStore, ReadingAMissingFileCreatesNothing) {
  auto dir = zvtest::MakeTempDir();
  RegistryStore store(dir / "sub" / "x.reg");
  std::string s;
  EXPECT_FALSE(store.ReadString(kHklm, kKey, "InstDir", s));
  EXPECT_FALSE(store.KeyExists(kHklm, kKey));
  EXPECT_FALSE(std::filesystem::exists(dir / "sub"));
}

TEST(RegistryStore, TypedValuesRoundTripThroughTheFile) {
  auto file = zvtest::MakeTempDir() / "x.reg";
  {
    RegistryStore store(file);
    ASSERT_TRUE(store.WriteString(kHklm, kKey, "Text", "a \"quoted\" C:\\path"));
    ASSERT_TRUE(store.WriteDword(kHklm, kKey, "Count", 0xFFFE7961u));
    ASSERT_TRUE(store.WriteBinary(kHklm, kKey, "Blob", {0x00, 0x10, 0xff}));
  }
  std::string text = zvtest::ReadFileBytes(file);
  EXPECT_NE(text.find("[HKEY_LOCAL_MACHINE\\Software\\Mirevant\\ZarvaneVesk\\Config]"), std::string::npos);
  EXPECT_NE(text.find("\"Count\"=dword:fffe7961"), std::string::npos);
  EXPECT_NE(text.find("\"Blob\"=hex:00,10,ff"), std::string::npos);

  RegistryStore back(file);
  std::string s;
  uint32_t d = 0;
  std::vector<uint8_t> b;
  ASSERT_TRUE(back.ReadString(kHklm, kKey, "text", s));  // names are case-insensitive
  EXPECT_EQ(s, "a \"quoted\" C:\\path");
  ASSERT_TRUE(back.ReadDword(kHklm, kKey, "Count", d));
  EXPECT_EQ(d, 0xFFFE7961u);
  ASSERT_TRUE(back.ReadBinary(kHklm, kKey, "Blob", b));
  EXPECT_EQ(b, (std::vector<uint8_t>{0x00, 0x10, 0xff}));
}

TEST(RegistryStore, WrongTypeReadsAsMissing) {
  auto file = zvtest::MakeTempDir() / "x.reg";
  RegistryStore store(file);
  store.WriteDword(kHklm, kKey, "Latitude", 5);
  std::vector<uint8_t> b;
  std::string s;
  EXPECT_FALSE(store.ReadBinary(kHklm, kKey, "Latitude", b));
  EXPECT_FALSE(store.ReadString(kHklm, kKey, "Latitude", s));
}

TEST(RegistryStore, SaveKeepsForeignValuesSectionsAndContinuedHexLines) {
  auto file = zvtest::MakeTempDir() / "x.reg";
  zvtest::WriteFileBytes(file,
                         "Windows Registry Editor Version 5.00\r\n\r\n"
                         "[HKEY_CURRENT_USER\\Software\\Other]\r\n"
                         "\"Keep\"=\"me\"\r\n\r\n"
                         "[HKEY_LOCAL_MACHINE\\Software\\Mirevant\\ZarvaneVesk\\Config]\r\n"
                         "\"InstDir\"=\"/opt/zv\"\r\n"
                         "\"Long\"=hex:01,02,\\\r\n  03,04\r\n"
                         "\"Broken\"=dword:zz\r\n");
  RegistryStore store(file);
  std::vector<uint8_t> b;
  ASSERT_TRUE(store.ReadBinary(kHklm, kKey, "Long", b));
  EXPECT_EQ(b, (std::vector<uint8_t>{1, 2, 3, 4}));
  uint32_t d;
  EXPECT_FALSE(store.ReadDword(kHklm, kKey, "Broken", d));
  ASSERT_TRUE(store.WriteDword(kHklm, kKey, "New", 7));

  RegistryStore back(file);
  std::string s;
  ASSERT_TRUE(back.ReadString(RegistryStore::kUser, "\\Software\\Other", "Keep", s));
  EXPECT_EQ(s, "me");
  ASSERT_TRUE(back.ReadString(kHklm, kKey, "InstDir", s));
  EXPECT_EQ(s, "/opt/zv");
  ASSERT_TRUE(back.ReadBinary(kHklm, kKey, "Long", b));
  EXPECT_EQ(b.size(), 4u);
  ASSERT_TRUE(back.ReadDword(kHklm, kKey, "New", d));
  EXPECT_EQ(d, 7u);
}

TEST(RegistryStore, FailedSaveLeavesTheOldFileAndSaysSo) {
  auto dir = zvtest::MakeTempDir();
  auto file = dir / "x.reg";
  RegistryStore store(file);
  ASSERT_TRUE(store.WriteDword(kHklm, kKey, "A", 1));
  std::string before = zvtest::ReadFileBytes(file);
  bool wrote;
  {
    zvtest::ScopedFileSizeLimit full(16);
    wrote = store.WriteString(kHklm, kKey, "A", std::string(200, 'x'));
  }
  EXPECT_FALSE(wrote);
  EXPECT_FALSE(store.LastSaveOk());
  EXPECT_EQ(zvtest::ReadFileBytes(file), before);
  // Nothing of the failed attempt is left beside the file.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1);
}

TEST(RegistryStore, BatchWritesTheFileOnce) {
  auto file = zvtest::MakeTempDir() / "x.reg";
  RegistryStore store(file);
  {
    RegistryStore::Batch batch(store);
    store.WriteDword(kHklm, kKey, "A", 1);
    store.WriteDword(kHklm, kKey, "B", 2);
    EXPECT_FALSE(std::filesystem::exists(file));
  }
  EXPECT_TRUE(store.LastSaveOk());
  RegistryStore back(file);
  uint32_t d;
  EXPECT_TRUE(back.ReadDword(kHklm, kKey, "B", d));
}

// ---- damaged and hand-edited files: what is on disk afterwards

std::string Reg(const std::string& body) {
  return "Windows Registry Editor Version 5.00\n\n[HKEY_LOCAL_MACHINE\\Software\\Mirevant\\ZarvaneVesk\\Config]\n" +
         body;
}

int CountFiles(const std::filesystem::path& dir) {
  return static_cast<int>(std::distance(std::filesystem::directory_iterator(dir), {}));
}

TEST(RegistrySettingsFile, UndecodableOrUnparsableFileIsMovedAsideNumberedAndTheUserToldOnce) {
  struct Case {
    const char* what;
    std::string bytes;
  };
  const Case cases[] = {
      {"NUL bytes", std::string("\"InstDir\"=\"/opt\"\0\0garbage", 24)},
      {"UTF-16 of odd length", std::string("\xFF\xFE[\0x", 5)},
      {"no key at all", "this is not a settings file\n\"InstDir\"=\"/opt/zv\"\n"},
  };
  for (const Case& c : cases) for (bool earlierSave : {false, true}) {
    SCOPED_TRACE(std::string(c.what) + (earlierSave ? ", after another save" : ", first save"));
    auto dir = zvtest::MakeTempDir();
    auto file = dir / "x.reg";
    zvtest::WriteFileBytes(dir / "x.reg.1.bad", "an earlier one");
    zvtest::WriteFileBytes(file, c.bytes);
    RegistryStore store(file);
    auto notices = store.TakeNotices();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_NE(notices[0].find("x.reg.2.bad"), std::string::npos) << notices[0];
    EXPECT_TRUE(store.TakeNotices().empty());  // once
    EXPECT_EQ(zvtest::ReadFileBytes(dir / "x.reg.2.bad"), c.bytes);
    EXPECT_EQ(zvtest::ReadFileBytes(dir / "x.reg.1.bad"), "an earlier one");
    EXPECT_FALSE(std::filesystem::exists(file));
    ASSERT_TRUE(store.WriteDword(kHklm, kKey, "A", 1));
    EXPECT_EQ(zvtest::ReadFileBytes(dir / "x.reg.2.bad"), c.bytes);
    EXPECT_EQ(CountFiles(dir), 3);
  }
}

TEST(RegistrySettingsFile, UnreadableFileStaysAndEverySaveIsSkippedAndReported) {
  auto dir = zvtest::MakeTempDir();
  auto file = dir / "x.reg";
  const std::string original = Reg("\"InstDir\"=\"/opt/zv\"\n");
  zvtest::WriteFileBytes(file, original);
  {
    // Unreadable at start: nothing may replace it for the whole run.
    std::unique_ptr<RegistryStore> store;
    {
      zvtest::FaultFileOps ops(zvtest::Fault::FailRead, "x.reg");
      ScopedFileOps use(ops);
      store = std::make_unique<RegistryStore>(file);
    }
    EXPECT_EQ(store->TakeNotices().size(), 1u);
    EXPECT_FALSE(store->WriteDword(kHklm, kKey, "A", 1));
    EXPECT_FALSE(store->LastSaveOk());
    EXPECT_FALSE(store->TakeNotices().empty());
    EXPECT_EQ(zvtest::ReadFileBytes(file), original);
  }
  {
    // Readable at start, unreadable when the save reads it again.
    RegistryStore store(file);
    zvtest::FaultFileOps ops(zvtest::Fault::FailRead, "x.reg");
    ScopedFileOps use(ops);
    EXPECT_FALSE(store.WriteDword(kHklm, kKey, "A", 1));
    EXPECT_FALSE(store.TakeNotices().empty());
  }
  EXPECT_EQ(zvtest::ReadFileBytes(file), original);
  EXPECT_EQ(CountFiles(dir), 1);
}

TEST(RegistrySettingsFile, SaveMergesWithValuesEditedByHandWhileRunning) {
  auto file = zvtest::MakeTempDir() / "x.reg";
  zvtest::WriteFileBytes(file, Reg("\"InstDir\"=\"/old\"\n\"Latitude\"=dword:00000001\n\"Gone\"=dword:00000005\n"));
  RegistryStore store(file);
  // The user edits the file while the program runs.
  zvtest::WriteFileBytes(file, Reg("\"InstDir\"=\"/new/home\"\n\"COM1\"=\"/dev/ttyUSB3\"\n"
                                   "\"Latitude\"=dword:00000001\n\"Gone\"=dword:00000005\n"));
  {
    RegistryStore::Batch batch(store);
    ASSERT_TRUE(store.WriteDword(kHklm, kKey, "Latitude", 2));
    ASSERT_TRUE(store.Remove(kHklm, kKey, "Gone"));
  }
  ASSERT_TRUE(store.LastSaveOk());
  EXPECT_EQ(zvtest::ReadFileBytes(file),
            Reg("\"InstDir\"=\"/new/home\"\n\"COM1\"=\"/dev/ttyUSB3\"\n\"Latitude\"=dword:00000002\n"));
  std::string s;
  ASSERT_TRUE(store.ReadString(kHklm, kKey, "InstDir", s));
  EXPECT_EQ(s, "/new/home");
}

TEST(RegistrySettingsFile, Utf16ExportWithByteOrderMarkIsReadAndWrittenBackAsUtf8) {
  auto file = zvtest::MakeTempDir() / "x.reg";
  std::string text = Reg("\"InstDir\"=\"/opt/z\xC3\xA4rv\"\r\n\"DelayStart\"=dword:0000000a\r\n");
  std::string utf16 = "\xFF\xFE";
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == 0xC3) {  // the one non-ASCII letter, U+00E4
      utf16 += std::string("\xE4\0", 2);
      ++i;
      continue;
    }
    utf16 += std::string(1, static_cast<char>(c)) + std::string(1, '\0');
  }
  zvtest::WriteFileBytes(file, utf16);
  RegistryStore store(file);
  EXPECT_TRUE(store.TakeNotices().empty());
  std::string s;
  uint32_t d = 0;
  ASSERT_TRUE(store.ReadString(kHklm, kKey, "InstDir", s));
  EXPECT_EQ(s, "/opt/z\xC3\xA4rv");
  ASSERT_TRUE(store.ReadDword(kHklm, kKey, "DelayStart", d));
  EXPECT_EQ(d, 10u);
  ASSERT_TRUE(store.WriteDword(kHklm, kKey, "New", 1));
  std::string written = zvtest::ReadFileBytes(file);
  EXPECT_EQ(written.find('\0'), std::string::npos);
  EXPECT_NE(written.find("\"InstDir\"=\"/opt/z\xC3\xA4rv\"\r\n"), std::string::npos);
  EXPECT_NE(written.find("\"New\"=dword:00000001\n"), std::string::npos);
}

// A file written on Windows ends its lines in CR LF: a changed value, a new one and a new key end theirs
// so too, and a file with plain line feeds gets plain line feeds. In a file of both, a changed line
// keeps its own end and new lines take the first line's.
TEST(RegistrySettingsFile, EveryLineWrittenKeepsTheFilesLineEnds) {
  const struct {
    const char* what;
    std::string head;    // line end of the version line, the blank line and the key
    std::string values;  // line end of the value lines
  } cases[] = {{"CRLF", "\r\n", "\r\n"}, {"LF", "\n", "\n"}, {"LF head, CRLF values", "\n", "\r\n"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto file = zvtest::MakeTempDir() / "x.reg";
    const std::string head = "Windows Registry Editor Version 5.00" + c.head + c.head +
                             "[HKEY_LOCAL_MACHINE\\Software\\Mirevant\\ZarvaneVesk\\Config]" + c.head;
    const std::string keep = "\"Keep\"=\"as is\"" + c.values + "\"Long\"=hex:01,\\" + c.values;
    zvtest::WriteFileBytes(file, head + "\"Latitude\"=dword:00000001" + c.values + keep);
    RegistryStore store(file);
    {
      RegistryStore::Batch batch(store);
      ASSERT_TRUE(store.WriteDword(kHklm, kKey, "Latitude", 2));
      ASSERT_TRUE(store.WriteDword(kHklm, kKey, "New", 3));
      ASSERT_TRUE(store.WriteString(RegistryStore::kUser, kKey, "Other", "key"));
    }
    ASSERT_TRUE(store.LastSaveOk());
    const std::string& eol = c.head;  // for lines written anew
    EXPECT_EQ(zvtest::ReadFileBytes(file),
              head + "\"Latitude\"=dword:00000002" + c.values + keep + eol + "\"New\"=dword:00000003" + eol + eol +
                  "[HKEY_CURRENT_USER\\Software\\Mirevant\\ZarvaneVesk\\Config]" + eol + "\"Other\"=\"key\"" + eol);
  }
}

// Found by fuzzing: a second mark behind the first was kept as text, written back and then read as a
// mark, so every save changed the file.
TEST(RegistrySettingsFile, RepeatedByteOrderMarksAreAllDroppedSoSavesAreStable) {
  for (std::string mark : {std::string("\xEF\xBB\xBF\xEF\xBB\xBF"), std::string("\xFF\xFE\xFF\xFE", 4)}) {
    std::string body = "\n[" + std::string(kHklm) + kKey + "]\n\"A\"=dword:00000001\n";
    RegistryStore::Document doc;
    std::string bytes = mark;
    if (mark[0] == '\xFF') {
      for (char c : body) bytes += std::string(1, c) + std::string(1, '\0');
    } else {
      bytes += body;
    }
    ASSERT_EQ(RegistryStore::Parse(bytes, doc), RegistryStore::ParseResult::Ok);
    std::string once = RegistryStore::Format(doc);
    EXPECT_NE(once.rfind("\xEF\xBB\xBF", 0), 0u);
    RegistryStore::Document again;
    ASSERT_EQ(RegistryStore::Parse(once, again), RegistryStore::ParseResult::Ok);
    EXPECT_EQ(RegistryStore::Format(again), once);
  }
}

// Found by fuzzing: with a key standing twice in the file, saves went into its last section while
// reads looked only at the first, so a written value did not read back and a removed one stayed.
TEST(RegistrySettingsFile, KeyThatStandsTwiceIsOneKeyForReadsWritesAndRemovals) {
  auto file = zvtest::MakeTempDir() / "x.reg";
  std::string head = "[" + std::string(kHklm) + kKey + "]\n";
  zvtest::WriteFileBytes(file, head + "\"A\"=dword:00000001\n\"C\"=dword:00000003\n\n" + head + "\"A\"=dword:00000002\n");
  RegistryStore store(file);
  uint32_t v = 0;
  ASSERT_TRUE(store.ReadDword(kHklm, kKey, "A", v));
  EXPECT_EQ(v, 2u);  // the later section wins, as on import
  ASSERT_TRUE(store.WriteDword(kHklm, kKey, "B", 7));
  ASSERT_TRUE(store.Remove(kHklm, kKey, "C"));
  RegistryStore again(file);
  EXPECT_TRUE(again.ReadDword(kHklm, kKey, "B", v));
  EXPECT_EQ(v, 7u);
  EXPECT_FALSE(again.ReadDword(kHklm, kKey, "C", v));
  EXPECT_TRUE(again.ReadDword(kHklm, kKey, "A", v));
  EXPECT_EQ(v, 2u);
}

// Found by fuzzing: a key line or a kept line ending in a backslash took the value written after it as
// its continuation at the next start, so the written value was gone.
TEST(RegistrySettingsFile, ValueWrittenAfterALineEndingInABackslashStaysAValue) {
  for (std::string tail : {std::string("]=hex\\\n"), std::string("]\njunk=hex:01,\\\n")}) {
    auto file = zvtest::MakeTempDir() / "x.reg";
    zvtest::WriteFileBytes(file, "[" + std::string(kHklm) + kKey + tail);
    RegistryStore store(file);
    ASSERT_TRUE(store.WriteDword(kHklm, kKey, "B", 2));
    RegistryStore again(file);
    uint32_t b = 0;
    EXPECT_TRUE(again.ReadDword(kHklm, kKey, "B", b)) << tail;
    EXPECT_EQ(b, 2u);
    EXPECT_NE(zvtest::ReadFileBytes(file).find(tail.substr(0, tail.size() - 1)), std::string::npos);
  }
}

// Found by fuzzing: a kept garbage line that begins with the bytes of a UTF-16 mark was written first
// in the file, so the next start read the whole file as UTF-16, failed and set it aside.
TEST(RegistrySettingsFile, KeptLineThatLooksLikeAUtf16MarkStaysUtf8) {
  auto file = zvtest::MakeTempDir() / "x.reg";
  zvtest::WriteFileBytes(file, "\xEF\xBB\xBF\xFE\xFF junk\n[" + std::string(kHklm) + kKey + "]\n\"A\"=dword:00000001\n");
  RegistryStore store(file);
  ASSERT_TRUE(store.WriteDword(kHklm, kKey, "B", 2));
  RegistryStore again(file);
  EXPECT_TRUE(again.TakeNotices().empty());
  uint32_t a = 0, b = 0;
  EXPECT_TRUE(again.ReadDword(kHklm, kKey, "A", a));
  EXPECT_TRUE(again.ReadDword(kHklm, kKey, "B", b));
  EXPECT_EQ(a, 1u);
  EXPECT_EQ(b, 2u);
  EXPECT_NE(zvtest::ReadFileBytes(file).find("\xFE\xFF junk\n"), std::string::npos);
}

TEST(RegistrySettingsFile, TextWithLineBreaksRoundTripsExactlyInHexForm) {
  auto file = zvtest::MakeTempDir() / "x.reg";
  const std::string values[] = {"two\nlines", "crlf\r\nend\r", "caf\xC3\xA9 \xE2\x9A\xA1\n\xF0\x9F\x8C\xA9",
                                std::string("latin1 \xE9\xFF\n", 10)};
  {
    RegistryStore store(file);
    RegistryStore::Batch batch(store);
    for (size_t i = 0; i < std::size(values); ++i) store.WriteString(kHklm, kKey, "V" + std::to_string(i), values[i]);
  }
  std::string text = zvtest::ReadFileBytes(file);
  EXPECT_NE(text.find("\"V0\"=hex(2):74,00,77,00,6f,00,0a,00,6c,00"), std::string::npos) << text;
  RegistryStore back(file);
  for (size_t i = 0; i < std::size(values); ++i) {
    std::string s;
    ASSERT_TRUE(back.ReadString(kHklm, kKey, "V" + std::to_string(i), s));
    EXPECT_EQ(s, values[i]);
  }
  // A hand-written hex(2) value with text beyond ASCII reads whole, not byte by byte.
  auto v = RegistryStore::DecodeValue("hex(2):e4,00,ac,20,00,00");
  ASSERT_TRUE(v.has_value());
  EXPECT_EQ(v->text, "\xC3\xA4\xE2\x82\xAC");
}

TEST(RegistrySettingsFile, CommentsUnknownLinesAndCarriageReturnsStayInPlace) {
  auto file = zvtest::MakeTempDir() / "x.reg";
  const std::string original = Reg(
      "; the user's note\n"
      "\"A\"=dword:00000001\n"
      "[HKEY_LOCAL_MACHINE\\Software\\Broken\n"
      "\"B\"=dword:00000002\n"
      "\"Raw\"=\"x\"\r\r\n"
      "what is this\n"
      "\n"
      "[HKEY_CURRENT_USER\\Software\\Other]\r\n"
      ";tail\r\n");
  zvtest::WriteFileBytes(file, original);
  RegistryStore store(file);
  uint32_t d = 0;
  // The line without its bracket opens no key: B stays under ours.
  ASSERT_TRUE(store.ReadDword(kHklm, kKey, "B", d));
  EXPECT_EQ(d, 2u);
  EXPECT_FALSE(store.KeyExists(kHklm, "\\Software\\Broken"));
  for (int save = 0; save < 3; ++save) ASSERT_TRUE(store.WriteDword(kHklm, kKey, "A", 1));
  ASSERT_TRUE(store.WriteDword(kHklm, kKey, "A", 7));
  std::string expected = original;
  expected.replace(expected.find("\"A\"=dword:00000001"), 18, "\"A\"=dword:00000007");
  EXPECT_EQ(zvtest::ReadFileBytes(file), expected);
}

// A save writes every setting each time: a value the file already holds, in whatever spelling, must
// leave its line as the user or another program wrote it.
TEST(RegistrySettingsFile, WritingTheValueALineHoldsLeavesTheFileByteForByte) {
  auto dword = [](uint32_t d) {
    RegistryStore::Value v;
    v.type = RegistryStore::Type::Dword;
    v.dword = d;
    return v;
  };
  auto text = [](std::string t) {
    RegistryStore::Value v;
    v.text = std::move(t);
    return v;
  };
  auto binary = [](std::vector<uint8_t> b) {
    RegistryStore::Value v;
    v.type = RegistryStore::Type::Binary;
    v.bytes = std::move(b);
    return v;
  };
  struct Case {
    const char* what;
    std::string line;
    RegistryStore::Value value;
  } cases[] = {
      {"the writer's own form with blanks around it", "  \"A\"=dword:00000001\t", dword(1)},
      {"upper-case digits", "\"A\"=dword:0000000A", dword(10)},
      {"hex continued on the next line", "\"A\"=hex:01,02,\\\r\n  03,04\r", binary({1, 2, 3, 4})},
      {"hex with blanks", "\"A\"=hex: 01, 02", binary({1, 2})},
      {"text in the expandable hex form", "\"A\"=hex(2):61,00,62,00,00,00", text("ab")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto file = zvtest::MakeTempDir() / "x.reg";
    const std::string original = Reg(c.line + "\n\"B\"=dword:00000002\n");
    zvtest::WriteFileBytes(file, original);
    RegistryStore store(file);
    {
      RegistryStore::Batch batch(store);
      ASSERT_TRUE(store.Write(kHklm, kKey, "A", c.value));
      ASSERT_TRUE(store.WriteDword(kHklm, kKey, "B", 3));  // so that the save rewrites the file
    }
    ASSERT_TRUE(store.LastSaveOk());
    std::string expected = original;
    expected.replace(expected.find("dword:00000002"), 14, "dword:00000003");
    EXPECT_EQ(zvtest::ReadFileBytes(file), expected);
  }
}

// A value line that cannot be read (a missing quote, a few flipped bytes) is the user's text: the save
// that replaces or removes it first keeps the file as a numbered copy and says so, once.
TEST(RegistrySettingsFile, SaveThatReplacesAnUnreadableValueLineKeepsTheFileAsANumberedCopyFirst) {
  struct Case {
    const char* what;
    std::string line;
    bool remove;
  } cases[] = {
      {"no closing quote", "\"CopyString\"=\"no end", false},
      {"flipped digit", "\"CopyString\"=dword:0000z004", false},
      {"flipped hex byte", "\"CopyString\"=hex:0g,01", false},
      {"unknown type", "\"CopyString\"=dwird:00000004", false},
      {"removed", "\"CopyString\"=\"no end", true},
  };
  for (const Case& c : cases) for (bool earlierSave : {false, true}) {
    SCOPED_TRACE(std::string(c.what) + (earlierSave ? ", after another save" : ", first save"));
    auto dir = zvtest::MakeTempDir();
    auto file = dir / "x.reg";
    zvtest::WriteFileBytes(dir / "x.reg.1.bad", "an earlier one");
    // A damaged line no save touches stays as it is and needs no copy.
    const std::string original =
        Reg(c.line + "\n\"Other\"=dword:00000001\n\n[HKEY_CURRENT_USER\\Software\\Else]\n\"X\"=\"no end\n");
    zvtest::WriteFileBytes(file, original);
    RegistryStore store(file);
    std::string s;
    EXPECT_FALSE(store.ReadString(kHklm, kKey, "CopyString", s));
    EXPECT_TRUE(store.TakeNotices().empty());
    std::string kept = original;
    if (earlierSave) {
      ASSERT_TRUE(store.WriteDword(kHklm, kKey, "Other", 2));
      EXPECT_TRUE(store.TakeNotices().empty());
      EXPECT_EQ(CountFiles(dir), 2);
      kept.replace(kept.find("dword:00000001"), 14, "dword:00000002");
    }

    ASSERT_TRUE(c.remove ? store.Remove(kHklm, kKey, "CopyString") : store.WriteString(kHklm, kKey, "CopyString", "default"));
    auto notices = store.TakeNotices();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_NE(notices[0].find("\"CopyString\""), std::string::npos) << notices[0];
    EXPECT_NE(notices[0].find("x.reg.2.bad"), std::string::npos) << notices[0];
    EXPECT_EQ(zvtest::ReadFileBytes(dir / "x.reg.2.bad"), kept);
    EXPECT_EQ(zvtest::ReadFileBytes(dir / "x.reg.1.bad"), "an earlier one");
    std::string now = zvtest::ReadFileBytes(file);
    EXPECT_EQ(now.find(c.line), std::string::npos);
    EXPECT_NE(now.find("\"X\"=\"no end\n"), std::string::npos);
    // Once: the next saves find nothing more to keep.
    ASSERT_TRUE(store.WriteString(kHklm, kKey, "CopyString", "changed"));
    EXPECT_TRUE(store.TakeNotices().empty());
    EXPECT_EQ(CountFiles(dir), 3);
  }
}

// A value its typed read found of another type is the user's text as much as a garbled line: the save
// that replaces it keeps the file as a copy first. A line mended by hand since the read is not copied
// for, and one no save replaces stays as it is.
TEST(RegistrySettingsFile, SaveThatReplacesAValueReadAsAnotherTypeKeepsTheFileAsACopyFirst) {
  auto dir = zvtest::MakeTempDir();
  auto file = dir / "x.reg";
  const std::string original = Reg("\"A\"=\"55.5\"\n\"B\"=dword:00000037\n\"C\"=hex:05,00\n\"D\"=dword:00000001\n");
  zvtest::WriteFileBytes(file, original);
  RegistryStore store(file);
  uint32_t d = 0;
  std::vector<uint8_t> b;
  std::string s;
  EXPECT_FALSE(store.ReadDword(kHklm, kKey, "A", d));
  EXPECT_FALSE(store.ReadBinary(kHklm, kKey, "B", b));
  EXPECT_FALSE(store.ReadString(kHklm, kKey, "C", s));
  EXPECT_FALSE(store.ReadString(kHklm, kKey, "D", s));
  EXPECT_TRUE(store.TakeNotices().empty());
  const std::string mended = Reg("\"A\"=\"55.5\"\n\"B\"=dword:00000037\n\"C\"=\"fine\"\n\"D\"=dword:00000001\n");
  zvtest::WriteFileBytes(file, mended);
  {
    RegistryStore::Batch batch(store);
    store.WriteDword(kHklm, kKey, "A", 1);
    store.Remove(kHklm, kKey, "B");
    store.WriteString(kHklm, kKey, "C", "mine");
  }
  ASSERT_TRUE(store.LastSaveOk());
  auto notices = store.TakeNotices();
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_NE(notices[0].find("(\"A\", \"B\")"), std::string::npos) << notices[0];
  EXPECT_NE(notices[0].find("x.reg.1.bad"), std::string::npos) << notices[0];
  EXPECT_EQ(zvtest::ReadFileBytes(dir / "x.reg.1.bad"), mended);
  EXPECT_EQ(zvtest::ReadFileBytes(file),
            Reg("\"A\"=dword:00000001\n\"C\"=\"mine\"\n\"D\"=dword:00000001\n"));
  // Once: the lines are now of their types.
  ASSERT_TRUE(store.WriteDword(kHklm, kKey, "A", 2));
  EXPECT_TRUE(store.TakeNotices().empty());
  EXPECT_EQ(CountFiles(dir), 2);
}

TEST(RegistrySettingsFile, RewriteKeepsTheFileMode) {
  auto file = zvtest::MakeTempDir() / "x.reg";
  RegistryStore store(file);
  ASSERT_TRUE(store.WriteDword(kHklm, kKey, "A", 1));
  ASSERT_EQ(::chmod(file.c_str(), 0600), 0);
  ASSERT_TRUE(store.WriteDword(kHklm, kKey, "A", 2));
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
}

TEST(RegistrySettingsFile, EveryFileFaultIsReportedAndTheOldFileKept) {
  using zvtest::Fault;
  for (Fault f : {Fault::FailWrite, Fault::ShortWrite, Fault::NoSpace, Fault::FailRename, Fault::FailFsync}) {
    SCOPED_TRACE(zvtest::FaultName(f));
    auto dir = zvtest::MakeTempDir();
    auto file = dir / "x.reg";
    RegistryStore store(file);
    ASSERT_TRUE(store.WriteString(kHklm, kKey, "A", "before"));
    const std::string before = zvtest::ReadFileBytes(file);
    bool ok;
    {
      zvtest::FaultFileOps ops(f, "x.reg");
      ScopedFileOps use(ops);
      ok = store.WriteString(kHklm, kKey, "A", std::string(5000, 'y'));
      EXPECT_GT(ops.hits, 0);
    }
    if (f == Fault::ShortWrite) {
      EXPECT_TRUE(ok);  // completed
      RegistryStore back(file);
      std::string s;
      ASSERT_TRUE(back.ReadString(kHklm, kKey, "A", s));
      EXPECT_EQ(s, std::string(5000, 'y'));
    } else {
      EXPECT_FALSE(ok);
      EXPECT_FALSE(store.LastSaveOk());
      EXPECT_FALSE(store.TakeNotices().empty());
      EXPECT_EQ(zvtest::ReadFileBytes(file), before);
      // The failed save is retried by the next one.
      ASSERT_TRUE(store.WriteDword(kHklm, kKey, "B", 1));
      RegistryStore back(file);
      std::string s;
      ASSERT_TRUE(back.ReadString(kHklm, kKey, "A", s));
      EXPECT_EQ(s, std::string(5000, 'y'));
    }
    EXPECT_EQ(CountFiles(dir), 1);  // no temporary left behind
  }
}

TEST(OwnTemporaries, OnlyOurPrefixIsRemoved) {
  auto dir = zvtest::MakeTempDir();
  zvtest::WriteFileBytes(dir / ".zvtmp-confdatavk.bin-abcd1234", "left by a crash");
  zvtest::WriteFileBytes(dir / "confdatavk.bin.Xy12ab", "a user's file that looks like an old temporary");
  zvtest::WriteFileBytes(dir / "notes.txt", "mine");
  EXPECT_EQ(RemoveOwnTemporaries(dir), 1);
  EXPECT_EQ(CountFiles(dir), 2);
  EXPECT_FALSE(std::filesystem::exists(dir / ".zvtmp-confdatavk.bin-abcd1234"));
}

}  // namespace
