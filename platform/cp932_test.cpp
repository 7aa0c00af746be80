// The CP932 tables against the C library's converter they were made from,
// and the codec's conversion against a conversion through that converter.
#include "platform/cp932.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/utf8.h"

namespace {

class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Converter() {
    if (ok()) iconv_close(cd_);
  }
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  // The whole of src converted, or false.
  bool convert(const std::string& src, std::string& dst) {
    char out[64];
    char* ip = const_cast<char*>(src.data());
    char* op = out;
    size_t il = src.size(), ol = sizeof out;
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd_, &ip, &il, &op, &ol) == static_cast<size_t>(-1) || il != 0) return false;
    dst.assign(out, static_cast<size_t>(op - out));
    return true;
  }
  iconv_t handle() const { return cd_; }

 private:
  iconv_t cd_;
};

std::string utf8_of(uint32_t cp) {
  std::string s;
  if (cp < 0x80) {
    s += static_cast<char>(cp);
  } else if (cp < 0x800) {
    s += static_cast<char>(0xC0 | cp >> 6);
    s += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    s += static_cast<char>(0xE0 | cp >> 12);
    s += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    s += static_cast<char>(0xF0 | cp >> 18);
    s += static_cast<char>(0x80 | (cp >> 12 & 0x3F));
    s += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  }
  return s;
}

std::string bytes_of(uint16_t code) {
  std::string s;
  if (code > 0xFF) s += static_cast<char>(code >> 8);
  s += static_cast<char>(code & 0xFF);
  return s;
}

TEST(Cp932Tables, GiveTheCharacterOfEveryCodeAsTheConverterDoes) {
  Converter to_unicode("UTF-8", "CP932");
  if (!to_unicode.ok()) GTEST_SKIP() << "no CP932 converter";
  for (unsigned code = 0; code < 0x10000; ++code) {
    const bool pair = code > 0xFF;
    const auto lead = static_cast<unsigned char>(code >> 8);
    const auto trail = static_cast<unsigned char>(code & 0xFF);
    std::string want = "\xEF\xBF\xBD";  // no character
    if (pair ? is_lead(lead) && is_trail(trail) : !is_lead(trail)) {
      std::string dst;
      if (to_unicode.convert(bytes_of(static_cast<uint16_t>(code)), dst) && !dst.empty() &&
          dst.size() <= 3)
        want = dst;
    }
    const uint32_t c = cp932_character(static_cast<uint16_t>(code));
    const std::string got = c == kNoCharacter ? "\xEF\xBF\xBD" : utf8_of(c);
    ASSERT_EQ(got, want) << "code 0x" << std::hex << code;
  }
}

TEST(Cp932Tables, GiveTheCodeOfEveryCharacterAsTheConverterDoes) {
  Converter from_unicode("CP932", "UTF-8");
  if (!from_unicode.ok()) GTEST_SKIP() << "no CP932 converter";
  Cp932Codes codes;
  for (uint32_t cp = 0; cp <= 0x10FFFF; ++cp) {
    if ((cp >= 0xD800 && cp <= 0xDFFF) || (cp >= 0xE000 && cp <= 0xE757)) continue;
    std::string dst;
    uint16_t want = Cp932Codes::kNone;
    if (from_unicode.convert(utf8_of(cp), dst)) {
      want = Cp932Codes::kLookAlike;
      if (!dst.empty() && dst.size() <= 2) {
        const auto b0 = static_cast<unsigned char>(dst[0]);
        const uint16_t code = static_cast<uint16_t>(
            dst.size() == 2 ? b0 << 8 | static_cast<unsigned char>(dst[1]) : b0);
        if (cp932_character(code) == cp) want = code;
      }
    }
    ASSERT_EQ(codes.code_of(cp), want) << "U+" << std::hex << cp;
  }
}

