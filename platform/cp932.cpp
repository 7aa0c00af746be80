#include "platform/cp932.h"

#include <algorithm>
#include <iterator>

namespace cp932_detail {
#include "platform/cp932_table.inc"
}  // namespace cp932_detail

using namespace cp932_detail;

void Cp932Codes::build() {
  codes_ = std::make_unique<uint16_t[]>(0x10000);
  std::fill_n(codes_.get(), 0x10000, kNone);
  // Codes are entered in ascending order, the order of the sorted list of
  // codes not chosen: one walk along that list tells which to leave out.
  const uint16_t* not_chosen = std::begin(kCp932NotChosen);
  auto enter = [&](uint16_t code) {
    const uint32_t c = cp932_character(code);
    if (c == kNoCharacter) return;
    while (not_chosen != std::end(kCp932NotChosen) && *not_chosen < code) ++not_chosen;
    if (not_chosen != std::end(kCp932NotChosen) && *not_chosen == code) return;
    codes_[c] = code;
  };
  for (unsigned b = 0; b < 0x100; ++b) enter(static_cast<uint16_t>(b));
  for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
    if (!is_lead(static_cast<unsigned char>(lead))) continue;
    for (unsigned trail = 0x40; trail <= 0xFC; ++trail)
      if (is_trail(static_cast<unsigned char>(trail))) enter(static_cast<uint16_t>(lead << 8 | trail));
  }
  for (uint32_t c : kCp932LookAlikes)
    if (c <= 0xFFFF) codes_[c] = kLookAlike;
}

uint16_t Cp932Codes::beyond_bmp(uint32_t code_point) {
  return std::binary_search(std::begin(kCp932LookAlikes), std::end(kCp932LookAlikes), code_point)
             ? kLookAlike
             : kNone;
}
