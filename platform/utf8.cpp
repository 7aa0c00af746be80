// UTF-8 at the edges of the run: the conversion tables, the private
// markers, the converting streams and the platform seen through them.
#include "platform/utf8.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "platform/cp932.h"

namespace {

constexpr uint16_t kGeta = 0x81AC;  // 〓, the mark of a character that cannot be shown
constexpr char kReplacement[] = "\xEF\xBF\xBD";  // U+FFFD
constexpr size_t kReadBytes = 16384;    // bytes taken from the file at a time
constexpr size_t kLongLineBytes = 65536;  // a longer line is converted in pieces

bool is_cont(unsigned char b) { return (b & 0xC0) == 0x80; }

// The code point of a well-formed sequence of n bytes.
uint32_t code_point(std::string_view s, size_t n) {
  auto b = [&](size_t i) { return static_cast<uint32_t>(static_cast<unsigned char>(s[i])); };
  if (n == 1) return b(0);
  if (n == 2) return (b(0) & 0x1F) << 6 | (b(1) & 0x3F);
  if (n == 3) return (b(0) & 0x0F) << 12 | (b(1) & 0x3F) << 6 | (b(2) & 0x3F);
  return (b(0) & 0x07) << 18 | (b(1) & 0x3F) << 12 | (b(2) & 0x3F) << 6 | (b(3) & 0x3F);
}

// The user-defined area holds the private markers: 188 trail bytes after
// each lead 0xF0-0xF9.
uint16_t marker_code(size_t index) {
  size_t lead = 0xF0 + index / 188, t = index % 188;
  size_t trail = t < 63 ? 0x40 + t : 0x80 + (t - 63);
  return static_cast<uint16_t>(lead << 8 | trail);
}

long marker_index(uint16_t code) {
  unsigned lead = code >> 8, trail = code & 0xFF;
  if (lead < 0xF0 || lead > 0xF9) return -1;
  long t;
  if (trail >= 0x40 && trail <= 0x7E) {
    t = trail - 0x40;
  } else if (trail >= 0x80 && trail <= 0xFC) {
    t = 63 + (trail - 0x80);
  } else {
    return -1;
  }
  return static_cast<long>(lead - 0xF0) * 188 + t;
}

// A reading layer over another backend: writes and what the stream asks of
// the file itself go to the source unchanged.
class ForwardingBackend : public StreamBackend {
 public:
  explicit ForwardingBackend(StreamBackend& source) : source_(source) {}
  bool write(const char* buf, size_t n) override { return source_.write(buf, n); }
  long long size() override { return source_.size(); }
  std::time_t mtime() override { return source_.mtime(); }
  bool is_terminal() override { return source_.is_terminal(); }
  bool is_char_device() override { return source_.is_char_device(); }
  int fd() const override { return source_.fd(); }

 protected:
  StreamBackend& source_;
};

// Input read through UTF-8: each call converts the next line of the source
// (a very long one in pieces), so that a problem is reported with its line.
class Utf8ReadBackend : public ForwardingBackend {
 public:
  Utf8ReadBackend(Utf8Platform& owner, StreamBackend& source, std::unique_ptr<Stream> keep,
                  std::string name)
      : ForwardingBackend(source), owner_(owner), keep_(std::move(keep)), name_(std::move(name)) {}

  long read(char* buf, size_t n) override {
    for (;;) {
      if (pos_ < out_size_) {
        size_t k = std::min(n, out_size_ - pos_);
        std::memcpy(buf, out_.data() + pos_, k);
        pos_ += k;
        return static_cast<long>(k);
      }
      std::string_view piece;
      long r = next_piece(piece);
      if (r <= 0) return r;
      // A piece whose CP932 bytes are sure to fit goes straight into the
      // caller's buffer; the bytes delivered are the same.
      if (2 * piece.size() <= n) {
        size_t k = convert_piece(piece, buf);
        if (k > 0) return static_cast<long>(k);
        continue;
      }
      if (out_.size() < 2 * piece.size()) out_.resize(2 * piece.size());
      out_size_ = convert_piece(piece, out_.data());
      pos_ = 0;
    }
  }
  long long tell() override {
    long long t = source_.tell();
    return t < 0 ? -1 : t - static_cast<long long>(in_size_ - ipos_);
  }

 private:
  // The next piece of the source, a line or a part of a long one: 1 when
  // there is one, else what the source's read gave.
  long next_piece(std::string_view& piece) {
    size_t end;
    for (;;) {
      if (const void* lf = std::memchr(in_.data() + ipos_, '\n', in_size_ - ipos_)) {
        end = static_cast<size_t>(static_cast<const char*>(lf) - in_.data()) + 1;
        break;
      }
      if (at_end_) {
        if (ipos_ >= in_size_) return 0;
        end = in_size_;
        break;
      }
      if (in_size_ - ipos_ >= kLongLineBytes) {
        end = piece_end();
        break;
      }
      if (ipos_ > 0) {
        std::memmove(in_.data(), in_.data() + ipos_, in_size_ - ipos_);
        in_size_ -= ipos_;
        ipos_ = 0;
      }
      // The string only grows (its bytes beyond in_size_ are room), so that
      // a read does not clear the room first.
      const size_t old = in_size_;
      if (in_.size() < old + kReadBytes) in_.resize(old + kReadBytes);
      long r = source_.read(in_.data() + old, kReadBytes);
      in_size_ = old + static_cast<size_t>(std::max(r, 0L));
      if (r == 0) at_end_ = true;
      if (r < 0) {
        if (ipos_ < in_size_) {
          end = in_size_;
          break;
        }
        return r;
      }
    }
    piece = std::string_view(in_.data() + ipos_, end - ipos_);
    ipos_ = end;
    if (first_) {
      first_ = false;
      if (piece.substr(0, 3) == "\xEF\xBB\xBF") piece.remove_prefix(3);  // a byte-order mark
    }
    return 1;
  }