// The conversion of text as it was made through the converter: runs through
// iconv, markers for what it lacks, and, when the result does not read back
// as the text, the text again character by character.
class ConverterCodec {
 public:
  ConverterCodec() : in_("CP932", "UTF-8") {}
  bool ok() const { return in_.ok(); }

  void to_cp932(std::string_view s, std::string& out, Utf8Codec::Problem& problem) {
    const size_t start = out.size();
    const Utf8Codec::Problem before = problem;
    convert_piece(s, out, problem);
    if (back(std::string_view(out).substr(start)) == s) return;
    out.resize(start);
    problem = before;
    size_t i = 0;
    while (i < s.size()) {
      size_t n = utf8_sequence_bytes(s.substr(i));
      if (n == 0) {
        convert_piece(s.substr(i, 1), out, problem);
        ++i;
        continue;
      }
      size_t mark = out.size();
      convert_piece(s.substr(i, n), out, problem);
      if (back(std::string_view(out).substr(mark)) != s.substr(i, n)) {
        out.resize(mark);
        put_marker(s.substr(i, n), out, problem);
      }
      i += n;
    }
  }

 private:
  std::string back(std::string_view cp932) {
    std::string r;
    for (size_t i = 0; i < cp932.size(); ++i) {
      const auto b = static_cast<unsigned char>(cp932[i]);
      uint16_t code = b;
      if (is_lead(b) && i + 1 < cp932.size() && is_trail(static_cast<unsigned char>(cp932[i + 1])))
        code = static_cast<uint16_t>(b << 8 | static_cast<unsigned char>(cp932[++i]));
      auto m = text_of_.find(code);
      if (m != text_of_.end()) {
        r += m->second;
        continue;
      }
      const uint32_t c = b < 0x80 ? b : cp932_character(code);
      r += c == kNoCharacter ? "\xEF\xBF\xBD" : utf8_of(c);
    }
    return r;
  }

  void put_marker(std::string_view original, std::string& out, Utf8Codec::Problem& problem) {
    auto found = marker_of_.find(std::string(original));
    uint16_t code = 0;
    if (found != marker_of_.end()) {
      code = found->second;
    } else if (used_ < 1880) {
      const size_t index = 1880 - 1 - used_++;
      const size_t t = index % 188;
      code = static_cast<uint16_t>((0xF0 + index / 188) << 8 | (t < 63 ? 0x40 + t : 0x80 + t - 63));
      marker_of_.emplace(std::string(original), code);
      text_of_.emplace(code, std::string(original));
    }
    if (code == 0) {
      code = 0x81AC;
      if (!problem.any) problem = {true, "not in CP932"};
    }
    out += bytes_of(code);
  }

  void convert_run(std::string_view run, std::string& out, Utf8Codec::Problem& problem) {
    char* ip = const_cast<char*>(run.data());
    size_t il = run.size();
    while (il > 0) {
      size_t old = out.size();
      out.resize(old + il + 16);
      char* op = out.data() + old;
      size_t ol = il + 16;
      size_t r = iconv(in_.handle(), &ip, &il, &op, &ol);
      int e = errno;
      out.resize(static_cast<size_t>(op - out.data()));
      if (r != static_cast<size_t>(-1)) break;
      if (e == E2BIG) continue;
      size_t n = utf8_sequence_bytes(std::string_view(ip, il));
      if (n > 0) {
        put_marker(std::string_view(ip, n), out, problem);
      } else {
        if (!problem.any) problem = {true, "invalid"};
        Utf8Codec::Problem ignored;
        put_marker("\xEF\xBF\xBD", out, ignored);
        n = 1;
      }
      ip += n;
      il -= n;
    }
  }

