#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <string_view>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "modelio/file_system.hpp"
#include "modelio/records.hpp"
#include "modelio/workspace.hpp"
#include "file_size_limit.hpp"
#include "temp_workspace.hpp"

namespace {

using modelio::file_status;
using modelio::model_error;
using testsupport::temp_workspace;

// The message of the model_error `f` raises; empty when it raises none.
template <class F>
std::string failure_of(F&& f) {
  try {
    f();
  } catch (const model_error& e) {
    return e.what();
  }
  return "";
}

TEST(ReadRecord, LineEndingsShortRecordsAndCommas) {
  temp_workspace ws;
  ws.write("in.txt", "2010,1,2,3\r\n\n2015       12.5\r\n2016 7 8 9");
  auto f = modelio::open_file("in.txt", file_status::old_file);
  const modelio::record_reading annual{modelio::annual_layout(), {}, {}};
  modelio::text4 year;
  float a = -1, b = -1, c = -1;
  modelio::read_record(f, annual, year, a, b, c);  // comma ends the field: first real is empty
  EXPECT_EQ(year.view(), "2010");
  EXPECT_EQ(a, 0.0f);
  EXPECT_EQ(b, 1.0f);
  EXPECT_EQ(c, 2.0f);
  modelio::read_record(f, annual, year, a, b, c);  // blank line
  EXPECT_EQ(year.view(), "    ");
  EXPECT_EQ(a + b + c, 0.0f);
  modelio::read_record(f, annual, year, a, b, c);  // short, CR LF
  EXPECT_EQ(year.view(), "2015");
  EXPECT_EQ(a, 12.5f);
  EXPECT_EQ(b, 0.0f);
  modelio::read_record(f, annual, year, a, b, c);  // last line without line feed
  EXPECT_EQ(year.view(), "2016");
  EXPECT_EQ(a, 789.0f);  // blanks inside a number are ignored
  EXPECT_EQ(failure_of([&] { modelio::read_record(f, annual, year, a, b, c); }),
            "in.txt: record 5: missing: the file has 4");
  modelio::close_file(f);
}

TEST(ReadRecord, CarriageReturnOnlyBeforeALineFeedEndsTheLine) {
  temp_workspace ws;
  ws.write("cr.txt", "ab\r\r\ncd\r");
  auto f = modelio::open_file("cr.txt", file_status::old_file);
  const auto a4_layout = modelio::layout("(A4)");
  const modelio::record_reading a4{a4_layout, {}, {}};
  modelio::text4 t;
  modelio::read_record(f, a4, t);
  EXPECT_EQ(t.view(), "ab\r ");  // one CR before the LF dropped, the other kept
  modelio::read_record(f, a4, t);
  EXPECT_EQ(t.view(), "cd\r ");  // no line feed follows: the CR is text
}

// A field that cannot be read is named in plain words first, the format
// after them; a record the file lacks names the count that asked for it.
TEST(ReadRecord, FailuresSayWhatTheFieldIsAndWhatWasWrong) {
  temp_workspace ws;
  ws.write("bad.txt", "2015       12x4\n1.5\n99999\n");
  auto f = modelio::open_file("bad.txt", file_status::old_file);
  modelio::text4 year;
  float a, b, c;
  const auto production = modelio::reading_of<modelio::production_record>();
  EXPECT_EQ(failure_of([&] { modelio::read_record(f, production, year, a, b, c); }),
            "bad.txt: record 1, columns 5-17 (oil produced): \"       12x4\" is not a number "
            "(F13.0 in (A4,F13.0,F13.0,F13.0))");
  std::int16_t n;
  EXPECT_EQ(failure_of([&] { modelio::read_record(f, modelio::reading_of<modelio::coal_rows_record>(), n); }),
            "bad.txt: record 2, columns 1-2 (rows of the coal table): \"1.\" is not a whole number (I2 in (i2))");
  const auto wide_layout = modelio::layout("(i5)");
  EXPECT_EQ(failure_of([&] { modelio::read_record(f, {wide_layout, {}, {}}, n); }),
            "bad.txt: record 3, columns 1-5: \"99999\" is a whole number out of range (I5 in (i5))");

  const struct {
    modelio::record_demand demand;
    const char* cause;
  } missing[] = {
      {{12, "year", modelio::numyears_path, 2},
       "missing: Processing/numyears.txt line 2 asks for 12 years; the file has 3"},
      {{1, "row", modelio::fuel_parameters_path, 3},
       "missing: Processing/fuel_parameters.txt line 3 asks for 1 row; the file has 3"},
      {{3, "line", {}, 0, " (oil, natural gas, coal)"},
       "missing: 3 lines are read (oil, natural gas, coal); the file has 3"},
      {{}, "missing: the file has 3"},
  };
  for (const auto& m : missing) {
    EXPECT_EQ(failure_of([&] { modelio::read_record(f, {wide_layout, {}, m.demand}, n); }),
              std::string("bad.txt: record 4: ") + m.cause);
  }
  ws.write("empty.txt", "");
  auto e = modelio::open_file("empty.txt", file_status::old_file);
  EXPECT_EQ(failure_of([&] { modelio::read_record(e, production, year, a, b, c); }),
            "empty.txt: record 1: missing: the file is empty");
}

// Records read in 64 KiB chunks: one that a chunk ends inside, one longer
// than two chunks and a last one without a line feed come out whole.
TEST(ReadRecord, RecordsAcrossReadChunks) {
  temp_workspace ws;
  const std::string first(65530, 'a');
  const std::string crossing = "2015      12345.";  // bytes 65531 to 65546
  const std::string long_one(150000, 'b');
  ws.write("chunks.txt", first + "\n" + crossing + "\r\n" + long_one + "\nlast");
  auto f = modelio::open_file("chunks.txt", file_status::old_file);
  std::string_view record;
  for (const std::string& expected : {first, crossing, long_one, std::string("last")}) {
    ASSERT_TRUE(f.next_record(record));
    EXPECT_EQ(record.size(), expected.size());
    EXPECT_EQ(record, expected);
  }
  EXPECT_FALSE(f.next_record(record));
  EXPECT_EQ(f.records(), 4);
}

TEST(OpenFile, FailuresNameTheFileAndTheReason) {
  temp_workspace ws;
  ws.make_dir("dir");
  ws.write("a.txt", "x\n");
  EXPECT_EQ(failure_of([] { modelio::open_file("missing.txt", file_status::old_file); }),
            "missing.txt: cannot open for reading: No such file or directory");
  EXPECT_EQ(failure_of([] { modelio::open_file("nodir/out.txt", file_status::unknown_file); }),
            "nodir/out.txt: cannot open for writing: No such file or directory");
  EXPECT_EQ(failure_of([] { modelio::open_file("dir", file_status::unknown_file); }),
            "dir: cannot open for writing: Is a directory");
  EXPECT_EQ(failure_of([] { modelio::open_file("dir", file_status::old_file); }),
            "dir: cannot open for reading: Is a directory");
  auto a = modelio::open_file("a.txt", file_status::old_file);
  // The same file under another spelling is the same open file.
  EXPECT_EQ(failure_of([] { modelio::open_file("./dir/../a.txt", file_status::unknown_file); }),
            "./dir/../a.txt: cannot open: the file is already open in this run");
  modelio::close_file(a);
  EXPECT_EQ(failure_of([] { modelio::open_file("./a.txt", file_status::old_file).close(); }), "");
  EXPECT_EQ(ws.read("a.txt"), "x\n");
}

// What is no regular file is refused at once, naming what it is: a FIFO
// would hold the open until something opened its other end (a reader's open
// waits for a writer, a writer's for a reader), a device would take records
// away or give bytes without end. An alarm turns a wait into a failed test.
TEST(OpenFile, WhatIsNoRegularFileIsRefusedWithoutWaiting) {
  temp_workspace ws;
  ASSERT_EQ(::mkfifo((ws.root() / "fifo").c_str(), 0644), 0);
  std::filesystem::create_symlink("/dev/null", ws.root() / "null.txt");
  std::filesystem::create_symlink("fifo", ws.root() / "to_fifo.txt");
  struct refused {
    const char* name;
    file_status status;
    const char* message;
  } const cases[] = {
      {"fifo", file_status::old_file, "fifo: cannot open for reading: it is a FIFO, not a regular file"},
      {"fifo", file_status::unknown_file, "fifo: cannot open for writing: it is a FIFO, not a regular file"},
      {"to_fifo.txt", file_status::unknown_file, "to_fifo.txt: cannot open for writing: it is a FIFO, not a regular file"},
      {"null.txt", file_status::unknown_file, "null.txt: cannot open for writing: it is a character device, not a regular file"},
      {"null.txt", file_status::old_file, "null.txt: cannot open for reading: it is a character device, not a regular file"},
  };
  ::alarm(10);
  for (const refused& c : cases)
    EXPECT_EQ(failure_of([&] { modelio::open_file(c.name, c.status); }), c.message) << c.name;
  // With a reader at its other end a FIFO opens for writing at once: still refused.
  const int reader = ::open((ws.root() / "fifo").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  EXPECT_EQ(failure_of([] { modelio::open_file("fifo", file_status::unknown_file); }),
            "fifo: cannot open for writing: it is a FIFO, not a regular file");
  ::close(reader);
  ::alarm(0);
  // A regular file is read and written as ever: the open's flag does not stay.
  auto out = modelio::open_file("out.txt", file_status::unknown_file);
  modelio::write_annual_record(out, {modelio::text4("2015"), 1, 2, 3});
  modelio::close_file(out);
  EXPECT_EQ(ws.read("out.txt"), "2015           1.           2.           3.\n");
}

TEST(WriteRecord, UnknownOpenKeepsContentUntilTheFirstRecord) {
  temp_workspace ws;
  std::string hundred;
  for (int i = 0; i < 100; ++i) hundred += "old line " + std::to_string(i) + "\n";
  ws.write("kept.txt", hundred);
  ws.write("cut.txt", hundred);
  {
    auto kept = modelio::open_file("kept.txt", file_status::unknown_file);
    modelio::close_file(kept);
  }
  EXPECT_EQ(ws.read("kept.txt"), hundred);
  auto cut = modelio::open_file("cut.txt", file_status::unknown_file);
  const modelio::text4 year("2015");
  for (float v : {1.0f, 2.0f, 3.0f}) modelio::write_annual_record(cut, {year, v, -v, 1e13f});
  modelio::close_file(cut);
  EXPECT_EQ(ws.read("cut.txt"),
            "2015           1.          -1.*************\n"
            "2015           2.          -2.*************\n"
            "2015           3.          -3.*************\n");
  auto fresh = modelio::open_file("new.txt", file_status::unknown_file);
  modelio::close_file(fresh);
  EXPECT_EQ(ws.read("new.txt"), "");
}

TEST(WriteRecord, AFileThatCannotBeWrittenFailsAtItsFirstRecord) {
  temp_workspace ws;
  const testsupport::file_size_limit nothing_fits(0);
  auto f = modelio::open_file("full.txt", file_status::unknown_file);
  EXPECT_EQ(failure_of([&] { modelio::write_annual_record(f, {modelio::text4("2015"), 1, 2, 3}); }),
            "full.txt: record 1: cannot write: File too large");
}

// A write that fails part of the way (here at a file size limit of 1024
// bytes, found when the buffer is written at close) keeps the whole records
// that reached the file, cuts the one that got only part of the way, and
// names it.
TEST(WriteRecord, AWriteThatFailsPartWayKeepsWholeRecordsOnly) {
  temp_workspace ws;
  std::string failure;
  {
    const testsupport::file_size_limit limit(1024);
    auto f = modelio::open_file("big.txt", file_status::unknown_file);
    for (int i = 0; i < 40; ++i) modelio::write_annual_record(f, {modelio::text4("2015"), 1, 2, 3});
    failure = failure_of([&] { modelio::close_file(f); });
  }
  // 23 records of 44 bytes fit in 1024; the 24th reached the file only in part.
  EXPECT_EQ(failure, "big.txt: record 24: cannot write: File too large");
  const std::string content = ws.read("big.txt");
  EXPECT_EQ(content.size(), 23u * 44u);
  EXPECT_EQ(content.back(), '\n');
}

TEST(WriteRecord, RecordsWrittenBeforeAFailureStayWhole) {
  temp_workspace ws;
  {
    auto f = modelio::open_file("out.txt", file_status::unknown_file);
    for (int i = 0; i < 5000; ++i) modelio::write_annual_record(f, {modelio::text4("2015"), 1, 2, 3});
    // Left open: the end of the run (here the end of the scope) closes it.
  }
  const std::string content = ws.read("out.txt");
  EXPECT_EQ(content.size(), 5000u * 44u);
}

// While it lives, every write goes through and is noted: where in its file
// it started and how long it was.
struct watched_writes {
  struct write_call {
    off_t at;
    std::size_t length;
  };
  static inline std::vector<write_call> calls;
  modelio::file_system_calls saved = modelio::file_system;
  watched_writes() {
    calls.clear();
    modelio::file_system.write = [](int fd, const void* buffer, std::size_t count) {
      const off_t at = ::lseek(fd, 0, SEEK_CUR);
      const ssize_t n = ::write(fd, buffer, count);
      if (fd > 2) calls.push_back({at, count});
      return n;
    };
  }
  watched_writes(const watched_writes&) = delete;
  watched_writes& operator=(const watched_writes&) = delete;
  ~watched_writes() { modelio::file_system = saved; }
};

// A SIGKILL can end a write where it passes from one page of the file into
// the next, and no handler runs to cut the file back. So every write ends
// with a whole record, and a page boundary it crosses lies inside its first
// record: the file then never ends inside another. Records of the stage
// width, of the annual width, and longer than a page (which cannot help
// crossing), over several buffers.
TEST(WriteRecord, EveryWriteEndsWithARecordAndCrossesAPageOnlyInItsFirst) {
  const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  for (const std::size_t width : {std::size_t{60}, std::size_t{43}, page + 100}) {
    SCOPED_TRACE(width);
    temp_workspace ws;
    std::string expected;
    {
      const watched_writes watch;
      auto f = modelio::open_file("out.txt", file_status::unknown_file);
      for (int i = 0; i < 5000; ++i) {
        const std::string record(width, static_cast<char>('a' + i % 26));
        f.append_record(record);
        expected += record + "\n";
      }
      modelio::close_file(f);
      ASSERT_GT(watched_writes::calls.size(), 2u);
    }
    const std::string content = ws.read("out.txt");
    ASSERT_EQ(content, expected);
    off_t next = 0;
    for (const auto& w : watched_writes::calls) {
      const auto at = static_cast<std::size_t>(w.at);
      EXPECT_EQ(w.at, next);
      next = static_cast<off_t>(at + w.length);
      EXPECT_EQ(content[at + w.length - 1], '\n') << "write at " << at;
      const std::size_t first_end = content.find('\n', at) + 1;
      for (std::size_t boundary = (at / page + 1) * page; boundary < at + w.length; boundary += page) {
        if (width < page) {
          EXPECT_LT(boundary, first_end) << "write at " << at << " of " << w.length << " bytes";
        }
      }
      if (width > page) {
        EXPECT_EQ(w.length, width + 1);
      }
    }
  }
}

// While it lives, the system's close closes and then reports EIO.
struct failing_close {
  modelio::file_system_calls saved = modelio::file_system;
  failing_close() {
    modelio::file_system.close = [](int fd) {
      ::close(fd);
      errno = EIO;
      return -1;
    };
  }
  failing_close(const failing_close&) = delete;
  failing_close& operator=(const failing_close&) = delete;
  ~failing_close() { modelio::file_system = saved; }
};

// The system's close fails after the records went out (as a network file
// system may report a lost write): for an output that is a failure, for an
// input it is not.
TEST(WriteRecord, AFailedCloseOfAnOutputIsAFailure) {
  temp_workspace ws;
  ws.write("in.txt", "x\n");
  const failing_close failing;
  auto in = modelio::open_file("in.txt", file_status::old_file);
  EXPECT_EQ(failure_of([&] { modelio::close_file(in); }), "");
  auto out = modelio::open_file("out.txt", file_status::unknown_file);
  for (float v : {1.0f, 2.0f}) modelio::write_annual_record(out, {modelio::text4("2015"), v, v, v});
  EXPECT_EQ(failure_of([&] { modelio::close_file(out); }),
            "out.txt: cannot close after writing 2 records: Input/output error (the file system may not have kept "
            "them all)");
  EXPECT_FALSE(out.is_open());
}

}  // namespace

namespace {

// A failed write writes out what the other open outputs hold in their
// buffers and says how far each got, since they may differ.
TEST(WriteRecord, AFailedWriteSaysHowFarTheOtherOpenOutputsGot) {
  temp_workspace ws;
  ws.write("kept.txt", "an earlier run\n");
  // Room for the three records of a.txt, not for the long one of full.txt.
  const testsupport::file_size_limit limit(200);
  auto a = modelio::open_file("a.txt", file_status::unknown_file);
  auto kept = modelio::open_file("kept.txt", file_status::unknown_file);
  for (int i = 0; i < 3; ++i) modelio::write_annual_record(a, {modelio::text4("2015"), 1, 2, 3});
  auto moved = std::move(a);  // still known as open after a move
  auto full = modelio::open_file("full.txt", file_status::unknown_file);
  EXPECT_EQ(failure_of([&] { full.append_record(std::string(300, 'x')); }),
            "full.txt: record 1: cannot write: File too large; the other output files open hold a.txt 3 "
            "records, kept.txt none written");
  EXPECT_EQ(ws.read("a.txt").size(), 3u * 44u);
  EXPECT_EQ(ws.read("kept.txt"), "an earlier run\n");
}

TEST(ReadRecord, ARecordFarTooLongIsRefusedNotTakenIntoMemory) {
  temp_workspace ws;
  ws.write("long.txt", "2015\n" + std::string(modelio::max_record_length + 1, 'x') + "\n");
  ws.write("limit.txt", std::string(modelio::max_record_length, 'x') + "\n");
  auto f = modelio::open_file("long.txt", file_status::old_file);
  std::string_view record;
  EXPECT_TRUE(f.next_record(record));
  EXPECT_EQ(failure_of([&] { f.next_record(record); }),
            "long.txt: record 2: the record is far too long: no line feed in its first 4 MiB (is it a text file?)");
  auto g = modelio::open_file("limit.txt", file_status::old_file);
  EXPECT_TRUE(g.next_record(record));  // a record of the limit itself is read
  EXPECT_EQ(record.size(), modelio::max_record_length);
}

}  // namespace
