#include "output/page.h"

#include <string>

#include "command/command_string.h"
#include "core/context.h"
#include "output/headers.h"
#include "output/writer.h"
#include "system/pager.h"
#include "replace/decor.h"
#include "expr/text_conv.h"
#include "sjis/sjis.h"
#include "system/error.h"

namespace {

// The codes a list gives, as bytes of their own (the code buffer is reused).
std::string codes_of(Context& cx, const CodeList& list) {
  list_codes(cx, 0, list);
  return cx.decor.code;
}

void write_list(Context& cx, const CodeList& list) {
  if (cx.fmt.pnflag || !list) return;
  list_codes(cx, 0, list);
  write_raw(cx, cx.decor.code);
}

// Kanji-out codes differ when one is missing or their bytes differ.
bool shift_codes_differ(Context& cx, const CodeList& a, const CodeList& b) {
  if (!a || !b) return static_cast<bool>(a) != static_cast<bool>(b);
  return codes_of(cx, a) != codes_of(cx, b);
}

// A page conversion in a header or footer text: "%", optional digits, then
// p, i or I not followed by a letter or digit.  The conversion without its
// digits, or empty.
std::string page_conversion(std::string_view t) {
  for (size_t i = 0; i < t.size();) {
    unsigned char b = static_cast<unsigned char>(t[i]);
    if (b != '%') {
      i += sj_char_at(t, i, false).len;
      continue;
    }
    if (i + 1 < t.size() && t[i + 1] == '%') {
      i += 2;
      continue;
    }
    size_t j = skip_digits(t, i + 1);
    unsigned char letter = sj_byte(t, j);
    if ((letter == 'p' || letter == 'i' || letter == 'I') && !is_alnum_byte(sj_byte(t, j + 1))) {
      return std::string("%") + static_cast<char>(letter);
    }
    ++i;
  }
  return "";
}

// The page format of the header and footer texts, chosen again while they
// have changed.
const std::string& page_format(Context& cx) {
  if (cx.page.hf_changed) {
    const std::string* texts[] = {&cx.fmt.footer[1], &cx.fmt.footer[2], &cx.fmt.footer[0],
                                  &cx.fmt.header[1], &cx.fmt.header[2], &cx.fmt.header[0]};
    std::string chosen = "%p";
    for (const std::string* t : texts) {
      std::string conv = page_conversion(*t);
      if (!conv.empty()) {
        chosen = conv;
        break;
      }
    }
    cx.page.page_format = chosen;
  }
  return cx.page.page_format;
}

// While the footer and header are written, the page-level `k` and `K` codes
// are the current ones; the body's come back on every exit.
class PageShiftCodes {
 public:
  explicit PageShiftCodes(Context& cx)
      : cx_(cx), k_(cx.decor.types[kListk]), K_(cx.decor.types[kListK]) {
    cx.decor.types[kListk] = cx.decor.page_k;
    cx.decor.types[kListK] = cx.decor.page_K;
  }
  ~PageShiftCodes() {
    cx_.decor.types[kListk] = k_;
    cx_.decor.types[kListK] = K_;
  }
  PageShiftCodes(const PageShiftCodes&) = delete;
  PageShiftCodes& operator=(const PageShiftCodes&) = delete;

 private:
  Context& cx_;
  CodeList k_, K_;
};

class BreakDepth {
 public:
  explicit BreakDepth(Context& cx) : cx_(cx) { ++cx.page.break_depth; }
  ~BreakDepth() { --cx_.page.break_depth; }
  BreakDepth(const BreakDepth&) = delete;
  BreakDepth& operator=(const BreakDepth&) = delete;

 private:
  Context& cx_;
};

// The footer and page feed of the finished page, the page numbers, the
// range decision and the header of the new page.
void finish_and_begin(Context& cx) {
  bool had_content = cx.page.lineno > 1 || (cx.page.hf_changed && !cx.page.first_page);
  if (cx.fmt.pgflag && had_content && cx.page.ppflag) write_footer(cx);
  if (!cx.fmt.pgflag || had_content) {
    if (!cx.fmt.npflag && !screen_pager_active(cx) && cx.page.ppflag) write_page_feed(cx);
    cx.fmt.pageno = static_cast<int16_t>(cx.fmt.pageno + 1);
    ++cx.page.apageno;
  }
  if (cx.fmt.nextpage >= 0) {
    cx.fmt.pageno = cx.fmt.nextpage;
    cx.fmt.nextpage = -1;
  }
  if (cx.page.hf_changed) latch_footer(cx);
  page_start_check(cx);
  if (cx.fmt.pgflag && (cx.page.lineno > 1 || cx.page.hf_changed || cx.page.first_page) &&
      !cx.page.end_of_input && cx.page.ppflag) {
    write_header(cx);
  }
  if (!cx.page.end_of_input && decoration_in_force(cx, kDecorF)) {
    write_decoration_codes(cx, kDecorF);
  }
}

}  // namespace

