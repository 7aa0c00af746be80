#include "output/headers.h"

#include <algorithm>
#include <string>

#include "core/context.h"
#include "expr/text_conv.h"
#include "output/page.h"
#include "output/writer.h"
#include "system/pager.h"
#include "replace/decor.h"
#include "sjis/sjis.h"

namespace {

// A count of zero or less writes nothing; write_footer relies on this when the page is already
// full.
void line_ends(Context& cx, int n) {
  for (int i = 0; i < n; ++i) end_output_line(cx);
}

void write_padding(Context& cx, int n) {
  put_code_repeat(cx, cx.page.padding ? 0x8640 : 0x20, n);
}

// An expanded text, byte by byte; with the padding flag its one-byte
// characters become two-byte half-width codes.
void write_expanded(Context& cx, std::string_view text) {
  if (!cx.page.padding) {
    write_bytes(cx, text);
    return;
  }
  for (size_t i = 0; i < text.size();) {
    SjChar ch = sj_char_at(text, i, cx.fmt.nkflag);
    put_code_char(cx, ch.len == 1 ? from_ank(ch.code) : ch.code);
    i += ch.len;
  }
}

bool all_empty(const std::array<std::string, 3>& texts) {
  return texts[0].empty() && texts[1].empty() && texts[2].empty();
}

}  // namespace

void take_page_settings(Context& cx) {
  cx.page.pwidth = cx.fmt.width;
  cx.page.padding = cx.fmt.pjflag && !cx.fmt.pnflag;
  cx.decor.page_k = cx.decor.types[kListk];
  cx.decor.page_K = cx.decor.types[kListK];
  cx.decor.page_f = cx.decor.lists[kDecorF];
  // The f decorations now belong to the headers and footers.
  cx.decor.lists[kDecorF] = nullptr;
}

void latch_footer(Context& cx) {
  for (int i = 0; i < 3; ++i) {
    if (cx.page.active_footer[i] != cx.fmt.footer[i]) cx.page.active_footer[i] = cx.fmt.footer[i];
  }
}

void write_hf_line(Context& cx, std::string_view left, std::string_view centre,
                   std::string_view right) {
  write_codes(cx, kListR);
  put_code_repeat(cx, 0x20, cx.fmt.povalue);
  std::string l = expand_alloc(cx, false, left);
  std::string c = expand_alloc(cx, false, centre);
  std::string r = expand_alloc(cx, false, right);
  // Byte lengths stand for the widths of the expanded texts.
  int ll = static_cast<int>(l.size());
  int lc = static_cast<int>(c.size());
  int lr = static_cast<int>(r.size());
  write_expanded(cx, l);
  // This tests the texts as given, not as expanded: a right text that expands to nothing still
  // gets its padding.
  if (centre.empty() && right.empty()) return;
  int h = cx.page.pwidth - lc;
  int g = h / 2 - ll;
  write_padding(cx, std::max(g, 0));
  write_expanded(cx, c);
  if (right.empty()) return;
  // h is what the centre text leaves of the width, and an odd column goes to the right. With width
  // 20 and lengths 12, 1 and 1, h is 19 and g is 9 - 12 = -3, so pad is 9 + 1 - 3 - 1 = 6.
  int pad = h / 2 + h % 2 + std::min(g, 0) - lr;
  if (pad > 0) write_padding(cx, pad);
  write_expanded(cx, r);
}

void write_header(Context& cx) {
  line_ends(cx, cx.fmt.ptvalue);
  if (cx.fmt.phlines > 0) write_hf_line(cx, cx.fmt.header[0], cx.fmt.header[1], cx.fmt.header[2]);
  // The first of these ends the text line, so phlines of 3 gives the text line and two empty ones.
  line_ends(cx, cx.fmt.phlines);
}

void write_footer(Context& cx) {
  bool due = bottom_margin_due(cx);
  const std::array<std::string, 3>& f = cx.page.active_footer;
  if (all_empty(f) && !due) return;
  // The unused body lines and the empty lines of the footer area.
  line_ends(cx, cx.fmt.pagelines + cx.fmt.pflines - cx.page.lineno);
  if (cx.fmt.pflines > 0) write_hf_line(cx, f[0], f[1], f[2]);
  // With pflines of 0 there is no text line to end, but the count above is one short of the unused
  // body lines, so this writes the last one unless the body is full.
  if (cx.fmt.pflines > 0 || cx.page.lineno <= cx.fmt.pagelines) end_output_line(cx);
  if (due) line_ends(cx, cx.fmt.pbvalue);
}

bool bottom_margin_due(Context& cx) {
  return cx.fmt.npflag || screen_pager_active(cx) || cx.fmt.pbflag;
}
