// Full-width and half-width conversion.
#include "sjis/width.h"

namespace {

// Entry i is the form of byte 0x20 + i, so the order must follow the byte values: '0' is 0x30,
// entry 16, 0x824F.
constexpr std::array<SjCode, kZenAsciiEntries> kInitialZenAscii = {
    0x8140, 0x8149, 0x8168, 0x8194, 0x8190, 0x8193, 0x8195, 0x8166, 0x8169, 0x816A, 0x8196, 0x817B,
    0x8143, 0x817C, 0x8144, 0x815E, 0x824F, 0x8250, 0x8251, 0x8252, 0x8253, 0x8254, 0x8255, 0x8256,
    0x8257, 0x8258, 0x8146, 0x8147, 0x8183, 0x8181, 0x8184, 0x8148, 0x8197, 0x8260, 0x8261, 0x8262,
    0x8263, 0x8264, 0x8265, 0x8266, 0x8267, 0x8268, 0x8269, 0x826A, 0x826B, 0x826C, 0x826D, 0x826E,
    0x826F, 0x8270, 0x8271, 0x8272, 0x8273, 0x8274, 0x8275, 0x8276, 0x8277, 0x8278, 0x8279, 0x816D,
    0x818F, 0x816E, 0x814F, 0x8151, 0x8165, 0x8281, 0x8282, 0x8283, 0x8284, 0x8285, 0x8286, 0x8287,
    0x8288, 0x8289, 0x828A, 0x828B, 0x828C, 0x828D, 0x828E, 0x828F, 0x8290, 0x8291, 0x8292, 0x8293,
    0x8294, 0x8295, 0x8296, 0x8297, 0x8298, 0x8299, 0x829A, 0x816F, 0x8162, 0x8170, 0x8150};

// Entry i belongs to byte 0xA1 + i: 0xB1 is entry 16, 0x8341. The last two entries are the voiced
// marks as characters of their own, used when a mark is not combined.
constexpr std::array<SjCode, kZenKanaEntries> kInitialZenKana = {
    0x8142, 0x8175, 0x8176, 0x8141, 0x8145, 0x8392, 0x8340, 0x8342, 0x8344, 0x8346, 0x8348, 0x8383,
    0x8385, 0x8387, 0x8362, 0x815B, 0x8341, 0x8343, 0x8345, 0x8347, 0x8349, 0x834A, 0x834C, 0x834E,
    0x8350, 0x8352, 0x8354, 0x8356, 0x8358, 0x835A, 0x835C, 0x835E, 0x8360, 0x8363, 0x8365, 0x8367,
    0x8369, 0x836A, 0x836B, 0x836C, 0x836D, 0x836E, 0x8371, 0x8374, 0x8377, 0x837A, 0x837D, 0x837E,
    0x8380, 0x8381, 0x8382, 0x8384, 0x8386, 0x8388, 0x8389, 0x838A, 0x838B, 0x838C, 0x838D, 0x838F,
    0x8393, 0x814A, 0x814B};

// ｳｶｷｸｹｺｻｼｽｾｿﾀﾁﾂﾃﾄﾊﾋﾌﾍﾎ and their voiced full-width forms ヴガギ...ボ.
constexpr std::array<unsigned char, 21> kVoicedBase = {0xB3, 0xB6, 0xB7, 0xB8, 0xB9, 0xBA, 0xBB,
                                                       0xBC, 0xBD, 0xBE, 0xBF, 0xC0, 0xC1, 0xC2,
                                                       0xC3, 0xC4, 0xCA, 0xCB, 0xCC, 0xCD, 0xCE};
// Runs parallel to kVoicedBase: the same index links base and combined form, 0xB6 and 0x834B at
// index 1. A change to one array needs the same change in the other. set_zen does not touch these
// tables.
constexpr std::array<SjCode, 21> kVoicedZen = {0x8394, 0x834B, 0x834D, 0x834F, 0x8351, 0x8353,
                                               0x8355, 0x8357, 0x8359, 0x835B, 0x835D, 0x835F,
                                               0x8361, 0x8364, 0x8366, 0x8368, 0x836F, 0x8372,
                                               0x8375, 0x8378, 0x837B};
// ﾊﾋﾌﾍﾎ and パピプペポ.
constexpr std::array<unsigned char, 5> kSemiVoicedBase = {0xCA, 0xCB, 0xCC, 0xCD, 0xCE};
// Parallel to kSemiVoicedBase in the same way: 0xCA and 0x8370 share index 0.
constexpr std::array<SjCode, 5> kSemiVoicedZen = {0x8370, 0x8373, 0x8376, 0x8379, 0x837C};

constexpr SjCode kVoicedMark = 0xDE;
constexpr SjCode kSemiVoicedMark = 0xDF;

// Index of the table entry of half-width byte h, or -1.
int zen_index(SjCode h) {
  if (h >= 0x20 && h <= 0x7E) return h - 0x20;
  // The kana part starts after the 95 ASCII entries: 0xB6 gives 95 + 21 = 116, and 0xDF gives 157,
  // the last entry.
  if (h >= 0xA1 && h <= 0xDF) return static_cast<int>(kZenAsciiEntries) + h - 0xA1;
  return -1;
}

// The first entry in [from, to) equal to c, or -1.
int find_entry(const WidthState& w, SjCode c, size_t from, size_t to) {
  // Two bytes can share one form after set_zen; the lowest index then wins. The bounds let a
  // caller search only the ASCII or only the kana part.
  for (size_t i = from; i < to; ++i)
    if (w.zen[i] == c) return static_cast<int>(i);
  return -1;
}

// The elements are widened for the comparison and c is not cut down, so a double-byte code cannot
// match a base byte through its low half.
template <size_t N, typename T>
int find_in(const std::array<T, N>& a, SjCode c) {
  for (size_t i = 0; i < N; ++i)
    if (a[i] == c) return static_cast<int>(i);
  return -1;
}

void put_code(std::string& out, SjCode c) {
  // Codes above 0xFF go out high byte first, 0x834B as 83 4B; others take one byte.
  if (c > 0xFF) out.push_back(static_cast<char>(c >> 8));
  out.push_back(static_cast<char>(c & 0xFF));
}

}  // namespace