void end_body_line(Context& cx) {
  int n = cx.fmt.lflag ? cx.fmt.lvalue + 1 : 1;
  // The end codes of the decorations in force (most lines have none).
  if (cx.page.ppflag && !cx.line.prefix && !cx.fmt.pnflag && line_decorations_in_force(cx)) {
    for (int kind : {kDecorA, kDecorW, kDecorV, kDecorQ, kDecorH}) {
      if (cx.decor.lists[kind]) write_end_codes(cx, kind);
    }
  }
  cx.page.top_of_page = false;
  if (cx.fmt.zflag) {
    // The bare carriage return takes the place of one line end; a page
    // that is not written gets none.
    if (cx.page.ppflag) put_byte(cx, 0x0D);
    --n;
  }
  for (int i = 0; i < n; ++i) {
    if (cx.page.ppflag) end_output_line(cx);
    ++cx.page.lineno;
    count_mode_line(cx);
    if (!cx.fmt.pxflag && cx.fmt.pgflag && cx.fmt.pagelines != 0 &&
        cx.page.lineno > cx.fmt.pagelines) {
      cx.page.page_full = true;
      cx.page.top_of_page = true;
    }
  }
}

void page_break(Context& cx) {
  // A line that a header or footer text writes while the page is being
  // changed does not begin yet another page.
  if (cx.fmt.pxflag || cx.page.break_depth > 0) return;
  BreakDepth depth(cx);
  send_first_codes(cx);
  if (cx.page.pwidth == 0) take_page_settings(cx);

  // Footer codes, and the shift codes the header and footer lines use.
  if (decoration_in_force(cx, kDecorF)) write_end_codes(cx, kDecorF);
  write_list(cx, cx.decor.page_f);
  if (shift_codes_differ(cx, cx.decor.page_K, cx.decor.types[kListK])) {
    write_list(cx, cx.decor.page_K);
  }
  CodeList body_K = cx.decor.types[kListK];
  {
    PageShiftCodes page_codes(cx);
    finish_and_begin(cx);
  }
  if (shift_codes_differ(cx, body_K, cx.decor.page_K)) write_list(cx, body_K);

  cx.page.lineno = 1;
  cx.page.hf_changed = false;
  cx.page.first_page = false;
  cx.page.page_full = false;
  cx.page.linespaced = 0;
  cx.page.spacelines = 0;
}

void page_start_check(Context& cx) {
  PageState& pg = cx.page;
  if (pg.last_page) {
    // The range is complete: the run ends here, with its end-of-run codes.
    end_run(cx, 0);
  }
  if (pg.waiting_start) {
    bool zero_by_number = cx.fmt.ppbynumber && cx.fmt.ppstart == "0";
    if (!cx.fmt.ppstart.empty() && !page_matches(cx, cx.fmt.ppstart) && !zero_by_number) {
      pg.ppflag = false;
      return;
    }
    pg.ppflag = true;
    pg.waiting_start = false;
    pg.interval_count = 0;
    if (cx.fmt.ppstep == 0 || (!cx.fmt.ppend.empty() && page_matches(cx, cx.fmt.ppend))) {
      pg.last_page = true;
    }
    return;
  }
  ++pg.interval_count;
  if (pg.interval_count == cx.fmt.ppstep) {
    pg.interval_count = 0;
    pg.ppflag = true;
  } else {
    pg.ppflag = false;
  }
  if (cx.fmt.ppstep == 0 || (!cx.fmt.ppend.empty() && page_matches(cx, cx.fmt.ppend))) {
    pg.last_page = true;
  }
}

bool page_matches(Context& cx, std::string_view text) {
  std::string format = cx.fmt.ppbynumber ? std::string("%P") : page_format(cx);
  std::string page;
  expand_text(cx, false, format, page);
  return page == text;
}

void page_command_p(Context& cx) {
  if (cx.fmt.pxflag || !page_input_started(cx)) {
    if (cx.fmt.nextpage >= 0) {
      cx.fmt.pageno = cx.fmt.nextpage;
      cx.fmt.nextpage = -1;
    }
    return;
  }
  cx.page.top_of_page = false;
  page_break(cx);
}

void page_command_n(Context& cx, int count) {
  if (!cx.fmt.pgflag || cx.fmt.pagelines == 0) return;
  if (cx.fmt.pagelines - cx.page.lineno + 1 < count) {
    cx.page.top_of_page = false;
    page_break(cx);
  }
}

void page_command_ln(Context& cx, int value) {
  cx.page.lineno = value;
  if (cx.page.page_full && cx.page.top_of_page && value <= cx.fmt.pagelines) {
    cx.page.page_full = false;
    cx.page.top_of_page = false;
  }
}

void complete_last_page(Context& cx) {
  cx.page.end_of_input = true;
  if (cx.fmt.pgflag) page_break(cx);
}

bool page_input_started(Context& cx) {
  return cx.page.input_started || cx.drv.processing || cx.drv.input_files_opened > 0;
}

void page_count_extra_line(Context& cx) { ++cx.page.lineno; }

void note_line_spacing(Context& cx, bool blank) {
  if (blank) {
    ++cx.page.spacelines;
  } else {
    cx.page.spacelines = 0;
    cx.page.linespaced = 0;
  }
}

PageAhead::PageAhead(Context& cx) : cx_(cx) {
  active_ = cx.fmt.pagelines != 0 && cx.page.lineno > cx.fmt.pagelines && cx.fmt.pgflag &&
            cx.page.page_full;
  if (!active_) return;
  pageno_ = cx.fmt.pageno;
  apageno_ = cx.page.apageno;
  lineno_ = cx.page.lineno;
  ++cx.fmt.pageno;
  ++cx.page.apageno;
  cx.page.lineno = 1;
}

PageAhead::~PageAhead() {
  if (!active_) return;
  cx_.fmt.pageno = pageno_;
  cx_.page.apageno = apageno_;
  cx_.page.lineno = lineno_;
}
