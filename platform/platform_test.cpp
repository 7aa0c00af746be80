// Streams in text and binary mode, the DOS name mapping and the in-memory
// platform.
#include "platform/platform.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <set>
#include <string>
#include <vector>

namespace {

// A read stream over bytes, read in chunks of at most `chunk` bytes so that
// a CR LF pair can fall across a refill.
class ChunkReader : public StreamBackend {
 public:
  ChunkReader(std::string data, size_t chunk) : data_(std::move(data)), chunk_(chunk) {}
  long read(char* buf, size_t n) override {
    size_t k = std::min({n, chunk_, data_.size() - pos_});
    data_.copy(buf, k, pos_);
    pos_ += k;
    return static_cast<long>(k);
  }
  bool write(const char*, size_t) override { return false; }
  long long tell() override { return static_cast<long long>(pos_); }

 private:
  std::string data_;
  size_t chunk_;
  size_t pos_ = 0;
};

class StringWriter : public StreamBackend {
 public:
  explicit StringWriter(std::string* out) : out_(out) {}
  long read(char*, size_t) override { return 0; }
  bool write(const char* buf, size_t n) override {
    out_->append(buf, n);
    return true;
  }

 private:
  std::string* out_;
};

// Accepts `room` bytes, then fails as a full disk does; counts the calls.
class FullWriter : public StreamBackend {
 public:
  explicit FullWriter(size_t room) : room_(room) {}
  long read(char*, size_t) override { return 0; }
  bool write(const char*, size_t n) override {
    ++calls;
    if (n > room_) {
      errno = ENOSPC;
      return false;
    }
    room_ -= n;
    return true;
  }
  int close() override { return closed_with; }
  int calls = 0;
  int closed_with = 0;

 private:
  size_t room_;
};

std::string read_all(const std::string& data, bool binary, size_t chunk) {
  Stream s(std::make_unique<ChunkReader>(data, chunk), binary);
  std::string got;
  for (int c; (c = s.get_byte()) >= 0;) got.push_back(static_cast<char>(c));
  return got;
}

TEST(Stream, TextModeReadsCrLfAsLf) {
  struct Case {
    std::string in, want;
  } cases[] = {
      {"abc\r\ndef\r\n", "abc\ndef\n"},
      {"a\rb", "a\rb"},          // a lone CR stays
      {"a\r\r\nb", "a\r\nb"},    // only the CR before the LF goes
      {"a\r", "a\r"},            // CR at the very end
      {"\n\r\n\n", "\n\n\n"},
      {std::string("x\0\r\n\x1a", 5), std::string("x\0\n\x1a", 4)},  // NUL and ^Z are data
  };
  for (const Case& c : cases) {
    for (size_t chunk : {1u, 2u, 3u, 4096u}) {
      EXPECT_EQ(read_all(c.in, false, chunk), c.want) << "chunk " << chunk;
    }
  }
}

TEST(Stream, BinaryModeKeepsEveryByte) {
  std::string data("a\r\nb\r\x1a\xff\0", 9);
  for (size_t chunk : {1u, 5u, 4096u}) EXPECT_EQ(read_all(data, true, chunk), data);
}

TEST(Stream, ModeSwitchesBetweenBytes) {
  Stream s(std::make_unique<ChunkReader>("a\r\nb\r\nc", 100), false);
  EXPECT_EQ(s.get_byte(), 'a');
  EXPECT_EQ(s.get_byte(), '\n');
  s.set_binary(true);
  EXPECT_EQ(s.get_byte(), 'b');
  EXPECT_EQ(s.get_byte(), '\r');
  EXPECT_EQ(s.get_byte(), '\n');
  EXPECT_EQ(s.get_byte(), 'c');
  EXPECT_EQ(s.get_byte(), -1);
  EXPECT_EQ(s.get_byte(), -1);
  EXPECT_TRUE(s.at_end());
}

TEST(Stream, LongInputCrossesRefills) {
  std::string in, want;
  for (int i = 0; i < 5000; ++i) {
    in += "line\r\n";
    want += "line\n";
  }
  EXPECT_EQ(read_all(in, false, 8192), want);
  EXPECT_EQ(read_all(in, false, 4095), want);
}

// A read cut short by the interrupt key, then the data.
class InterruptedReader : public StreamBackend {
 public:
  long read(char* buf, size_t) override {
    if (calls_++ == 0) return -2;
    if (calls_ > 2) return 0;
    buf[0] = 'x';
    return 1;
  }
  bool write(const char*, size_t) override { return false; }