// Each object gets its own copy of the initial forms, so changes made by set_zen stay within that
// object. The array has no initializer of its own; the two loops together fill it.
WidthState::WidthState() {
  for (size_t i = 0; i < kZenAsciiEntries; ++i) zen[i] = kInitialZenAscii[i];
  for (size_t i = 0; i < kZenKanaEntries; ++i) zen[kZenAsciiEntries + i] = kInitialZenKana[i];
}

SjCode zen_ascii(const WidthState& w, SjCode c) {
  // Kana bytes fail the range test and come back unchanged, which is what separates this from
  // zen_char.
  return c >= 0x20 && c <= 0x7E ? w.zen[c - 0x20] : c;
}

SjCode zen_char(const WidthState& w, SjCode c) {
  int i = zen_index(c);
  return i < 0 ? c : w.zen[i];
}

SjCode zen_voiced(const WidthState& w, SjCode c, SjCode next, bool* consumed) {
  *consumed = false;
  // A shortcut: codes from 0xE0 up are neither bases nor table bytes, so the steps below would
  // return them unchanged too.
  if (c >= 0xE0) return c;
  int i = -1;
  if (next == kSemiVoicedMark) {
    // A mark counts only if this base can take it. 0xB6 followed by 0xDF is not in the list, so it
    // falls through to zen_char, gives 0x834A and leaves *consumed false; the caller must then
    // treat the mark as the next character.
    i = find_in(kSemiVoicedBase, c);
    if (i >= 0) {
      *consumed = true;
      return kSemiVoicedZen[i];
    }
  } else if (next == kVoicedMark) {
    i = find_in(kVoicedBase, c);
    if (i >= 0) {
      *consumed = true;
      return kVoicedZen[i];
    }
  }
  return zen_char(w, c);
}

SjCode han_ascii(const WidthState& w, SjCode c) {
  // Forms stored through set_zen pass this same test, as do the initial ones, so a code that fails
  // it needs no search.
  if (!is_convertible_zen(c)) return c;
  int i = find_entry(w, c, 0, kZenAsciiEntries);
  return i < 0 ? c : static_cast<SjCode>(0x20 + i);
}

// The ASCII part is searched first, so it wins if both parts hold the same form. 0x834A is found
// at index 116 and becomes 0xA1 + 116 - 95 = 0xB6.
SjCode han_char(const WidthState& w, SjCode c) {
  if (!is_convertible_zen(c)) return c;
  int i = find_entry(w, c, 0, kZenAsciiEntries);
  if (i >= 0) return static_cast<SjCode>(0x20 + i);
  i = find_entry(w, c, kZenAsciiEntries, w.zen.size());
  return i < 0 ? c : static_cast<SjCode>(0xA1 + i - static_cast<int>(kZenAsciiEntries));
}