  // Converts a piece into out (room for twice its bytes), its first problem
  // reported with the line of the source: the count of CP932 bytes.
  size_t convert_piece(std::string_view piece, char* out) {
    Utf8Codec::Problem problem;
    const size_t n = owner_.codec().to_cp932(piece, out, problem);
    ++line_;
    if (problem.any) owner_.report(name_, line_, problem.message);
    if (piece.empty() || piece.back() != '\n') --line_;  // the line goes on in the next piece
    return n;
  }

  // Where a long line without a line feed is cut: before a sequence that
  // may be incomplete.
  size_t piece_end() const {
    size_t end = in_size_;
    for (size_t back = 0; back < 4 && end > ipos_; ++back) {
      unsigned char b = static_cast<unsigned char>(in_[end - 1]);
      if (!is_cont(b)) {
        if (b >= 0xC0) --end;
        break;
      }
      --end;
    }
    return end > ipos_ ? end : in_size_;
  }

  Utf8Platform& owner_;
  std::unique_ptr<Stream> keep_;  // the stream that owns source_, when we own it
  std::string name_;
  std::string in_;   // UTF-8 bytes read, not yet converted from ipos_ to in_size_
  size_t ipos_ = 0, in_size_ = 0;
  std::string out_;  // CP932 bytes of a converted piece, delivered from pos_ to out_size_
  size_t pos_ = 0, out_size_ = 0;
  long line_ = 0;    // lines of the source converted so far
  bool at_end_ = false, first_ = true;
};

// Bytes read ahead first, then the rest of the source.
class PrefixBackend : public ForwardingBackend {
 public:
  PrefixBackend(StreamBackend& source, std::string head)
      : ForwardingBackend(source), head_(std::move(head)) {}
  long read(char* buf, size_t n) override {
    if (pos_ >= head_.size()) return source_.read(buf, n);
    size_t k = std::min(n, head_.size() - pos_);
    std::memcpy(buf, head_.data() + pos_, k);
    pos_ += k;
    if (pos_ >= head_.size()) std::string().swap(head_), pos_ = 0;
    return static_cast<long>(k);
  }
  long long tell() override {
    long long t = source_.tell();
    return t < 0 ? -1 : t - static_cast<long long>(head_.size() - pos_);
  }

 private:
  std::string head_;
  size_t pos_ = 0;
};

// An input opened while the code of the text is still open: its first
// bytes are read ahead and shown to the platform, which may settle the
// code by them; the input is then read, those bytes first, in the code
// settled (as it is when nothing was settled).  A terminal is not read
// ahead: that would wait for the whole of what is typed.
class DetectReadBackend : public ForwardingBackend {
 public:
  DetectReadBackend(Utf8Platform& owner, StreamBackend& source, std::unique_ptr<Stream> keep,
                    std::string name)
      : ForwardingBackend(source), owner_(owner), keep_(std::move(keep)), name_(std::move(name)) {}

  // Reads the sample and settles how the input is read.
  void sample() {
    if (reader_) return;
    std::string head;
    if (!source_.is_terminal()) {
      head.resize(kSampleBytes);
      size_t got = 0;
      bool settled = false;
      while (got < kSampleBytes && !settled) {
        long r = source_.read(head.data() + got, kSampleBytes - got);
        if (r <= 0) break;  // end, error or the interrupt key: judged as far as read
        got += static_cast<size_t>(r);
        // More bytes cannot change what a mark or bytes that are no UTF-8
        // have said: a slow pipe need not be waited for.
        settled = sample_is_settled(std::string_view(head.data(), got));
      }
      head.resize(got);
      owner_.look_at(head, got == kSampleBytes || settled);
    }
    prefix_ = std::make_unique<PrefixBackend>(source_, std::move(head));
    if (owner_.text()) {
      utf8_ = std::make_unique<Utf8ReadBackend>(owner_, *prefix_, nullptr, name_);
      reader_ = utf8_.get();
    } else {
      reader_ = prefix_.get();
    }
  }

  long read(char* buf, size_t n) override {
    sample();
    return reader_->read(buf, n);
  }
  long long tell() override { return reader_ ? reader_->tell() : source_.tell(); }

 private:
  Utf8Platform& owner_;
  std::unique_ptr<Stream> keep_;  // the stream that owns source_, when we own it
  std::string name_;
  std::unique_ptr<PrefixBackend> prefix_;
  std::unique_ptr<Utf8ReadBackend> utf8_;
  StreamBackend* reader_ = nullptr;  // prefix_ or utf8_, once sampled
};

// Standard error for a person: in the UTF-8 mode each chunk written is
// shown in UTF-8; at a UTF-8 terminal outside that mode a chunk that is
// UTF-8 already (a file name of today's system) is left as it is.
// Otherwise the bytes pass unchanged.
class Utf8ErrBackend : public StreamBackend {
 public:
  Utf8ErrBackend(StreamBackend& sink, const Utf8Codec& codec, const bool& text, bool screen)
      : sink_(sink), codec_(codec), text_(text), screen_(screen) {}
  long read(char* buf, size_t n) override { return sink_.read(buf, n); }
  bool write(const char* buf, size_t n) override {
    std::string_view chunk(buf, n);
    if (!text_ && (!screen_ || is_valid_utf8(chunk))) return sink_.write(buf, n);
    std::string text;
    codec_.to_utf8(chunk, text);
    return sink_.write(text.data(), text.size());
  }
  bool is_terminal() override { return sink_.is_terminal(); }
  bool is_char_device() override { return sink_.is_char_device(); }
  int fd() const override { return sink_.fd(); }

 private:
  StreamBackend& sink_;
  const Utf8Codec& codec_;
  const bool& text_;  // the platform's mode, which may be settled later
  bool screen_;       // standard error is a UTF-8 terminal
};

}  // namespace

bool locale_is_utf8(const char* lc_all, const char* lc_ctype, const char* lang) {
  const char* value = nullptr;
  for (const char* v : {lc_all, lc_ctype, lang}) {
    if (v != nullptr && *v != '\0') {
      value = v;
      break;
    }
  }
  if (value == nullptr) return false;
  std::string s(value);
  size_t dot = s.find('.');
  if (dot == std::string::npos) return false;
  std::string codeset = s.substr(dot + 1, s.find('@', dot) - dot - 1);
  std::string folded;
  for (char c : codeset) {
    if (c == '-' || c == '_') continue;
    folded.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
  }
  return folded == "utf8";
}

