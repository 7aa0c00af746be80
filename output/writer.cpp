#include "output/writer.h"

#include <algorithm>
#include <string>

#include "core/context.h"
#include "output/page.h"
#include "replace/decor.h"
#include "replace/definitions.h"
#include "sjis/sjis.h"
#include "sjis/width.h"
#include "system/error.h"
#include "system/pager.h"
#include "platform/platform.h"
#include "system/progress.h"
#include "platform/utf8.h"

namespace {

constexpr uint32_t kProgressBytes = 2048;  // bytes between two progress updates

// Full-width katakana for the two-byte half-width codes 0x85DE-0x85FC.
constexpr uint16_t kKanaTable[] = {
    0x8390, 0x8391, 0x838E, 0x8395, 0x8396, 0x8394, 0x834B, 0x834D, 0x834F, 0x8351, 0x8353,
    0x8355, 0x8357, 0x8359, 0x835B, 0x835D, 0x835F, 0x8361, 0x8364, 0x8366, 0x8368, 0x836F,
    0x8370, 0x8372, 0x8373, 0x8375, 0x8376, 0x8378, 0x8379, 0x837B, 0x837C,
};
// Full-width symbols for 0x8690-0x869E.
constexpr uint16_t kSymbolTable[] = {
    0x814C, 0x814E, 0x8165, 0x8167, 0x816B, 0x816C, 0x8171, 0x8172,
    0x8173, 0x8174, 0x8177, 0x8178, 0x8179, 0x817A, 0x815C,
};

// A byte of the text: as UTF-8 with --utf8.
inline void text_byte(Context& cx, unsigned char b) {
  if (cx.out.utf8) {
    cx.out.utf8->put(output_stream(cx), b);
    return;
  }
  output_stream(cx).put_byte(b);
}

// A byte of a line end or page feed, never converted.
inline void raw_byte(Context& cx, unsigned char b) {
  Stream& s = output_stream(cx);
  if (cx.out.utf8) cx.out.utf8->settle(s);
  s.put_byte(b);
}

bool jis_shift(const Context& cx) { return has_code(cx, kListk); }

// Whether send_first_codes has anything to do (asked inline on the path of
// every line; send_first_codes asks the same).
inline bool first_codes_due(const Context& cx) {
  return cx.out.first_output && has_code(cx, kListr);
}

// The codes of a type list as written by a code write, or nothing.
std::string_view list_bytes(Context& cx, TypeList which) {
  list_codes(cx, 0, type_list(cx, which));
  return cx.decor.code;
}

// Counts n bytes on the current output line; past the limit the line is
// ended first and the n bytes begin the next one.  True when it ended the
// line.
bool count_bytes(Context& cx, int n) {
  if (!cx.fmt.wlflag) return false;
  cx.out.byte_count += n;
  if (cx.out.byte_count <= cx.fmt.wlvalue) return false;
  end_output_line(cx);
  cx.out.forced_end = true;
  cx.out.byte_count = n;
  return true;
}

// Writes a shift-in code (`k`, `j`) after counting it, so that a line the
// limit ends gets it on the next line.
void write_shift_in(Context& cx, TypeList which) {
  if (cx.fmt.pnflag) return;
  std::string_view codes = list_bytes(cx, which);
  count_bytes(cx, static_cast<int>(codes.size()));
  write_raw(cx, list_bytes(cx, which));
}

void enter_kanji(Context& cx) {
  if (has_code(cx, kListk)) {
    write_shift_in(cx, kListk);
  } else if (cx.fmt.wkflag) {
    count_bytes(cx, cx.fmt.wkvalue);
  }
  cx.out.kanji_mode = true;
}

// Kanji-out before a single byte.  When counting it ends the line, the line
// end has already left kanji mode.
void leave_kanji(Context& cx) {
  bool code = has_code(cx, kListK) && !cx.fmt.pnflag;
  int n = code ? static_cast<int>(list_bytes(cx, kListK).size())
          : (!has_code(cx, kListK) && cx.fmt.wkflag) ? cx.fmt.wkvalue : 0;
  if (count_bytes(cx, n)) cx.out.byte_count = 0;
  if (!cx.out.kanji_mode) return;
  cx.out.kanji_mode = false;
  if (code) write_raw(cx, list_bytes(cx, kListK));
}

void leave_hkanji(Context& cx) {
  bool code = has_code(cx, kListJ) && !cx.fmt.pnflag;
  int n = code ? static_cast<int>(list_bytes(cx, kListJ).size()) : 0;
  if (count_bytes(cx, n)) cx.out.byte_count = 0;
  if (!cx.out.hkanji_mode) return;
  cx.out.hkanji_mode = false;
  if (code) write_raw(cx, list_bytes(cx, kListJ));
}

// A pair of lead and trail byte on the shift path.
void put_pair(Context& cx, uint16_t c) {
  if (has_code(cx, kListj)) {
    if (c >= 0x8540 && c <= 0x869E) {
      if (!cx.fmt.pnflag) c = to_zen(cx.width, c);
      if (!cx.out.hkanji_mode) {
        if (has_code(cx, kListk) && !cx.out.kanji_mode) {
          write_shift_in(cx, kListk);
          cx.out.kanji_mode = true;
        }
        write_shift_in(cx, kListj);
        cx.out.kanji_mode = true;
        cx.out.hkanji_mode = true;
      }
    } else if (cx.out.hkanji_mode) {
      leave_hkanji(cx);
    }
  }
  if (has_code(cx, kListk) && !cx.fmt.pnflag) {
    bool one_byte = false;
    if (cx.fmt.pjflag && c >= 0x8540 && c <= 0x869E) {
      c = to_ank(c);
      one_byte = c < 0x100;
    }
    if (!one_byte) c = sj_to_jis(c);
  }
  if (!cx.out.kanji_mode) enter_kanji(cx);
  bool was_hkanji = cx.out.hkanji_mode;
  if (count_bytes(cx, 2)) {
    // The forced end left the shift modes: the pair needs them again.
    enter_kanji(cx);
    if (was_hkanji) {
      write_shift_in(cx, kListj);
      cx.out.hkanji_mode = true;
    }
  }
  text_byte(cx, static_cast<unsigned char>(c >> 8));
  text_byte(cx, static_cast<unsigned char>(c & 0xFF));
}

// A single byte on the shift path.
void put_single(Context& cx, unsigned char x) {
  if (cx.out.kanji_mode) leave_kanji(cx);
  if (cx.out.hkanji_mode) leave_hkanji(cx);
  if (cx.out.pending_lead) {
    unsigned char lead = cx.out.pending_lead;
    cx.out.pending_lead = 0;
    count_bytes(cx, 1);
    text_byte(cx, lead);
  }
  if (x == '\n') {
    cx.out.byte_count = 0;
  } else {
    count_bytes(cx, 1);
  }
  text_byte(cx, x);
}

// Whether no code of a list is expanded when written: listing it then
// gives the same bytes every time and does nothing else.
bool written_as_they_stand(const CodeList& list) {
  for (const CodeNode* p = list.get(); p; p = p->next.get())
    if (p->code.flags & kModeExpand) return false;
  return true;
}

// list_bytes of a shift list whose codes are written as they stand, from
// the kept text when the list and pc are the ones it was made for; the
// code buffer holds the codes afterwards either way.
const std::string& shift_codes(Context& cx, ShiftCodes& kept, TypeList which) {
  const CodeList& list = type_list(cx, which);
  const bool pc = cx.fmt.pcflag != 0;
  if (kept.filled && kept.list == list && kept.pc == pc) {
    cx.decor.code = kept.text;
  } else {
    kept.text = list_bytes(cx, which);
    kept.list = list;
    kept.pc = pc;
    kept.filled = true;
  }
  return kept.text;
}

// put_byte for each byte with JIS through the k and K codes alone (no j
// codes, byte limit, pj, pn, UTF-8 or half-width kanji mode) and codes
// written as they stand: pairs by table, the shift codes from what is
// kept, the progress line before the same bytes.  What else a byte needs
// (a lead byte before a byte that is no trail) goes to put_single.
void write_jis_run(Context& cx, std::string_view bytes) {
  Stream& s = output_stream(cx);
  const bool shift_out = has_code(cx, kListK);
  cx.out.forced_end = false;
  // Bytes collect here and go to the stream before anything else does.
  char buf[1024];
  size_t used = 0;
  auto flush = [&] {
    s.write(std::string_view(buf, used));
    used = 0;
  };
  while (!bytes.empty()) {
    const uint32_t into = cx.out.progress_bytes % kProgressBytes;
    if (into == 0 && !cx.drv.end_of_input) {
      flush();
      show_progress(cx, false);
    }
    const size_t n = std::min<size_t>(bytes.size(), kProgressBytes - into);
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* end = p + n;
    while (p < end) {
      if (used > sizeof buf - 4) flush();
      const unsigned char x = *p;
      if (cx.out.pending_lead == 0 && is_lead(x) && end - p >= 2 && is_trail(p[1])) {
        // A pair within the run, the common case.
        if (!cx.out.kanji_mode) {
          flush();
          s.write(shift_codes(cx, cx.out.shift_in, kListk));
          cx.out.kanji_mode = true;
        }
        const SjCode c = pair_to_jis(x, p[1]);
        buf[used++] = static_cast<char>(c >> 8);
        buf[used++] = static_cast<char>(c & 0xFF);
        p += 2;
        continue;
      }
      ++p;
      if (cx.out.pending_lead) {
        if (!is_trail(x)) {
          flush();
          put_single(cx, x);
          continue;
        }
        const SjCode c = pair_to_jis(cx.out.pending_lead, x);
        cx.out.pending_lead = 0;
        if (!cx.out.kanji_mode) {
          flush();
          s.write(shift_codes(cx, cx.out.shift_in, kListk));
          cx.out.kanji_mode = true;
        }
        buf[used++] = static_cast<char>(c >> 8);
        buf[used++] = static_cast<char>(c & 0xFF);
      } else if (is_lead(x)) {
        cx.out.pending_lead = x;
      } else {
        if (cx.out.kanji_mode) {
          cx.out.kanji_mode = false;
          if (shift_out) {
            flush();
            s.write(shift_codes(cx, cx.out.shift_out, kListK));
          }
        }
        if (x == '\n') cx.out.byte_count = 0;
        buf[used++] = static_cast<char>(x);
      }
    }
    cx.out.progress_bytes += static_cast<uint32_t>(n);
    bytes.remove_prefix(n);
  }
  flush();
}

}  // namespace