 private:
  int calls_ = 0;
};

TEST(Stream, InterruptedReadDoesNotEndTheStream) {
  Stream s(std::make_unique<InterruptedReader>(), true);
  EXPECT_EQ(s.get_byte(), -1);  // the caller polls the break flag now
  EXPECT_FALSE(s.at_end());
  EXPECT_EQ(s.get_byte(), 'x');
  EXPECT_EQ(s.get_byte(), -1);
  EXPECT_TRUE(s.at_end());
}

TEST(Stream, PositionCountsRawBytes) {
  Stream s(std::make_unique<ChunkReader>("ab\r\ncd", 100), false);
  EXPECT_EQ(s.position(), 0);
  s.get_byte();
  EXPECT_EQ(s.position(), 1);
  s.get_byte();
  s.get_byte();  // the CR LF pair
  EXPECT_EQ(s.position(), 4);
}

TEST(Stream, TextModeWritesLfAsCrLf) {
  std::string out;
  {
    Stream s(std::make_unique<StringWriter>(&out), false);
    s.write("a\nb\r\n");
  }
  EXPECT_EQ(out, "a\r\nb\r\r\n");
  out.clear();
  {
    Stream s(std::make_unique<StringWriter>(&out), true);
    s.write("a\nb\r\n");
  }
  EXPECT_EQ(out, "a\nb\r\n");
}

TEST(Stream, LargeWritesArriveWhole) {
  std::string out, want;
  {
    Stream s(std::make_unique<StringWriter>(&out), false);
    for (int i = 0; i < 20000; ++i) {
      s.put_byte('x');
      s.put_byte('\n');
      want += "x\r\n";
    }
  }
  EXPECT_EQ(out, want);
}

TEST(Stream, GetLineStopsAtLineFeedOrLimit) {
  Stream s(std::make_unique<ChunkReader>("one\r\ntwo three\nlast", 3), false);
  std::string line;
  ASSERT_TRUE(s.get_line(line, 100));
  EXPECT_EQ(line, "one\n");
  ASSERT_TRUE(s.get_line(line, 3));
  EXPECT_EQ(line, "two");
  ASSERT_TRUE(s.get_line(line, 100));
  EXPECT_EQ(line, " three\n");
  ASSERT_TRUE(s.get_line(line, 100));
  EXPECT_EQ(line, "last");
  EXPECT_FALSE(s.get_line(line, 100));
}

// A directory tree given as a list of paths (directories end in "/").
class FakeTree : public DirectoryView {
 public:
  explicit FakeTree(std::set<std::string> paths) : paths_(std::move(paths)) {}
  bool exists(const std::string& path) override {
    std::string p = strip(path);
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    if (p.empty() || p == "." || p == "/") return true;
    return paths_.count(p) || paths_.count(p + "/");
  }
  std::vector<std::string> list(const std::string& path) override {
    std::string dir = strip(path);
    std::string prefix = dir.empty() ? "" : (dir.back() == '/' ? dir : dir + "/");
    std::set<std::string> names;
    for (const std::string& p : paths_) {
      if (p.compare(0, prefix.size(), prefix) != 0 || p.size() == prefix.size()) continue;
      std::string rest = p.substr(prefix.size());
      names.insert(rest.substr(0, rest.find('/')));
    }
    return {names.begin(), names.end()};
  }

