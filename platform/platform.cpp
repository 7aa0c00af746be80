// Buffered streams, the DOS name mapping and the in-memory platform.
#include "platform/platform.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <cstdint>
#include <set>

#include "sjis/sjis.h"
#include "platform/break_flag.h"

// --- Stream ---

Stream::Stream(std::unique_ptr<StreamBackend> backend, bool binary)
    : backend_(std::move(backend)), binary_(binary) {}

Stream::~Stream() {
  // Nothing may throw from here: errors were reported where they happened
  // or at close(); what is left is flushed quietly.
  on_failure_ = nullptr;
  flush();
}

void Stream::fail(int error) {
  if (error_ != 0) return;
  error_ = error != 0 ? error : EIO;
  if (on_failure_) {
    FailureHandler handler = std::move(on_failure_);
    on_failure_ = nullptr;
    handler(error_);
  }
}

int Stream::close() {
  if (closed_) return error_;
  flush();
  closed_ = true;
  int e = backend_->close();
  if (e != 0) fail(e);
  return error_;
}

bool Stream::fill() {
  if (eof_) return false;
  if (!rbuf_) rbuf_ = std::make_unique<char[]>(kBufferBytes);
  rpos_ = rend_ = 0;
  long n = backend_->read(rbuf_.get(), kBufferBytes);
  if (n == -2) return false;  // interrupted: the caller polls the break flag
  if (n <= 0) {
    eof_ = true;
    return false;
  }
  rend_ = static_cast<size_t>(n);
  return true;
}

int Stream::get_slow() {
  if (rpos_ >= rend_ && !fill()) return -1;
  unsigned char c = static_cast<unsigned char>(rbuf_[rpos_++]);
  if (c != '\r' || binary_) return c;
  // Text mode: CR LF reads as LF; a CR before anything else stays a CR.
  if (rpos_ >= rend_ && !fill()) return '\r';
  if (rbuf_[rpos_] == '\n') {
    ++rpos_;
    return '\n';
  }
  return '\r';
}

bool Stream::get_line(std::string& line, size_t limit) {
  line.clear();
  while (line.size() < limit) {
    int c = get_byte();
    if (c < 0) break;
    line.push_back(static_cast<char>(c));
    if (c == '\n') break;
  }
  return !line.empty();
}

void Stream::put_slow(unsigned char c) {
  if (!wbuf_) {
    wbuf_ = std::make_unique<char[]>(kBufferBytes);
    wcap_ = kBufferBytes;
  }
  if (c == '\n' && !binary_) {
    // Text mode: LF writes as CR LF.
    if (wpos_ + 2 > wcap_) flush();
    wbuf_[wpos_++] = '\r';
    wbuf_[wpos_++] = '\n';
    return;
  }
  if (wpos_ >= wcap_) flush();
  wbuf_[wpos_++] = static_cast<char>(c);
}

void Stream::write(std::string_view bytes) {
  // Runs without a text-mode line feed are copied into the buffer at once;
  // a line feed, a full buffer and the first write go through put_byte, so
  // the buffer is flushed at the same bytes as when writing byte by byte.
  while (!bytes.empty()) {
    size_t run = bytes.size();
    if (!binary_) {
      const void* lf = std::memchr(bytes.data(), '\n', run);
      if (lf) run = static_cast<size_t>(static_cast<const char*>(lf) - bytes.data());
    }
    const size_t n = std::min(run, wcap_ - wpos_);
    if (n == 0) {
      put_byte(static_cast<unsigned char>(bytes[0]));
      bytes.remove_prefix(1);
      continue;
    }
    std::memcpy(wbuf_.get() + wpos_, bytes.data(), n);
    wpos_ += n;
    bytes.remove_prefix(n);
  }
}

void Stream::flush() {
  if (wpos_ == 0) return;
  size_t n = wpos_;
  wpos_ = 0;
  if (error_ != 0) return;  // dropped: the first failure has been reported
  if (closed_) {
    fail(EBADF);
    return;
  }
  errno = 0;
  if (!backend_->write(wbuf_.get(), n)) fail(errno);
}