size_t utf8_sequence_bytes(std::string_view s) {
  if (s.empty()) return 0;
  unsigned char b = static_cast<unsigned char>(s[0]);
  size_t n;
  uint32_t min;
  if (b < 0x80) return 1;
  if (b >= 0xC2 && b <= 0xDF) {
    n = 2;
    min = 0x80;
  } else if (b >= 0xE0 && b <= 0xEF) {
    n = 3;
    min = 0x800;
  } else if (b >= 0xF0 && b <= 0xF4) {
    n = 4;
    min = 0x10000;
  } else {
    return 0;
  }
  if (s.size() < n) return 0;
  for (size_t i = 1; i < n; ++i)
    if (!is_cont(static_cast<unsigned char>(s[i]))) return 0;
  uint32_t cp = code_point(s, n);
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return n;
}

namespace {

// Whether bytes are the first bytes, not all, of a well-formed sequence.
bool is_sequence_start(std::string_view s) {
  unsigned char b = static_cast<unsigned char>(s[0]);
  size_t n = b >= 0xC2 && b <= 0xDF ? 2 : b >= 0xE0 && b <= 0xEF ? 3 : b >= 0xF0 && b <= 0xF4 ? 4 : 0;
  if (n == 0 || s.size() >= n) return false;
  for (size_t k = 1; k < s.size(); ++k) {
    unsigned char c = static_cast<unsigned char>(s[k]);
    unsigned char lo = 0x80, hi = 0xBF;
    if (k == 1) {  // the second byte rules out overlong forms, surrogates and too high codes
      if (b == 0xE0) lo = 0xA0;
      if (b == 0xED) hi = 0x9F;
      if (b == 0xF0) lo = 0x90;
      if (b == 0xF4) hi = 0x8F;
    }
    if (c < lo || c > hi) return false;
  }
  return true;
}

}  // namespace

namespace {

// What a sample holds, for judge_sample and for reading it ahead.
struct SampleFacts {
  bool bom = false;            // it begins with a byte-order mark
  bool high = false;           // a byte of 0x80 or more
  bool fault = false;          // bytes that are no UTF-8
  bool long_sequence = false;  // a sequence of three or four bytes
};

SampleFacts sample_facts(std::string_view s, bool cut) {
  SampleFacts f;
  f.bom = s.substr(0, 3) == "\xEF\xBB\xBF";
  size_t i = 0;
  while (i < s.size()) {
    unsigned char b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
      ++i;
      continue;
    }
    f.high = true;
    size_t n = utf8_sequence_bytes(s.substr(i));
    if (n == 0) {
      // A sequence the end of the sample cut short is no fault of the text.
      if (!(cut && is_sequence_start(s.substr(i)))) f.fault = true;
      break;
    }
    if (n >= 3) f.long_sequence = true;
    i += n;
  }
  return f;
}

}  // namespace

TextCode judge_sample(std::string_view s, bool cut) {
  SampleFacts f = sample_facts(s, cut);
  if (f.bom) return TextCode::kUtf8;
  if (!f.high) return TextCode::kUndecided;
  return !f.fault && f.long_sequence ? TextCode::kUtf8 : TextCode::kShiftJis;
}

bool sample_is_settled(std::string_view s) {
  SampleFacts f = sample_facts(s, true);
  return f.bom || f.fault;
}

bool is_valid_utf8(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    if (static_cast<unsigned char>(s[i]) < 0x80) {
      ++i;
      continue;
    }
    size_t n = utf8_sequence_bytes(s.substr(i));
    if (n == 0) return false;
    i += n;
  }
  return true;
}