  void convert_piece(std::string_view s, std::string& out, Utf8Codec::Problem& problem) {
    size_t i = 0;
    while (i < s.size()) {
      size_t j = s.find('\xEE', i);
      if (j == std::string_view::npos) j = s.size();
      convert_run(s.substr(i, j - i), out, problem);
      if (j >= s.size()) break;
      size_t n = utf8_sequence_bytes(s.substr(j));
      auto b = [&](size_t k) { return static_cast<uint32_t>(static_cast<unsigned char>(s[j + k])); };
      if (n == 3 && ((b(0) & 0x0F) << 12 | (b(1) & 0x3F) << 6 | (b(2) & 0x3F)) <= 0xE757) {
        put_marker(s.substr(j, 3), out, problem);
        i = j + 3;
      } else {
        size_t k = j + 1;
        while (k < s.size() && s[k] != '\xEE') ++k;
        convert_run(s.substr(j, k - j), out, problem);
        i = k;
      }
    }
  }

  Converter in_;
  std::unordered_map<std::string, uint16_t> marker_of_;
  std::unordered_map<uint16_t, std::string> text_of_;
  size_t used_ = 0;
};

// Texts in the order a run meets them: the codes (markers included) and
// whether, and for which text first, a problem is reported must agree.
void expect_same_conversion(const std::vector<std::string>& texts) {
  ConverterCodec reference;
  if (!reference.ok()) GTEST_SKIP() << "no CP932 converter";
  Utf8Codec codec;
  for (size_t i = 0; i < texts.size(); ++i) {
    std::string want, got;
    Utf8Codec::Problem want_problem, got_problem;
    reference.to_cp932(texts[i], want, want_problem);
    codec.to_cp932(texts[i], got, got_problem);
    ASSERT_EQ(got, want) << "text " << i;
    ASSERT_EQ(got_problem.any, want_problem.any) << "text " << i;
  }
}

TEST(Cp932Conversion, MarkersAndProblemsAsThroughTheConverter) {
  std::vector<std::string> texts = {
      "plain ASCII\n",
      "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\n",             // 日本語
      "\xF0\x9F\x98\x80 then \xC2\xA5 then \xF0\x9F\x98\x81",  // 😀 ¥ 😁: the look-alike second
      "\xC2\xA5\xE3\x80\x9C\xE2\x80\x94\xE2\x88\x92\xC2\xA2\xC2\xA3\xC2\xAC\xE2\x80\x96",
      "a\xF3\xA0\x80\x81" "b",                  // a tag character, which the converter drops
      "\xEE\x80\x80\xEE\x9D\x97\xEE\x9D\x98",  // U+E000, U+E757, U+E758
      "x\x82\xA0y\xFFz\xE3\x81",               // bytes that are no UTF-8, a cut sequence
      "\xED\xA0\x80\xF4\x90\x80\x80\xC0\xAF",  // a surrogate, beyond U+10FFFF, overlong
      "\xEF\xBF\xBE\xEF\xBB\xBF\xE2\x89\x92\xE2\x88\xB5\xE2\x85\xA0\xE3\x88\xB1",
      "\xC2\xA5 again, \xF0\x9F\x98\x80 again",
  };
  // Enough characters outside CP932 to use up the markers, with look-alikes
  // between them.
  for (unsigned k = 0; k < 40; ++k) {
    std::string t;
    for (unsigned cp = 0x20000 + k * 50; cp < 0x20000 + k * 50 + 50; ++cp) t += utf8_of(cp);
    if (k % 7 == 3) t += "\xC2\xA5\xE3\x80\x9C";
    texts.push_back(t);
  }
  texts.push_back("\xC2\xA5 \xE2\x80\x96 \xF0\x9F\x98\x82");
  expect_same_conversion(texts);
}

TEST(Cp932Conversion, TheCorpusAsThroughTheConverter) {
  // The corpus lies beside the source tree: ../shared/corpus.
  std::string tree(__FILE__);
  tree.erase(tree.rfind("/platform/"));
  for (const char* name : {"ja-prose.utf8", "mixed.utf8"}) {
    std::ifstream f(tree + "/../shared/corpus/" + name, std::ios::binary);
    if (!f) GTEST_SKIP() << "no corpus";
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(f, line)) lines.push_back(line + "\n");
    expect_same_conversion(lines);
  }
}

}  // namespace