long long Stream::position() {
  long long t = backend_->tell();
  if (t < 0) return -1;
  return t - static_cast<long long>(rend_ - rpos_) + static_cast<long long>(wpos_);
}

// --- DOS names ---

namespace {

// Lower case of ASCII letters only, trail bytes of double-byte characters
// left alone.
std::string fold_name(std::string_view s) {
  std::string r(s);
  for (size_t i = 0; i < r.size(); ++i) {
    unsigned char b = static_cast<unsigned char>(r[i]);
    if (is_lead(b) && i + 1 < r.size()) {
      ++i;
      continue;
    }
    r[i] = static_cast<char>(ascii_lower(b));
  }
  return r;
}

std::string join_path(const std::string& dir, std::string_view elem) {
  if (dir.empty()) return std::string(elem);
  if (dir.back() == '/') return dir + std::string(elem);
  return dir + "/" + std::string(elem);
}

// "\" becomes "/" except as the trail byte of a double-byte character; a
// drive prefix is dropped.
std::string posix_form(std::string_view name) {
  if (name.size() >= 2 && name[1] == ':' && is_alpha_byte(static_cast<unsigned char>(name[0])))
    name.remove_prefix(2);
  std::string r;
  r.reserve(name.size());
  for (size_t i = 0; i < name.size(); ++i) {
    unsigned char b = static_cast<unsigned char>(name[i]);
    if (is_lead(b) && i + 1 < name.size()) {
      r.push_back(name[i]);
      r.push_back(name[++i]);
    } else {
      r.push_back(b == '\\' ? '/' : name[i]);
    }
  }
  return r;
}

}  // namespace

std::string resolve_dos_path(std::string_view name, DirectoryView& dir) {
  if (name.empty()) return std::string();
  std::string given(name);
  if (dir.exists(given)) return given;
  std::string p = posix_form(name);
  if (p.empty() || dir.exists(p)) return p;

  std::vector<std::string_view> elems;
  std::string_view rest(p);
  std::string cur = rest.front() == '/' ? "/" : "";
  while (!rest.empty()) {
    size_t slash = rest.find('/');
    std::string_view e = rest.substr(0, slash);
    if (!e.empty()) elems.push_back(e);
    if (slash == std::string_view::npos) break;
    rest.remove_prefix(slash + 1);
  }
  for (size_t i = 0; i < elems.size(); ++i) {
    std::string_view e = elems[i];
    std::string exact = join_path(cur, e);
    if (e == "." || e == ".." || dir.exists(exact)) {
      cur = exact;
      continue;
    }
    std::string want = fold_name(e);
    std::string match;
    for (const std::string& entry : dir.list(cur)) {
      if (fold_name(entry) == want) {
        match = entry;
        break;
      }
    }
    if (match.empty()) {
      // Nothing matches: the rest names something not there (yet).
      cur = exact;
      for (size_t j = i + 1; j < elems.size(); ++j) cur = join_path(cur, elems[j]);
      break;
    }
    cur = join_path(cur, match);
  }
  if (p.back() == '/' && !cur.empty() && cur.back() != '/') cur.push_back('/');
  return cur;
}

long long Platform::steady_ms() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// --- MemoryPlatform ---

namespace {

class MemoryReader : public StreamBackend {
 public:
  MemoryReader(std::shared_ptr<std::string> data, const bool* terminal)
      : data_(std::move(data)), terminal_(terminal) {}
  long read(char* buf, size_t n) override {
    size_t left = data_->size() - std::min(pos_, data_->size());
    size_t k = std::min(n, left);
    if (k) std::memcpy(buf, data_->data() + pos_, k);
    pos_ += k;
    return static_cast<long>(k);
  }
  bool write(const char*, size_t) override { return false; }
  long long tell() override { return terminal_ ? -1 : static_cast<long long>(pos_); }
  long long size() override { return terminal_ ? -1 : static_cast<long long>(data_->size()); }
  std::time_t mtime() override { return 0; }
  bool is_terminal() override { return terminal_ && *terminal_; }
  bool is_char_device() override { return is_terminal(); }