namespace {

struct Range {
  uint32_t first, last;
};

bool in_ranges(const Range* r, size_t n, uint32_t cp) {
  // The tables are sorted: a binary search for the last range starting at or before cp.
  size_t lo = 0, hi = n;
  while (lo < hi) {
    size_t mid = (lo + hi) / 2;
    if (r[mid].first <= cp) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  return lo > 0 && cp <= r[lo - 1].last;
}

// Characters a terminal draws in no column of their own: combining marks
// of the common scripts, zero-width spaces and joiners, format
// characters, variation selectors.
constexpr Range kZeroWidth[] = {
    {0x0300, 0x036F}, {0x0483, 0x0489}, {0x0591, 0x05BD}, {0x05BF, 0x05BF}, {0x05C1, 0x05C2},
    {0x05C4, 0x05C5}, {0x05C7, 0x05C7}, {0x0610, 0x061A}, {0x064B, 0x065F}, {0x0670, 0x0670},
    {0x06D6, 0x06DC}, {0x06DF, 0x06E4}, {0x06E7, 0x06E8}, {0x06EA, 0x06ED}, {0x0E31, 0x0E31},
    {0x0E34, 0x0E3A}, {0x0E47, 0x0E4E}, {0x1AB0, 0x1AFF}, {0x1DC0, 0x1DFF}, {0x200B, 0x200F},
    {0x202A, 0x202E}, {0x2060, 0x2064}, {0x20D0, 0x20FF}, {0xFE00, 0xFE0F}, {0xFE20, 0xFE2F},
    {0xFEFF, 0xFEFF}, {0xE0001, 0xE0001}, {0xE0020, 0xE007F}, {0xE0100, 0xE01EF},
};

// East Asian Width W and F (Unicode 15): two columns.
constexpr Range kWide[] = {
    {0x1100, 0x115F},   {0x231A, 0x231B},   {0x2329, 0x232A},   {0x23E9, 0x23EC},
    {0x23F0, 0x23F0},   {0x23F3, 0x23F3},   {0x25FD, 0x25FE},   {0x2614, 0x2615},
    {0x2648, 0x2653},   {0x267F, 0x267F},   {0x2693, 0x2693},   {0x26A1, 0x26A1},
    {0x26AA, 0x26AB},   {0x26BD, 0x26BE},   {0x26C4, 0x26C5},   {0x26CE, 0x26CE},
    {0x26D4, 0x26D4},   {0x26EA, 0x26EA},   {0x26F2, 0x26F3},   {0x26F5, 0x26F5},
    {0x26FA, 0x26FA},   {0x26FD, 0x26FD},   {0x2705, 0x2705},   {0x270A, 0x270B},
    {0x2728, 0x2728},   {0x274C, 0x274C},   {0x274E, 0x274E},   {0x2753, 0x2755},
    {0x2757, 0x2757},   {0x2795, 0x2797},   {0x27B0, 0x27B0},   {0x27BF, 0x27BF},
    {0x2B1B, 0x2B1C},   {0x2B50, 0x2B50},   {0x2B55, 0x2B55},   {0x2E80, 0x303E},
    {0x3041, 0x33FF},   {0x3400, 0x4DBF},   {0x4E00, 0x9FFF},   {0xA000, 0xA4CF},
    {0xA960, 0xA97F},   {0xAC00, 0xD7A3},   {0xE000, 0xE757},   {0xF900, 0xFAFF},
    {0xFE10, 0xFE19},   {0xFE30, 0xFE6F},   {0xFF00, 0xFF60},   {0xFFE0, 0xFFE6},
    {0x16FE0, 0x16FE4}, {0x16FF0, 0x16FF1}, {0x17000, 0x18CD5}, {0x18D00, 0x18D08},
    {0x1AFF0, 0x1B2FF}, {0x1F004, 0x1F004}, {0x1F0CF, 0x1F0CF}, {0x1F18E, 0x1F18E},
    {0x1F191, 0x1F19A}, {0x1F200, 0x1F202}, {0x1F210, 0x1F23B}, {0x1F240, 0x1F248},
    {0x1F250, 0x1F251}, {0x1F260, 0x1F265}, {0x1F300, 0x1F320}, {0x1F32D, 0x1F335},
    {0x1F337, 0x1F37C}, {0x1F37E, 0x1F393}, {0x1F3A0, 0x1F3CA}, {0x1F3CF, 0x1F3D3},
    {0x1F3E0, 0x1F3F0}, {0x1F3F4, 0x1F3F4}, {0x1F3F8, 0x1F43E}, {0x1F440, 0x1F440},
    {0x1F442, 0x1F4FC}, {0x1F4FF, 0x1F53D}, {0x1F54B, 0x1F54E}, {0x1F550, 0x1F567},
    {0x1F57A, 0x1F57A}, {0x1F595, 0x1F596}, {0x1F5A4, 0x1F5A4}, {0x1F5FB, 0x1F64F},
    {0x1F680, 0x1F6C5}, {0x1F6CC, 0x1F6CC}, {0x1F6D0, 0x1F6D2}, {0x1F6D5, 0x1F6D7},
    {0x1F6DC, 0x1F6DF}, {0x1F6EB, 0x1F6EC}, {0x1F6F4, 0x1F6FC}, {0x1F7E0, 0x1F7EB},
    {0x1F7F0, 0x1F7F0}, {0x1F90C, 0x1F93A}, {0x1F93C, 0x1F945}, {0x1F947, 0x1F9FF},
    {0x1FA70, 0x1FA7C}, {0x1FA80, 0x1FA88}, {0x1FA90, 0x1FABD}, {0x1FABF, 0x1FAC5},
    {0x1FACE, 0x1FADB}, {0x1FAE0, 0x1FAE8}, {0x1FAF0, 0x1FAF8}, {0x20000, 0x2FFFD},
    {0x30000, 0x3FFFD},
};

// Letters of the Western scripts (the punctuation of their blocks left out).
constexpr Range kWesternLetters[] = {
    {0x00AA, 0x00AA}, {0x00B5, 0x00B5}, {0x00BA, 0x00BA}, {0x00C0, 0x00D6}, {0x00D8, 0x00F6},
    {0x00F8, 0x02AF}, {0x0370, 0x0373}, {0x0376, 0x0377}, {0x037B, 0x037D}, {0x037F, 0x037F},
    {0x0386, 0x0386}, {0x0388, 0x03FF}, {0x0400, 0x0481}, {0x048A, 0x052F}, {0x0531, 0x0556},
    {0x0561, 0x0587}, {0x10A0, 0x10FF}, {0x1D00, 0x1DBF}, {0x1E00, 0x1FBC}, {0x1FC2, 0x1FCC},
    {0x1FD0, 0x1FDB}, {0x1FE0, 0x1FEC}, {0x1FF2, 0x1FFC}, {0x2C60, 0x2C7F}, {0xA640, 0xA66D},
    {0xA720, 0xA7FF}, {0xAB30, 0xAB6F}, {0xFB00, 0xFB06},
};

}  // namespace

int terminal_columns(uint32_t cp) {
  if (in_ranges(kZeroWidth, std::size(kZeroWidth), cp)) return 0;
  if (in_ranges(kWide, std::size(kWide), cp)) return 2;
  return 1;
}

bool is_western_letter(uint32_t cp) {
  return in_ranges(kWesternLetters, std::size(kWesternLetters), cp) ||
         (cp >= 0x0300 && cp <= 0x036F) || (cp >= 0x1AB0 && cp <= 0x1AFF) ||
         (cp >= 0x1DC0 && cp <= 0x1DFF) || (cp >= 0x20D0 && cp <= 0x20FF) ||
         (cp >= 0xFE20 && cp <= 0xFE2F);
}

// --- Utf8Codec ---

namespace {

// The UTF-8 bytes of a character of the Basic Multilingual Plane into buf;
// their count.
inline size_t encode_bmp(uint32_t c, char* buf) {
  if (c < 0x80) {
    buf[0] = static_cast<char>(c);
    return 1;
  }
  if (c < 0x800) {
    buf[0] = static_cast<char>(0xC0 | c >> 6);
    buf[1] = static_cast<char>(0x80 | (c & 0x3F));
    return 2;
  }
  buf[0] = static_cast<char>(0xE0 | c >> 12);
  buf[1] = static_cast<char>(0x80 | (c >> 6 & 0x3F));
  buf[2] = static_cast<char>(0x80 | (c & 0x3F));
  return 3;
}

}  // namespace

Utf8Codec::Utf8Codec() : markers_(kMarkerCount), shapes_(kMarkerCount) {}

Utf8Codec::~Utf8Codec() = default;

Platform::PrivateShape Utf8Codec::marker_shape(uint16_t code) const {
  long i = marker_index(code);
  if (i < 0) return {};
  return shapes_[static_cast<size_t>(i)];
}

const std::string* Utf8Codec::marker_text(uint16_t code) const {
  long i = marker_index(code);
  if (i < 0 || markers_[static_cast<size_t>(i)].empty()) return nullptr;
  return &markers_[static_cast<size_t>(i)];
}

uint16_t Utf8Codec::marker(std::string_view original, Problem& problem) {
  auto found = marker_of_.find(std::string(original));
  if (found != marker_of_.end()) return found->second;
  if (markers_used_ < kMarkerCount) {
    // From the top of the area down, away from the user's own characters.
    size_t index = kMarkerCount - 1 - markers_used_++;
    uint16_t code = marker_code(index);
    markers_[index] = std::string(original);
    marker_of_.emplace(std::string(original), code);
    size_t n = utf8_sequence_bytes(original);
    uint32_t cp = n ? code_point(original, n) : 0xFFFD;
    shapes_[index] = {true, terminal_columns(cp), is_western_letter(cp)};
    return code;
  }
  if (!problem.any) {
    size_t n = utf8_sequence_bytes(original);
    char text[64];
    std::snprintf(text, sizeof text, "Character not in CP932: U+%04X",
                  static_cast<unsigned>(n ? code_point(original, n) : 0xFFFD));
    problem = {true, text};
  }
  return kGeta;
}

void Utf8Codec::to_cp932(std::string_view s, std::string& out, Problem& problem) {
  // Each byte of the text gives at most two bytes (a marker for a byte that
  // is no UTF-8); the string is cut to what was written at the end.
  const size_t start = out.size();
  out.resize(start + 2 * s.size());
  out.resize(start + to_cp932(s, out.data() + start, problem));
}

size_t Utf8Codec::to_cp932(std::string_view s, char* out, Problem& problem) {
  const Problem before = problem;
  size_t n = convert(s, out, problem, false);
  if (n != kUnclean) return n;
  // A character the converter would write as a look-alike (the yen sign as
  // a backslash, the wave dash as the full-width tilde) would not come back
  // as itself: such characters travel as markers too.  The text is taken
  // again so that markers are handed out in the same order as when the
  // look-alikes are found only after a first conversion.
  problem = before;
  return convert(s, out, problem, true);
}

namespace {

// What the plain loop does with the first byte of a character: a sequence
// of two bytes, or of three whose code point is at least U+1000 and lies
// outside U+D000-U+DFFF (the surrogates among them) and the private use
// area U+E000-U+EFFF (first bytes 0xE1-0xEC and 0xEF), is looked up;
// anything else is left to the caller.
enum class PlainLead : unsigned char { kLeft, kTwo, kThree };

constexpr std::array<PlainLead, 256> make_plain_leads() {
  std::array<PlainLead, 256> t{};
  for (unsigned b = 0xC2; b <= 0xDF; ++b) t[b] = PlainLead::kTwo;
  for (unsigned b = 0xE1; b <= 0xEC; ++b) t[b] = PlainLead::kThree;
  t[0xEF] = PlainLead::kThree;
  return t;
}

constexpr std::array<PlainLead, 256> kPlainLeads = make_plain_leads();

}  // namespace

size_t Utf8Codec::take_plain(std::string_view utf8, char* out, size_t& written) {
  const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
  const auto* end = p + utf8.size();
  char* o = out;
  p = take_plain(p, end, o);
  written = static_cast<size_t>(o - out);
  return static_cast<size_t>(p - reinterpret_cast<const unsigned char*>(utf8.data()));
}

namespace {

// Four bytes as a number, the first the lowest.
inline uint32_t load_le32(const unsigned char* p) {
  if constexpr (std::endian::native == std::endian::little) {
    uint32_t w;
    std::memcpy(&w, p, 4);
    return w;
  } else {
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
  }
}

// Writes a code of one or two bytes at o: the byte after them.  A pair is
// stored at once, lead byte first.
inline char* put_code_bytes(char* o, uint16_t code) {
  if (code > 0xFF) {
    const unsigned char pair[2] = {static_cast<unsigned char>(code >> 8),
                                   static_cast<unsigned char>(code & 0xFF)};
    std::memcpy(o, pair, 2);
    return o + 2;
  }
  *o = static_cast<char>(code);
  return o + 1;
}

// One character at p, when the plain loop covers it, with every check:
// false when it does not (the bytes are left).
inline bool take_one_plain(const unsigned char*& p, const unsigned char* end, char*& o,
                           const uint16_t* codes) {
  if (*p < 0x80) {
    *o++ = static_cast<char>(*p++);
    return true;
  }
  uint32_t cp;
  size_t n;
  const PlainLead lead = kPlainLeads[*p];
  if (lead == PlainLead::kThree) {
    if (end - p < 3 || (p[1] & 0xC0) != 0x80 || (p[2] & 0xC0) != 0x80) return false;
    cp = (p[0] & 0x0Fu) << 12 | (p[1] & 0x3Fu) << 6 | (p[2] & 0x3Fu);
    n = 3;
  } else if (lead == PlainLead::kTwo) {
    if (end - p < 2 || (p[1] & 0xC0) != 0x80) return false;
    cp = (p[0] & 0x1Fu) << 6 | (p[1] & 0x3Fu);
    n = 2;
  } else {
    return false;
  }
  const uint16_t code = codes[cp];
  if (code >= Cp932Codes::kLookAlike) return false;  // a marker or a look-alike
  o = put_code_bytes(o, code);
  p += n;
  return true;
}

}  // namespace

const unsigned char* Utf8Codec::take_plain(const unsigned char* p, const unsigned char* end,
                                           char*& out) {
  char* o = out;
  const uint16_t* codes = nullptr;  // asked for at the first byte that is no ASCII
  for (;;) {
    while (p < end && *p < 0x80) *o++ = static_cast<char>(*p++);  // ASCII is itself
    if (p == end) break;
    if (codes == nullptr) codes = codes_.table();
    // Japanese text is runs of three-byte sequences: while four bytes are
    // left, one load tells the first byte's form and both continuation
    // bytes.  The first bytes 0xE0, 0xED and 0xEE (code points below
    // U+1000, U+D000-U+DFFF, U+E000-U+EFFF) are left to the checked step.
    const unsigned char* const last4 = end - std::min<ptrdiff_t>(end - p, 3);  // p < last4: 4 bytes
    while (p < last4) {
      const uint32_t w = load_le32(p);
      if ((w & 0xC0C0F0u) != 0x8080E0u) break;
      // First bytes 0xE1-0xEC and 0xEF: bits 1-12 and 15 of their low half.
      if ((0x9FFEu >> (w & 0x0Fu) & 1u) == 0) break;
      const uint32_t cp = (w & 0x0Fu) << 12 | (w & 0x3F00u) >> 2 | (w >> 16 & 0x3Fu);
      const uint16_t code = codes[cp];
      if (code >= Cp932Codes::kLookAlike) break;
      o = put_code_bytes(o, code);
      p += 3;
    }
    if (p == end || !take_one_plain(p, end, o, codes)) break;
  }
  out = o;
  return p;
}

size_t Utf8Codec::convert(std::string_view s, char* out, Problem& problem, bool look_alikes) {
  bool clean = true;
  char* o = out;
  auto put = [&o](uint16_t code) {
    if (code > 0xFF) *o++ = static_cast<char>(code >> 8);
    *o++ = static_cast<char>(code & 0xFF);
  };
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  const auto* end = p + s.size();
  while (p < end) {
    if (fast_) {
      // The characters that need no marker and have no fault, in a loop of
      // their own; the rest here, one by one.
      p = take_plain(p, end, o);
      if (p == end) break;
    }
    if (*p < 0x80) {  // ASCII is itself
      *o++ = static_cast<char>(*p++);
      continue;
    }
    uint32_t cp = 0;
    size_t n = 0;
    // Three bytes, the form of Japanese text, decoded here; the rest by
    // utf8_sequence_bytes.
    if (*p >= 0xE0 && *p <= 0xEF && end - p >= 3 && (p[1] & 0xC0) == 0x80 &&
        (p[2] & 0xC0) == 0x80) {
      cp = (p[0] & 0x0Fu) << 12 | (p[1] & 0x3Fu) << 6 | (p[2] & 0x3Fu);
      if (cp >= 0x800 && (cp < 0xD800 || cp > 0xDFFF)) n = 3;
    } else {
      std::string_view rest(reinterpret_cast<const char*>(p), static_cast<size_t>(end - p));
      n = utf8_sequence_bytes(rest);
      if (n > 0) cp = code_point(rest, n);
    }
    if (n == 0) {
      if (!problem.any) {
        char text[64];
        std::snprintf(text, sizeof text, "Invalid UTF-8 byte: 0x%02X", static_cast<unsigned>(*p));
        problem = {true, text};
      }
      Problem ignored;
      put(marker(kReplacement, ignored));
      ++p;
      continue;
    }
    // U+E000-U+E757 would take codes of the markers' area: they become
    // markers themselves.
    const uint16_t code =
        cp >= 0xE000 && cp <= 0xE757 ? Cp932Codes::kNone : codes_.code_of(cp);
    if (code < Cp932Codes::kLookAlike) {
      put(code);
    } else if (code == Cp932Codes::kLookAlike && !look_alikes) {
      clean = false;
    } else {
      put(marker(std::string_view(reinterpret_cast<const char*>(p), n), problem));
    }
    p += n;
  }
  return clean ? static_cast<size_t>(o - out) : kUnclean;
}

std::string Utf8Codec::to_cp932(std::string_view utf8) {
  std::string out;
  Problem problem;
  to_cp932(utf8, out, problem);
  return out;
}

void Utf8Codec::append_code(std::string& out, uint16_t code) const {
  if (code >= 0xF040) {
    if (const std::string* m = marker_text(code)) {
      out += *m;
      return;
    }
  }
  const uint32_t c = cp932_character(code);
  if (c == kNoCharacter) {
    out += kReplacement;
    return;
  }
  char buf[3];
  out.append(buf, encode_bmp(c, buf));
}

size_t Utf8Codec::encode(uint16_t code, char* buf) const {
  if (code >= 0xF040) {
    if (const std::string* m = marker_text(code)) {
      std::memcpy(buf, m->data(), m->size());
      return m->size();
    }
  }
  const uint32_t c = cp932_character(code);
  if (c == kNoCharacter) {
    std::memcpy(buf, kReplacement, 3);
    return 3;
  }
  return encode_bmp(c, buf);
}

void Utf8Codec::put_code(Stream& s, uint16_t code) const {
  char buf[kMaxBytes];
  const size_t n = encode(code, buf);
  for (size_t k = 0; k < n; ++k) s.put_byte(static_cast<unsigned char>(buf[k]));
}

void Utf8Writer::make_forms() {
  // A row of all 256 second bytes for each lead byte, so that the loop
  // needs no test of the trail byte: one that is no trail has count 0.
  // The other bytes share a last row of count 0 (the rows are made zero),
  // so that the loop needs no test of the first byte either.
  forms_ = std::make_unique<Form[]>((cp932_detail::kCp932Leads + 1) * 256);
  const Form* const none = &forms_[cp932_detail::kCp932Leads * 256];
  std::fill(std::begin(rows_), std::end(rows_), none);
  int row = 0;
  for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
    if (!is_lead(static_cast<unsigned char>(lead))) continue;
    Form* forms = &forms_[static_cast<size_t>(row++) * 256];
    rows_[lead] = forms;
    for (unsigned trail = 0; trail <= 0xFF; ++trail) {
      Form& f = forms[trail];
      const auto code = static_cast<uint16_t>(lead << 8 | trail);
      if (!is_trail(static_cast<unsigned char>(trail)) || (code >= 0xF040 && code <= 0xF9FC)) {
        f.count = 0;
        continue;
      }
      // As encode gives it: no marker lies outside the markers' area.
      const uint32_t c = cp932_character(code);
      char buf[Utf8Codec::kMaxBytes];
      size_t n = 3;
      if (c == kNoCharacter) {
        std::memcpy(buf, kReplacement, 3);
      } else {
        n = encode_bmp(c, buf);
      }
      std::memcpy(f.bytes, buf, 3);
      f.count = static_cast<unsigned char>(n);
    }
  }
}