Stream& output_stream(Context& cx) {
  return cx.files.output ? *cx.files.output : cx.sys.std_out();
}

void put_byte(Context& cx, unsigned char x) {
  cx.out.forced_end = false;
  if (cx.out.progress_bytes % kProgressBytes == 0 && !cx.drv.end_of_input) {
    show_progress(cx, false);
  }
  ++cx.out.progress_bytes;

  bool shift_path = (cx.fmt.wkflag || jis_shift(cx)) && !cx.fmt.nkflag;
  if (!shift_path) {
    count_bytes(cx, 1);
    text_byte(cx, x);
    return;
  }
  // UTF-8 text cannot be JIS at the same time.
  if (cx.out.utf8 && jis_shift(cx) && !cx.fmt.pnflag)
    fatal_error(cx, "Can't write JIS (k codes) with --utf8");
  if (!cx.out.pending_lead && is_lead(x)) {
    cx.out.pending_lead = x;
    return;
  }
  if (cx.out.pending_lead && is_trail(x)) {
    uint16_t c = static_cast<uint16_t>(cx.out.pending_lead << 8 | x);
    cx.out.pending_lead = 0;
    put_pair(cx, c);
    return;
  }
  put_single(cx, x);
}

void write_bytes(Context& cx, std::string_view bytes) {
  // Plain text (no shift codes, no byte limit): the bytes go to the stream
  // in runs, with the progress line shown before the same bytes
  // as put_byte shows it.
  // Both shortcuts are fast layers: the reference run writes byte by byte.
  if (!fast_layers(cx)) {
    for (char b : bytes) put_byte(cx, static_cast<unsigned char>(b));
    return;
  }
  const bool shift_path = (cx.fmt.wkflag || jis_shift(cx)) && !cx.fmt.nkflag;
  if (!shift_path && !cx.fmt.wlflag) {
    // With --utf8 the run is converted on its way, as text_byte converts
    // each byte.
    if (bytes.empty()) return;
    cx.out.forced_end = false;
    Stream& s = output_stream(cx);
    while (!bytes.empty()) {
      const uint32_t into = cx.out.progress_bytes % kProgressBytes;
      if (into == 0 && !cx.drv.end_of_input) show_progress(cx, false);
      const size_t n = std::min<size_t>(bytes.size(), kProgressBytes - into);
      if (cx.out.utf8) {
        cx.out.utf8->put_run(s, bytes.substr(0, n));
      } else {
        s.write(bytes.substr(0, n));
      }
      cx.out.progress_bytes += static_cast<uint32_t>(n);
      bytes.remove_prefix(n);
    }
    return;
  }
  // JIS through the k and K codes alone (no j codes, byte limit, pj, pn or
  // UTF-8), with codes that are written as they stand.
  if (shift_path && has_code(cx, kListk) && !has_code(cx, kListj) && !cx.fmt.wlflag &&
      !cx.fmt.pjflag && !cx.fmt.pnflag && !cx.out.utf8 && !cx.out.hkanji_mode &&
      written_as_they_stand(type_list(cx, kListk)) &&
      written_as_they_stand(type_list(cx, kListK))) {
    write_jis_run(cx, bytes);
    return;
  }
  for (char b : bytes) put_byte(cx, static_cast<unsigned char>(b));
}