 private:
  std::shared_ptr<std::string> data_;
  size_t pos_ = 0;
  const bool* terminal_;  // null for files
};

class MemoryWriter : public StreamBackend {
 public:
  MemoryWriter(std::shared_ptr<std::string> data, const bool* console,
               const int* fails_with = nullptr)
      : data_(std::move(data)), console_(console), fails_with_(fails_with) {}
  long read(char*, size_t) override { return 0; }
  bool write(const char* buf, size_t n) override {
    if (fails_with_ && *fails_with_ != 0) {
      errno = *fails_with_;
      return false;
    }
    data_->append(buf, n);
    return true;
  }
  long long tell() override { return console_ ? -1 : static_cast<long long>(data_->size()); }
  long long size() override { return console_ ? -1 : static_cast<long long>(data_->size()); }
  bool is_terminal() override { return console_ && *console_; }
  bool is_char_device() override { return is_terminal(); }

 private:
  std::shared_ptr<std::string> data_;
  const bool* console_;     // null for files
  const int* fails_with_;   // an errno that writes fail with (0: they do not)
};

class MemoryDirectory : public DirectoryView {
 public:
  explicit MemoryDirectory(const std::map<std::string, std::shared_ptr<std::string>>& files)
      : files_(files) {}
  bool exists(const std::string& path) override {
    std::string p = strip(path);
    if (p.empty()) return true;
    if (files_.count(p)) return true;
    std::string prefix = p + "/";
    auto it = files_.lower_bound(prefix);
    return it != files_.end() && it->first.compare(0, prefix.size(), prefix) == 0;
  }
  std::vector<std::string> list(const std::string& dir) override {
    std::string d = strip(dir);
    std::string prefix = d.empty() ? "" : d + "/";
    std::set<std::string> names;
    for (const auto& [key, value] : files_) {
      if (key.compare(0, prefix.size(), prefix) != 0) continue;
      std::string rest = key.substr(prefix.size());
      names.insert(rest.substr(0, rest.find('/')));
    }
    return {names.begin(), names.end()};
  }

 private:
  static std::string strip(const std::string& p) {
    std::string r = p;
    while (r.size() >= 2 && r.compare(0, 2, "./") == 0) r.erase(0, 2);
    if (r == ".") r.clear();
    while (!r.empty() && r.back() == '/') r.pop_back();
    return r;
  }
  const std::map<std::string, std::shared_ptr<std::string>>& files_;
};

}  // namespace

MemoryPlatform::MemoryPlatform(std::string stdin_bytes)
    : out_bytes_(std::make_shared<std::string>()), err_bytes_(std::make_shared<std::string>()) {
  stdin_ = std::make_unique<Stream>(
      std::make_unique<MemoryReader>(std::make_shared<std::string>(std::move(stdin_bytes)),
                                     &stdin_terminal),
      false);
  stdout_ = std::make_unique<Stream>(
      std::make_unique<MemoryWriter>(out_bytes_, &stdout_console, &stdout_fails_with),
                                     true);
  stderr_ = std::make_unique<Stream>(std::make_unique<MemoryWriter>(err_bytes_, &stderr_terminal),
                                     true);
}

MemoryPlatform::~MemoryPlatform() = default;

std::string MemoryPlatform::find(std::string_view name) {
  MemoryDirectory view(files);
  std::string p = resolve_dos_path(name, view);
  while (p.size() >= 2 && p.compare(0, 2, "./") == 0) p.erase(0, 2);
  return p;
}

std::unique_ptr<Stream> MemoryPlatform::open(std::string_view name, OpenMode mode, bool binary) {
  std::string key = find(name);
  if (key.empty()) return nullptr;
  auto it = files.find(key);
  if (mode == OpenMode::kRead || mode == OpenMode::kReadOwn) {
    if (it == files.end() || !it->second) return nullptr;
    return std::make_unique<Stream>(std::make_unique<MemoryReader>(it->second, nullptr), binary);
  }
  if (it == files.end() || !it->second) {
    it = files.insert_or_assign(key, std::make_shared<std::string>()).first;
  } else if (mode == OpenMode::kWrite) {
    it->second->clear();
  }
  return std::make_unique<Stream>(std::make_unique<MemoryWriter>(it->second, nullptr), binary);
}

bool MemoryPlatform::exists(std::string_view name) {
  MemoryDirectory view(files);
  std::string p = find(name);
  return !p.empty() && view.exists(p);
}