// A form as a word of four bytes in memory order, and its count.
uint32_t Utf8Writer::form_word(const Form& f) {
  uint32_t w;
  std::memcpy(&w, &f, sizeof w);
  return w;
}

unsigned Utf8Writer::form_count(uint32_t w) {
  static_assert(offsetof(Form, count) == 3);
  if constexpr (std::endian::native == std::endian::little) return w >> 24;
  return w & 0xFFu;
}

void Utf8Writer::put_run(Stream& s, std::string_view bytes) {
  if (!forms_) make_forms();
  const Form* const* const rows = rows_;  // a local: the stores into buf do not touch it
  char buf[1024];
  size_t n = 0;
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto* end = p + bytes.size();
  if (lead_ != 0 && p < end) {  // a lead byte left by the run before
    const uint16_t lead = lead_;
    lead_ = 0;
    if (is_trail(*p)) {
      n += codec_.encode(static_cast<uint16_t>(lead << 8 | *p++), buf + n);
    } else {
      n += codec_.encode(lead, buf + n);
    }
  }
  while (p < end) {
    // Each byte of the run gives at most kMaxBytes - 1 bytes of UTF-8 (a
    // pair at most kMaxBytes), and a form is copied as kMaxBytes: a stretch
    // of the run that fits in what is left of buf is converted without a
    // test of the room.
    const size_t room = (sizeof buf - n) / Utf8Codec::kMaxBytes;
    if (room < 2) {
      s.write(std::string_view(buf, n));
      n = 0;
      continue;
    }
    // Before the last byte of the run every byte has one after it.
    const auto* stop = p + std::min<size_t>(static_cast<size_t>(end - p) - 1, room - 1);
    while (p < stop) {
      // Pairs in a loop of their own, two at a time while two fit: a byte
      // below 0x80 or no lead, a byte after a lead that is no trail, and a
      // marker have count 0.  A form is handled as one word (no copy of it
      // on the stack).
      while (p + 2 < stop) {
        const uint32_t f = form_word(rows[p[0]][p[1]]);
        const uint32_t g = form_word(rows[p[2]][p[3]]);
        if (form_count(f) == 0 || form_count(g) == 0) break;
        std::memcpy(buf + n, &f, sizeof f);
        n += form_count(f);
        std::memcpy(buf + n, &g, sizeof g);
        n += form_count(g);
        p += 4;
      }
      while (p < stop) {
        const uint32_t f = form_word(rows[p[0]][p[1]]);
        if (form_count(f) == 0) break;
        std::memcpy(buf + n, &f, sizeof f);
        n += form_count(f);
        p += 2;
      }
      if (p >= stop) break;
      const unsigned char b = *p;
      if (b < 0x80) {
        buf[n++] = static_cast<char>(b);
        ++p;
      } else {
        const Odd odd = put_odd(p, end, buf + n);
        p += odd.taken;
        n += odd.written;
      }
    }
    if (p + 1 == end && n + Utf8Codec::kMaxBytes <= sizeof buf) {  // the last byte
      const Odd odd = put_odd(p, end, buf + n);
      p += odd.taken;
      n += odd.written;
    }
  }
  s.write(std::string_view(buf, n));
}