void write_text_lines(Context& cx, std::string_view bytes) {
  // Text written at page level may be the first output of the run: the r
  // and R codes go before it, not before its line end.
  if (!bytes.empty() && cx.page.ppflag) send_first_codes(cx);
  for (char b : bytes) {
    if (b == '\n') {
      end_body_line(cx);
    } else if (cx.page.ppflag) {
      put_byte(cx, static_cast<unsigned char>(b));
    }
  }
}

void put_code_char(Context& cx, uint16_t code) {
  if (code > 0xFF) put_byte(cx, static_cast<unsigned char>(code >> 8));
  put_byte(cx, static_cast<unsigned char>(code & 0xFF));
}

void put_code_repeat(Context& cx, uint16_t code, int count) {
  // Fill and padding go to write_bytes in chunks of whole codes (a fast
  // layer: write_bytes puts them as put_byte puts each byte).
  if (count <= 1 || !fast_layers(cx)) {
    for (int i = 0; i < count; ++i) put_code_char(cx, code);
    return;
  }
  constexpr int kChunkBytes = 128;
  char chunk[kChunkBytes];
  const int width = code > 0xFF ? 2 : 1;
  const int per_chunk = kChunkBytes / width;
  const int filled = std::min(count, per_chunk);
  for (int i = 0; i < filled; ++i) {
    if (width == 2) {
      chunk[2 * i] = static_cast<char>(code >> 8);
      chunk[2 * i + 1] = static_cast<char>(code & 0xFF);
    } else {
      chunk[i] = static_cast<char>(code);
    }
  }
  while (count > 0) {
    const int n = std::min(count, per_chunk);
    write_bytes(cx, std::string_view(chunk, static_cast<size_t>(n * width)));
    count -= n;
  }
}