SjCode han_voiced(const WidthState& w, SjCode c, SjCode* mark) {
  *mark = 0;
  if (is_convertible_zen(c)) {
    // The fixed tables come before the changeable one, so a voiced kana is split even if set_zen
    // made it the form of some byte. 0x834B gives 0xB6 with mark 0xDE.
    int i = find_in(kSemiVoicedZen, c);
    if (i >= 0) {
      *mark = kSemiVoicedMark;
      return kSemiVoicedBase[i];
    }
    i = find_in(kVoicedZen, c);
    if (i >= 0) {
      *mark = kVoicedMark;
      return kVoicedBase[i];
    }
  }
  return han_char(w, c);
}

// 0 can signal refusal because a stored form is never 0. Once replaced, the old form no longer
// converts back, unless another byte has it too.
SjCode set_zen(WidthState& w, SjCode h, SjCode z) {
  int i = zen_index(h);
  if (i < 0 || z < 0x100 || !is_convertible_zen(z)) return 0;
  SjCode old = w.zen[i];
  w.zen[i] = z;
  return old;
}

bool set_zen_pairs(WidthState& w, std::string_view text, bool nkflag) {
  size_t end = sj_strlen(text);
  for (size_t p = 0; p < end;) {
    SjChar h = sj_char_at(text, p, nkflag);
    p += h.len;
    // Without this test a lone last character would be paired with what sj_char_at reads beyond
    // the text.
    if (p >= end) return false;
    SjChar z = sj_char_at(text, p, nkflag);
    p += z.len;
    if (set_zen(w, h.code, z.code) == 0) return false;
  }
  return true;
}

std::string zen_table_text(const WidthState& w) {
  std::string out;
  out.reserve(w.zen.size() * 3);
  // Walks the bytes in order and skips the gap from 0x7F to 0xA0, giving 158 entries of three
  // bytes, in the pair layout that set_zen_pairs reads.
  for (SjCode h = 0x20; h <= 0xDF; ++h) {
    int i = zen_index(h);
    if (i < 0) continue;
    out.push_back(static_cast<char>(h));
    put_code(out, w.zen[i]);
  }
  return out;
}

std::string convert_text(const WidthState& w, WidthConv conv, std::string_view text, bool nkflag) {
  std::string out;
  size_t end = sj_strlen(text);
  text = text.substr(0, end);
  // Enough for each conversion: a single byte becomes at most two bytes, and a pair at most two as
  // well, since a split kana is one base byte and one mark.
  out.reserve(end * 2);
  for (size_t p = 0; p < end;) {
    SjChar ch = sj_char_at(text, p, nkflag);
    p += ch.len;
    SjCode c = ch.code;
    switch (conv) {
      case WidthConv::kZen: put_code(out, zen_ascii(w, c)); break;
      case WidthConv::kZen3: put_code(out, zen_char(w, c)); break;
      case WidthConv::kHan: put_code(out, han_ascii(w, c)); break;
      case WidthConv::kHan3: put_code(out, han_char(w, c)); break;
      case WidthConv::kZen2: {
        // the byte after a single-byte character is offered as its mark
        bool consumed = false;
        SjCode next = ch.len == 1 ? sj_byte(text, p) : 0;
        put_code(out, zen_voiced(w, c, next, &consumed));
        // The mark is already part of the combined character; without this step B6 DE would give
        // 83 4B and then a separate 81 4A.
        if (consumed) ++p;
        break;
      }
      case WidthConv::kHan2: {
        SjCode mark = 0;
        put_code(out, han_voiced(w, c, &mark));
        if (mark) out.push_back(static_cast<char>(mark));
        break;
      }
      case WidthConv::kJis:
        if (ch.len == 1) {
          out.push_back(static_cast<char>(c));
        } else if (SjCode j = sj_to_jis(c); j != 0) {
          out.push_back(static_cast<char>(j >> 8));
          out.push_back(static_cast<char>(j & 0xFF));
        } else {
          // A pair without a JIS code leaves one NUL byte, so the result can contain NULs and must
          // be handled by its size.
          out.push_back('\0');
        }
        break;
    }
  }
  return out;
}