Utf8Writer::Odd Utf8Writer::put_odd(const unsigned char* p, const unsigned char* end,
                                   char* out) {
  const unsigned char b = *p;
  if (b < 0x80) {
    *out = static_cast<char>(b);
    return {1, 1};
  }
  if (!is_lead(b)) return {1, codec_.encode(b, out)};  // a byte that is no lead
  if (end - p < 2) {
    lead_ = b;  // its trail may begin the next run
    return {1, 0};
  }
  // A lead byte alone (the next byte is taken by itself), or a marker.
  if (!is_trail(p[1])) return {1, codec_.encode(b, out)};
  return {2, codec_.encode(static_cast<uint16_t>(b << 8 | p[1]), out)};
}

void Utf8Codec::to_utf8(std::string_view s, std::string& out) const {
  out.reserve(out.size() + s.size() + s.size() / 2);
  for (size_t i = 0; i < s.size(); ++i) {
    unsigned char b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
      out.push_back(static_cast<char>(b));
    } else if (is_lead(b) && i + 1 < s.size() && is_trail(static_cast<unsigned char>(s[i + 1]))) {
      append_code(out, static_cast<uint16_t>(b << 8 | static_cast<unsigned char>(s[i + 1])));
      ++i;
    } else {
      append_code(out, b);
    }
  }
}