void write_raw(Context& cx, std::string_view bytes) {
  Stream& s = output_stream(cx);
  if (cx.out.utf8) cx.out.utf8->settle(s);
  for (char b : bytes) s.put_byte(static_cast<unsigned char>(b));
}

void write_codes(Context& cx, int type_list) {
  if (cx.fmt.pnflag) return;
  if (type_list != kListr && type_list != kListR) send_first_codes(cx);
  if (!has_code(cx, static_cast<TypeList>(type_list))) {
    // No code (the R list of most lines): what listing and writing nothing
    // leaves, an empty code buffer and no lead byte waiting.
    clear_code_buffer(cx);
    if (cx.out.utf8) cx.out.utf8->settle(output_stream(cx));
    return;
  }
  write_raw(cx, list_bytes(cx, static_cast<TypeList>(type_list)));
}

void write_decoration_codes(Context& cx, int kind) {
  if (cx.fmt.pnflag) return;
  send_first_codes(cx);
  list_codes(cx, 0, cx.decor.lists[kind]);
  write_raw(cx, cx.decor.code);
}

void write_end_codes(Context& cx, int kind) {
  if (cx.fmt.pnflag) return;
  const CodeList& in_force = cx.decor.lists[kind];
  if (!in_force) return;
  send_first_codes(cx);
  // The end lists A W V Q H F stand in the order of the kinds a w v q h f.
  list_codes_pairs(cx, in_force, type_list(cx, static_cast<TypeList>(kListA + kind)));
  write_raw(cx, cx.decor.code);
}

