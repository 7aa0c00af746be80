// Writes platform/cp932_table.inc: CP932 as the C library's converter maps it,
// both ways, so that the UTF-8 mode needs no converter at run time.
//
//   cmake --build build --target cp932-table
//
// runs it and writes the file into the source tree (the program writes to
// the file its argument names, or to standard output); the unit test of
// platform/cp932 checks the file against the converter of the machine it runs
// on.  The program stops with a message when the converter maps something
// the tables cannot hold (a character outside the Basic Multilingual Plane,
// two characters for one code), rather than write a table that is wrong.
#include <iconv.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "sjis/sjis.h"

namespace {

constexpr uint16_t kNone = 0xFFFF;

[[noreturn]] void die(const char* what, unsigned value) {
  std::fprintf(stderr, "cp932_table: %s: 0x%04X\n", what, value);
  std::exit(1);
}

// The bytes iconv gives for src, or false when it fails or leaves bytes.
bool convert(iconv_t cd, const std::string& src, std::string& dst) {
  char out[16];
  char* ip = const_cast<char*>(src.data());
  char* op = out;
  size_t il = src.size(), ol = sizeof out;
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  if (iconv(cd, &ip, &il, &op, &ol) == static_cast<size_t>(-1) || il != 0) return false;
  dst.assign(out, static_cast<size_t>(op - out));
  return true;
}

// The one code point of UTF-8 bytes of up to three bytes, or kNone.
uint32_t single_code_point(const std::string& u) {
  auto b = [&](size_t i) { return static_cast<uint32_t>(static_cast<unsigned char>(u[i])); };
  if (u.size() == 1 && b(0) < 0x80) return b(0);
  if (u.size() == 2 && (b(0) & 0xE0) == 0xC0) return (b(0) & 0x1F) << 6 | (b(1) & 0x3F);
  if (u.size() == 3 && (b(0) & 0xF0) == 0xE0)
    return (b(0) & 0x0F) << 12 | (b(1) & 0x3F) << 6 | (b(2) & 0x3F);
  return kNone;
}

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

void print_list(const char* type, const char* name, const std::vector<unsigned>& v) {
  std::printf("const %s %s[] = {", type, name);
  for (size_t i = 0; i < v.size(); ++i) std::printf("%s0x%04X,", i % 8 ? " " : "\n    ", v[i]);
  std::printf("\n};\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && !std::freopen(argv[1], "w", stdout)) {
    std::perror(argv[1]);
    return 1;
  }
  iconv_t to_unicode = iconv_open("UTF-8", "CP932");
  iconv_t from_unicode = iconv_open("CP932", "UTF-8");
  if (to_unicode == reinterpret_cast<iconv_t>(-1) || from_unicode == reinterpret_cast<iconv_t>(-1)) {
    std::fprintf(stderr, "cp932_table: the C library has no CP932 converter\n");
    return 1;
  }
  // The code point of every byte and every pair (kNone: no form, or more
  // than three bytes of UTF-8, which the output never writes).
  std::vector<uint32_t> forward(65536, kNone);
  auto fill = [&](unsigned code) {
    std::string src, dst;
    if (code > 0xFF) src += static_cast<char>(code >> 8);
    src += static_cast<char>(code & 0xFF);
    if (!convert(to_unicode, src, dst) || dst.empty() || dst.size() > 3) return;
    uint32_t cp = single_code_point(dst);
    if (cp == kNone) die("more than one character for a code", code);
    forward[code] = cp;
  };
  for (unsigned b = 0; b < 0x100; ++b)
    if (!is_lead(static_cast<unsigned char>(b))) fill(b);
  for (unsigned b = 0; b < 0x80; ++b)
    if (forward[b] != b) die("a byte below 0x80 is not itself", b);
  for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
    if (!is_lead(static_cast<unsigned char>(lead))) continue;
    for (unsigned trail = 0x40; trail <= 0xFC; ++trail)
      if (is_trail(static_cast<unsigned char>(trail))) fill(lead << 8 | trail);
  }
  // What iconv gives for every character: the code it chose, when that
  // code reads back as the same character; a look-alike otherwise.  The
  // user-defined area U+E000-U+E757 never reaches the table (its
  // characters travel as markers).
  std::vector<uint32_t> chosen(65536, kNone);
  std::vector<unsigned> look_alikes;
  for (uint32_t cp = 0; cp <= 0x10FFFF; ++cp) {
    if ((cp >= 0xD800 && cp <= 0xDFFF) || (cp >= 0xE000 && cp <= 0xE757)) continue;
    std::string dst;
    if (!convert(from_unicode, utf8_of(cp), dst)) continue;
    if (dst.empty()) {  // dropped (the converter drops the tag characters)
      look_alikes.push_back(cp);
      continue;
    }
    if (cp > 0xFFFF) die("a character outside the BMP has a code", cp);
    unsigned code;
    unsigned char b0 = static_cast<unsigned char>(dst[0]);
    if (dst.size() == 1 && !is_lead(b0)) {
      code = b0;
    } else if (dst.size() == 2 && is_lead(b0) && is_trail(static_cast<unsigned char>(dst[1]))) {
      code = b0 << 8 | static_cast<unsigned char>(dst[1]);
    } else {
      die("a character gives no single code", cp);
    }
    if (forward[code] == cp) {
      chosen[code] = cp;
    } else {
      look_alikes.push_back(cp);
    }
  }
  for (unsigned b = 0; b < 0x80; ++b)
    if (chosen[b] != b) die("a character below U+0080 has another code", b);
  // Codes that read as a character whose own code is another one.
  std::vector<unsigned> not_chosen;
  for (unsigned code = 0; code < 65536; ++code)
    if (forward[code] != kNone && chosen[code] == kNone) not_chosen.push_back(code);

  std::printf(
      "// Generated by platform/generate/cp932_table.cpp from the C library's CP932\n"
      "// converter; do not edit.\n\n");
  std::printf("// Code points of the single bytes (0xFFFF: no character).\n");
  std::printf("const uint16_t kCp932Singles[256] = {");
  for (unsigned b = 0; b < 0x100; ++b)
    std::printf("%s0x%04X,", b % 10 ? " " : "\n    ", static_cast<unsigned>(forward[b]));
  std::printf("\n};\n\n");
  std::printf("// Code points of the pairs, by lead (0x81-0x9F, 0xE0-0xFC) and trail - 0x40.\n");
  std::printf("const uint16_t kCp932Pairs[kCp932Leads][kCp932Trails] = {\n");
  for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
    if (!is_lead(static_cast<unsigned char>(lead))) continue;
    std::printf("  {  // 0x%02X", lead);
    for (unsigned trail = 0x40; trail <= 0xFC; ++trail)
      std::printf("%s0x%04X,", (trail - 0x40) % 10 ? " " : "\n    ",
                  static_cast<unsigned>(forward[lead << 8 | trail]));
    std::printf("\n  },\n");
  }
  std::printf("};\n\n");
  std::printf("// Codes whose character is written with another code.\n");
  print_list("uint16_t", "kCp932NotChosen", not_chosen);
  std::printf("\n// Characters written with the code of another character.\n");
  print_list("uint32_t", "kCp932LookAlikes", look_alikes);
  iconv_close(to_unicode);
  iconv_close(from_unicode);
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::perror("cp932_table");
    return 1;
  }
  return 0;
}