std::string Utf8Codec::to_utf8(std::string_view cp932) const {
  std::string out;
  to_utf8(cp932, out);
  return out;
}

// --- Utf8Platform ---

Utf8Platform::Utf8Platform(Platform& inner, TextCode code, bool screen)
    : inner_(inner), text_(code == TextCode::kUtf8), screen_(screen),
      decided_(code != TextCode::kUndecided), writer_(codec_) {
  Stream& err = inner_.std_err();
  err_ = std::make_unique<Stream>(
      std::make_unique<Utf8ErrBackend>(err.backend(), codec_, text_, screen_ && err.is_terminal()),
      err.binary());
}

Utf8Platform::~Utf8Platform() {
  if (in_) in_->flush();
  if (err_) err_->flush();
}

void Utf8Platform::listen(Utf8Listener* listener) {
  listener_ = listener;
  if (text_ && listener_ != nullptr) listener_->utf8_decided(writer_);
}

void Utf8Platform::decide(bool utf8) {
  if (decided_) return;
  decided_ = true;
  text_ = utf8;
  if (utf8 && listener_ != nullptr) listener_->utf8_decided(writer_);
}

void Utf8Platform::look_at(std::string_view sample, bool cut) {
  if (decided_) return;
  TextCode code = judge_sample(sample, cut);
  if (code != TextCode::kUndecided) decide(code == TextCode::kUtf8);
}