void write_code_bytes(Context& cx, std::string_view bytes) {
  if (cx.fmt.pnflag) return;
  if (cx.out.first_output) {
    std::string keep(bytes);
    send_first_codes(cx);
    write_raw(cx, keep);
    return;
  }
  write_raw(cx, bytes);
}

void write_line_part(Context& cx, std::string_view bytes, bool continuation) {
  if (first_codes_due(cx)) send_first_codes(cx);
  size_t blanks = 0;
  // Without a leading blank every conversion below writes nothing.
  if (!continuation && !bytes.empty() && bytes[0] == ' ') {
    while (blanks < bytes.size() && bytes[blanks] == ' ') ++blanks;
    int rest = static_cast<int>(blanks);
    if (cx.fmt.sflag && cx.fmt.svalue > 0) {
      put_code_repeat(cx, '\t', rest / cx.fmt.svalue);
      rest %= cx.fmt.svalue;
    }
    if (cx.fmt.szflag) {
      put_code_repeat(cx, 0x8140, rest / 2);
      rest %= 2;
    }
    put_code_repeat(cx, cx.fmt.pjflag && !cx.fmt.pnflag ? 0x8640 : 0x20, rest);
  }
  write_bytes(cx, bytes.substr(blanks));
}

bool writes_lines_plainly(const Context& cx) {
  return !first_codes_due(cx) && !has_code(cx, kListR);
}

void write_plain_line(Context& cx, std::string_view bytes) {
  if (!cx.fmt.pnflag) {
    // write_codes of the empty R list.
    clear_code_buffer(cx);
    if (cx.out.utf8) cx.out.utf8->settle(output_stream(cx));
  }
  if (!bytes.empty() && bytes[0] == ' ') {
    write_line_part(cx, bytes, false);  // the leading blanks are converted
    return;
  }
  write_bytes(cx, bytes);
}

