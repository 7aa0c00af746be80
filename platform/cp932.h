// CP932 and Unicode both ways, as the C library's converter maps them: the
// tables are made from it once by platform/generate/cp932_table.cpp and kept
// in the tree (platform/cp932_table.inc), so that a run needs no converter and
// pays nothing at start.  Characters of CP932 are all in the Basic
// Multilingual Plane.
#pragma once

#include <cstdint>
#include <memory>

#include "sjis/sjis.h"

// The character of a code that has none.
inline constexpr uint32_t kNoCharacter = 0xFFFF;

namespace cp932_detail {
inline constexpr int kCp932Leads = 60;    // 0x81-0x9F, 0xE0-0xFC
inline constexpr int kCp932Trails = 189;  // 0x40-0xFC (0x7F, no trail, has no character)
extern const uint16_t kCp932Singles[256];
extern const uint16_t kCp932Pairs[kCp932Leads][kCp932Trails];
}  // namespace cp932_detail

// The character of a code (a byte, or lead × 256 + trail); kNoCharacter for
// a lead byte alone, a pair that is no character, or a code CP932 leaves
// empty.
inline uint32_t cp932_character(uint16_t code) {
  using namespace cp932_detail;
  if (code < 0x100) return kCp932Singles[code];
  const unsigned lead = code >> 8, trail = code & 0xFF;
  if (!is_lead(static_cast<unsigned char>(lead)) || !is_trail(static_cast<unsigned char>(trail)))
    return kNoCharacter;
  return kCp932Pairs[lead < 0xE0 ? lead - 0x81 : lead - 0xE0 + 31][trail - 0x40];
}

// The code of a character, from a table made on first use (only the UTF-8
// mode needs it).
class Cp932Codes {
 public:
  // What the converter does with a character.
  static constexpr uint16_t kNone = 0xFFFF;       // it has no code for it
  static constexpr uint16_t kLookAlike = 0xFFFE;  // it writes the code of another
                                                  // character (the yen sign as 0x5C),
                                                  // or drops it (tag characters)

  // The code, kNone or kLookAlike.
  uint16_t code_of(uint32_t code_point) {
    if (code_point > 0xFFFF) return beyond_bmp(code_point);
    if (!codes_) build();
    return codes_[code_point];
  }
  // The codes of the Basic Multilingual Plane by code point, for loops that
  // look up many characters.
  const uint16_t* table() {
    if (!codes_) build();
    return codes_.get();
  }

 private:
  void build();
  static uint16_t beyond_bmp(uint32_t code_point);

  std::unique_ptr<uint16_t[]> codes_;  // by code point of the BMP
};