bool Utf8Platform::look_at_file(std::string_view name) {
  FileInfo info;
  if (!inner_.stat(name, info) || !info.is_regular) return false;
  std::unique_ptr<Stream> s = inner_.open(name, OpenMode::kRead, true);
  if (!s) return false;
  std::string head(kSampleBytes, '\0');
  size_t got = 0;
  while (got < kSampleBytes) {
    long r = s->backend().read(head.data() + got, kSampleBytes - got);
    if (r <= 0) break;
    got += static_cast<size_t>(r);
  }
  head.resize(got);
  look_at(head, got == kSampleBytes);
  return true;
}

void Utf8Platform::look_at_std_in() {
  if (decided_) return;
  std_in();
  if (auto* d = dynamic_cast<DetectReadBackend*>(&in_->backend())) d->sample();
}

std::string Utf8Platform::outside(std::string_view name) const {
  return text_ ? codec_.to_utf8(name) : std::string(name);
}

Stream& Utf8Platform::std_in() {
  if (redirected_) return inner_.std_in();
  if (in_) return *in_;
  if (decided_ && !text_) return inner_.std_in();
  in_source_ = &inner_.std_in();
  std::unique_ptr<StreamBackend> reader;
  if (decided_) {
    reader = std::make_unique<Utf8ReadBackend>(*this, in_source_->backend(), nullptr, "(input)");
  } else {
    reader = std::make_unique<DetectReadBackend>(*this, in_source_->backend(), nullptr, "(input)");
  }
  in_ = std::make_unique<Stream>(std::move(reader), in_source_->binary());
  return *in_;
}

Stream* Utf8Platform::redirect_console() {
  Stream& mine = std_in();
  if (&mine == &inner_.std_in()) return inner_.redirect_console();
  Stream* text = inner_.redirect_console();
  if (text == nullptr) return nullptr;
  // The stream we read through goes on carrying the text; when the inner
  // platform has a new standard input now, it is the keyboard.
  if (&inner_.std_in() != in_source_) redirected_ = true;
  return &mine;
}

std::unique_ptr<Stream> Utf8Platform::open(std::string_view name, OpenMode mode, bool binary) {
  std::unique_ptr<Stream> s = inner_.open(outside(name), mode, binary);
  if (!s || (mode != OpenMode::kRead && mode != OpenMode::kReadOwn) || (decided_ && !text_))
    return s;
  StreamBackend& source = s->backend();
  if (!decided_) {
    return std::make_unique<Stream>(
        std::make_unique<DetectReadBackend>(*this, source, std::move(s), std::string(name)),
        binary);
  }
  return std::make_unique<Stream>(
      std::make_unique<Utf8ReadBackend>(*this, source, std::move(s), std::string(name)), binary);
}

bool Utf8Platform::exists(std::string_view name) { return inner_.exists(outside(name)); }

bool Utf8Platform::stat(std::string_view name, FileInfo& info) {
  return inner_.stat(outside(name), info);
}

bool Utf8Platform::rename(std::string_view from, std::string_view to) {
  return inner_.rename(outside(from), outside(to));
}

bool Utf8Platform::remove(std::string_view name) { return inner_.remove(outside(name)); }

std::unique_ptr<Stream> Utf8Platform::make_temporary(std::string_view templ, bool binary,
                                                     std::string& name) {
  std::string made;
  std::unique_ptr<Stream> file = inner_.make_temporary(outside(templ), binary, made);
  if (file) name = text_ ? codec_.to_cp932(made) : made;
  return file;
}

std::optional<std::string> Utf8Platform::get_env(std::string_view name) {
  std::optional<std::string> v = inner_.get_env(outside(name));
  if (v && text_) return codec_.to_cp932(*v);
  return v;
}

void Utf8Platform::set_env(std::string_view name, std::string_view value) {
  inner_.set_env(outside(name), outside(value));
}

int Utf8Platform::run_command(std::string_view command) {
  if (err_) err_->flush();
  return inner_.run_command(outside(command));
}

int Utf8Platform::read_key() {
  if (pending_key_ >= 0) {
    int k = pending_key_;
    pending_key_ = -1;
    return k;
  }
  int k = inner_.read_key();
  if (!(text_ || screen_) || k < 0xC2 || k > 0xF4) return k;
  std::string seq(1, static_cast<char>(k));
  size_t n = k < 0xE0 ? 2 : k < 0xF0 ? 3 : 4;
  while (seq.size() < n) {
    int c = inner_.read_key();
    if (c < 0) break;
    seq.push_back(static_cast<char>(c));
  }
  std::string sjis = codec_.to_cp932(seq);
  if (sjis.empty()) return k;
  if (sjis.size() > 1) pending_key_ = static_cast<unsigned char>(sjis[1]);
  return static_cast<unsigned char>(sjis[0]);
}

void Utf8Platform::console_write(std::string_view bytes) {
  if (text_ || screen_) {
    inner_.console_write(codec_.to_utf8(bytes));
    return;
  }
  inner_.console_write(bytes);
}

void Utf8Platform::report(std::string_view name, long line, const std::string& message) {
  if (listener_ != nullptr) listener_->input_problem(name, line, message);
}