void end_output_line(Context& cx) {
  if (cx.out.kanji_mode) {
    cx.out.kanji_mode = false;
    if (has_code(cx, kListK) && !cx.fmt.pnflag) {
      // The kept K codes are a fast layer too.
      const bool kept = fast_layers(cx) && written_as_they_stand(type_list(cx, kListK));
      write_raw(cx, kept ? std::string_view(shift_codes(cx, cx.out.shift_out, kListK))
                         : list_bytes(cx, kListK));
    }
  }
  if (cx.out.hkanji_mode) {
    cx.out.hkanji_mode = false;
    if (has_code(cx, kListJ) && !cx.fmt.pnflag) write_raw(cx, list_bytes(cx, kListJ));
  }
  if (cx.out.pending_lead) {
    text_byte(cx, cx.out.pending_lead);
    cx.out.pending_lead = 0;
  }
  cx.out.byte_count = 0;
  // A line that the byte limit has just ended still gets its own line end:
  // dropping it would join the overflowing byte to the next line.
  cx.out.forced_end = false;
  if (first_codes_due(cx)) send_first_codes(cx);
  if (has_code(cx, kListL) && !cx.fmt.pnflag) {
    // A printer's own line end is not a line of the screen pager.
    write_raw(cx, list_bytes(cx, kListL));
    return;
  }
  // raw_byte for each of the two bytes: nothing waits after the first.
  Stream& s = output_stream(cx);
  if (cx.out.utf8) cx.out.utf8->settle(s);
  if (!cx.fmt.nrflag && !cx.fmt.bflag) s.put_byte(0x0D);
  s.put_byte(0x0A);
  pager_step(cx);
}

void send_first_codes(Context& cx) {
  if (!cx.out.first_output || !has_code(cx, kListr)) return;
  cx.out.first_output = false;
  if (cx.fmt.pnflag) return;
  std::string keep = cx.decor.code;
  write_raw(cx, list_bytes(cx, kListr));
  write_raw(cx, list_bytes(cx, kListR));
  cx.decor.code = std::move(keep);
}

void write_page_feed(Context& cx) {
  send_first_codes(cx);
  if (has_code(cx, kListP) && !cx.fmt.pnflag) {
    write_raw(cx, list_bytes(cx, kListP));
    return;
  }
  raw_byte(cx, 0x0C);
}

void write_final_eof(Context& cx, bool output_is_device) {
  if (has_code(cx, kListT) || cx.fmt.pgflag || cx.fmt.nzflag || cx.fmt.bflag ||
      output_is_device) {
    return;
  }
  put_byte(cx, 0x1A);
}

void use_unix_text(Context& cx) {
  if (!cx.fmt.nr_given) cx.fmt.nrflag = 255;
  if (!cx.fmt.nz_given) cx.fmt.nzflag = 255;
}

void write_end_of_run_codes(Context& cx) {
  if (cx.fmt.pnflag || !has_code(cx, kListT)) return;
  write_codes(cx, kListT);
}

uint16_t from_ank(uint16_t c) {
  if (c == 0x20) return 0x8640;
  if (c >= 0x21 && c <= 0x5F) return c + 0x851F;
  if (c >= 0x60 && c <= 0x7E) return c + 0x8520;
  if (c >= 0xA1 && c <= 0xDF) return c + 0x84FE;
  return c;
}

uint16_t to_ank(uint16_t c) {
  if (c == 0x8640) return 0x20;
  if (c >= 0x8540 && c <= 0x857E) return c - 0x851F;
  if (c >= 0x8580 && c <= 0x859E) return c - 0x8520;
  if (c >= 0x859F && c <= 0x85DD) return c - 0x84FE;
  return c;
}

uint16_t to_zen(const WidthState& width, uint16_t c) {
  if (c == 0x8640) return 0x8140;
  if (c >= 0x8540 && c <= 0x85DD) {
    uint16_t a = to_ank(c);
    return a < 0x100 ? zen_char(width, a) : a;
  }
  if (c >= 0x85DE && c <= 0x85FC) return kKanaTable[c - 0x85DE];
  if (c >= 0x85FD && c <= 0x867E) return c + 0x5F;
  if (c >= 0x8680 && c <= 0x868F) return c + 0x5E;
  if (c >= 0x8690 && c <= 0x869E) return kSymbolTable[c - 0x8690];
  return c;
}