 private:
  static std::string strip(const std::string& p) {
    if (p == ".") return "";
    return p.compare(0, 2, "./") == 0 ? p.substr(2) : p;
  }
  std::set<std::string> paths_;
};

TEST(DosPath, MapsSeparatorsAndCase) {
  FakeTree tree({"doc/", "doc/Style.KOB", "doc/sub/", "doc/sub/a.txt", "README", "/abs/",
                 "/abs/File.txt", "x\\y", "\x95\x5c.txt"});
  struct Case {
    const char* name;
    const char* want;
  } cases[] = {
      {"doc/Style.KOB", "doc/Style.KOB"},      // exact
      {"doc\\Style.KOB", "doc/Style.KOB"},     // backslash
      {"DOC\\STYLE.KOB", "doc/Style.KOB"},     // case of every element
      {"doc\\style.kob", "doc/Style.KOB"},
      {"Doc/SUB/A.TXT", "doc/sub/a.txt"},
      {"readme", "README"},
      {"c:\\ABS\\file.TXT", "/abs/File.txt"},  // drive dropped
      {"x\\y", "x\\y"},                        // a name that exists as given
      {"new.txt", "new.txt"},                  // nothing there: kept for creating
      {"DOC\\new.txt", "doc/new.txt"},         // existing directory, new file
      {"nodir\\Sub\\f", "nodir/Sub/f"},        // the rest as given
      {"\x95\x5c.TXT", "\x95\x5c.txt"},        // 0x5C trail byte is no separator
      {"./README", "./README"},
      {".\\Readme", "./README"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(resolve_dos_path(c.name, tree), c.want) << c.name;
}

TEST(DosPath, TrailBytesAreNotFolded) {
  // 0x82 0x61 (full-width A) and 0x82 0x81 (full-width a) are different
  // characters although their trail bytes differ only in ASCII case.
  FakeTree tree({"\x82\x61"});
  EXPECT_EQ(resolve_dos_path("\x82\x81", tree), "\x82\x81");
  EXPECT_EQ(resolve_dos_path("\x82\x61", tree), "\x82\x61");
}

TEST(MemoryPlatform, FilesOpenByDosNames) {
  MemoryPlatform sys;
  sys.files["Dir/Text.TXT"] = std::make_shared<std::string>("a\r\nb");
  auto in = sys.open("dir\\text.txt", OpenMode::kRead, false);
  ASSERT_TRUE(in);
  EXPECT_EQ(in->get_byte(), 'a');
  EXPECT_EQ(in->get_byte(), '\n');
  EXPECT_EQ(in->size(), 4);
  EXPECT_FALSE(sys.open("missing", OpenMode::kRead, false));
  EXPECT_TRUE(sys.exists("DIR"));
  EXPECT_TRUE(sys.exists("dir\\TEXT.txt"));
  EXPECT_FALSE(sys.exists("dir\\other"));
}

TEST(MemoryPlatform, WriteRenameRemove) {
  MemoryPlatform sys;
  {
    auto out = sys.open("a.txt", OpenMode::kWrite, false);
    ASSERT_TRUE(out);
    out->write("x\n");
  }
  EXPECT_EQ(*sys.files["a.txt"], "x\r\n");
  {
    auto out = sys.open("A.TXT", OpenMode::kAppend, true);
    out->write("y\n");
  }
  EXPECT_EQ(*sys.files["a.txt"], "x\r\ny\n");
  EXPECT_TRUE(sys.rename("a.txt", "a.BAK"));
  EXPECT_FALSE(sys.exists("a.txt"));
  EXPECT_TRUE(sys.exists("A.bak"));
  sys.files["b"] = std::make_shared<std::string>();
  EXPECT_FALSE(sys.rename("a.bak", "B"));  // never replaces a file
  EXPECT_TRUE(sys.remove("a.bak"));
  EXPECT_FALSE(sys.remove("a.bak"));
}

TEST(MemoryPlatform, StandardStreams) {
  MemoryPlatform sys("in\r\n");
  EXPECT_EQ(sys.std_in().get_byte(), 'i');
  EXPECT_EQ(sys.std_in().get_byte(), 'n');
  EXPECT_EQ(sys.std_in().get_byte(), '\n');
  EXPECT_EQ(sys.std_in().get_byte(), -1);
  sys.std_out().write("o\n");
  sys.std_err().write("e");
  EXPECT_EQ(sys.out(), "o\n");
  EXPECT_EQ(sys.err(), "e");
  EXPECT_FALSE(sys.std_in().is_terminal());
  sys.stdin_terminal = true;
  EXPECT_TRUE(sys.std_in().is_terminal());
}

TEST(MemoryPlatform, TemporaryFilesAreUniqueAndWrittenThroughTheirStream) {
  MemoryPlatform sys;
  std::string a, b, none = "kept";
  std::unique_ptr<Stream> fa = sys.make_temporary("tmp\\X$XXXXXX", true, a);
  std::unique_ptr<Stream> fb = sys.make_temporary("tmp\\X$XXXXXX", true, b);
  ASSERT_TRUE(fa && fb);
  EXPECT_NE(a, b);
  EXPECT_EQ(a.substr(0, 6), "tmp\\X$");
  EXPECT_TRUE(sys.exists(a));
  fa->write("block\n");
  fa->flush();
  std::unique_ptr<Stream> back = sys.open(a, OpenMode::kReadOwn, true);
  ASSERT_TRUE(back);
  std::string line;
  EXPECT_TRUE(back->get_line(line, 100));
  EXPECT_EQ(line, "block\n");
  EXPECT_EQ(sys.make_temporary("short", true, none), nullptr);
  EXPECT_EQ(none, "kept");
}

}  // namespace

namespace {

TEST(StreamWriteErrors, TheFirstFailureIsReportedOnceAndTheRestDropped) {
  auto backend = std::make_unique<FullWriter>(4);
  FullWriter* raw = backend.get();
  Stream s(std::move(backend), true);
  std::vector<int> reported;
  s.on_write_failure([&](int e) { reported.push_back(e); });
  s.write("abc");
  s.flush();
  EXPECT_TRUE(reported.empty());
  s.write(std::string(10000, 'x'));  // the buffer fills and fails
  s.flush();
  s.write("more");
  s.flush();
  ASSERT_EQ(reported, std::vector<int>{ENOSPC});
  EXPECT_EQ(s.write_error(), ENOSPC);
  EXPECT_EQ(raw->calls, 2);  // nothing is written after the failure
  EXPECT_EQ(s.close(), ENOSPC);
  EXPECT_EQ(reported.size(), 1u);
}

TEST(StreamWriteErrors, AFailedCloseIsAWriteError) {
  auto backend = std::make_unique<FullWriter>(100);
  backend->closed_with = EIO;
  Stream s(std::move(backend), true);
  int reported = 0;
  s.on_write_failure([&](int e) { reported = e; });
  s.write("abc");
  EXPECT_EQ(s.close(), EIO);
  EXPECT_EQ(reported, EIO);
  EXPECT_TRUE(s.closed());
  EXPECT_EQ(s.close(), EIO);  // closing again changes nothing
}

}  // namespace