bool MemoryPlatform::stat(std::string_view name, FileInfo& info) {
  std::string key = find(name);
  auto it = files.find(key);
  if (it == files.end()) {
    if (!exists(name)) return false;
    info = FileInfo{0, clock, true, false};
    return true;
  }
  info = FileInfo{static_cast<long long>(it->second->size()), clock, false};
  return true;
}

bool MemoryPlatform::rename(std::string_view from, std::string_view to) {
  std::string a = find(from), b = find(to);
  auto it = files.find(a);
  if (it == files.end() || b.empty() || files.count(b)) return false;
  auto data = it->second;
  files.erase(it);
  files[b] = data;
  return true;
}

bool MemoryPlatform::remove(std::string_view name) { return files.erase(find(name)) > 0; }

std::unique_ptr<Stream> MemoryPlatform::make_temporary(std::string_view templ, bool binary,
                                                       std::string& name) {
  std::string t(templ);
  size_t x = t.size();
  while (x > 0 && t.size() - x < 6 && t[x - 1] == 'X') --x;
  if (t.size() - x < 6 || refuse_temporaries) return nullptr;
  for (;;) {
    std::string digits = std::to_string(++temp_counter_);
    digits = std::string(6 - std::min<size_t>(6, digits.size()), '0') + digits.substr(0, 6);
    std::string made = t.substr(0, x) + digits;
    if (!files.count(find(made))) {
      auto data = std::make_shared<std::string>();
      files[find(made)] = data;
      name = made;
      return std::make_unique<Stream>(std::make_unique<MemoryWriter>(data, nullptr), binary);
    }
  }
}

// A file's identity is its buffer: names sharing one buffer are links.
std::optional<FileIdentity> MemoryPlatform::identity(std::string_view name) {
  auto it = files.find(find(name));
  if (it == files.end()) return std::nullopt;
  return FileIdentity{0, reinterpret_cast<std::uintptr_t>(it->second.get())};
}

std::unique_ptr<Stream> MemoryPlatform::open_replacement(std::string_view name,
                                                         std::string& temp) {
  std::string key = find(name);
  if (!files.count(key)) {
    errno = ENOENT;
    return nullptr;
  }
  std::unique_ptr<Stream> file = make_temporary(key + ".kobXXXXXX", true, temp);
  if (!file) errno = EACCES;
  return file;
}

bool MemoryPlatform::commit_replacement(std::string_view temp, std::string_view name,
                                        std::string_view backup) {
  std::string t(temp), key = find(name), bak = find(backup);
  if (!files.count(t) || !files.count(key) || bak.empty()) return false;
  files[bak] = files[key];
  files[key] = files[t];
  files.erase(t);
  return true;
}

void MemoryPlatform::discard_replacement(std::string_view temp) { files.erase(std::string(temp)); }

std::optional<std::string> MemoryPlatform::get_env(std::string_view name) {
  auto it = env.find(std::string(name));
  if (it == env.end()) return std::nullopt;
  return it->second;
}

void MemoryPlatform::set_env(std::string_view name, std::string_view value) {
  env[std::string(name)] = std::string(value);
}

int MemoryPlatform::run_command(std::string_view command) {
  commands.emplace_back(command);
  if (break_in_command) request_break();
  return command_status;
}

int MemoryPlatform::read_key() {
  if (keys.empty()) return -1;
  int k = keys.front();
  keys.erase(keys.begin());
  return k;
}

std::string MemoryPlatform::out() {
  stdout_->flush();
  return *out_bytes_;
}

std::string MemoryPlatform::err() {
  stderr_->flush();
  return *err_bytes_;
}

std::string join_directory(std::string_view dir, std::string_view name) {
  size_t e = dir.size();
  while (e > 0 && dir[e - 1] == ' ') --e;
  dir = dir.substr(0, e);
  if (dir.empty()) return std::string(name);
  std::string out(dir);
  // A trail byte 0x5C of a double-byte character is no separator.
  if ((out.back() != '\\' && out.back() != '/') || sj_byte_type(out, out.size() - 1) != 0)
    out += '\\';
  out += name;
  return out;
}
