// Pagination: body lines counted on the page, the deferred page break with
// footer, page feed, page numbers and header, and the page range of `pp`.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

struct Context;

struct PageState {
  int lineno = 1;        // line number of the next body line on the page
  int apageno = 1;       // absolute page number: +1 for every finished page
  int pwidth = 0;        // cols: width of header and footer lines; 0 = not taken yet
  int spacelines = 0;    // consecutive blank lines written
  int linespaced = 0;    // set after `sp`: blank lines are dropped until text

  bool page_full = true;     // the next body line starts a new page
  bool top_of_page = false;  // the page just became full; blank lines are dropped
  bool first_page = true;    // no page break has happened yet
  bool ppflag = true;        // page output enabled (the `pp` range)
  bool waiting_start = true; // the `pp` range has not begun yet
  bool last_page = false;    // the last page of the `pp` range has begun
  int interval_count = 0;    // pages since the last written one of the range
  bool hf_changed = false;   // `ph` or `pf` was given since the last page break
  bool end_of_input = false; // all input has been processed
  bool input_started = false;  // the text files have begun to be processed
  int break_depth = 0;       // page breaks in progress (a header text may write lines)

  // Page conversion of the header and footer texts used to match `pp`
  // texts; kept for later pages.
  std::string page_format = "%p";

  // Footer texts in use when a footer is written (left, centre, right).
  std::array<std::string, 3> active_footer = {"", "- %p -", ""};
  bool padding = false;  // header/footer padding with 0x8640 and `pj` codes
};

// Ends the current body line: decoration end codes, `z`, `l` spacing, the
// line count, the "$" line counts and the page-full flag.
void end_body_line(Context& cx);
// Finishes the page and starts the next one; may end the run at the end of
// a `pp` range.
void page_break(Context& cx);
// The `pp` decision for the page being started.
void page_start_check(Context& cx);
// Whether the current page matches a page text of `pp`.
bool page_matches(Context& cx, std::string_view text);

// The page effect of `p` once its number (if any) is in `nextpage`.
void page_command_p(Context& cx);
// `n`: a page break when fewer than count lines remain on the page.
void page_command_n(Context& cx, int count);
// `ln`: sets lineno; a pending page break is cancelled when it fits.
void page_command_ln(Context& cx, int value);
// Whether the text files have begun to be processed (a `p` before that
// sets the page number and breaks no page).
bool page_input_started(Context& cx);
// The last page at the end of input (when paging is on).
void complete_last_page(Context& cx);

// --- The page as the output line composer asks it ---

// Asked for every output line; templates only so that they inline where the
// run context is complete (C is always Context).
template <typename C>  // line number of the next body line
inline int page_lineno(const C& cx) { return cx.page.lineno; }
template <typename C>  // the page just became full
inline bool page_top(const C& cx) { return cx.page.top_of_page; }
template <typename C>  // the next body line starts a new page
inline bool page_full(const C& cx) { return cx.page.page_full; }
template <typename C>  // blank lines are dropped after `sp`
inline bool page_linespaced(const C& cx) { return cx.page.linespaced != 0; }
template <typename C>  // the page is inside the `pp` range
inline bool page_output_enabled(const C& cx) { return cx.page.ppflag; }
template <typename C>  // `ph` or `pf` since the last page break
inline bool header_footer_changed(const C& cx) { return cx.page.hf_changed; }
// `pv` 3: a vertically widened line counts as two lines of the page.
void page_count_extra_line(Context& cx);
// Counts consecutive blank lines written; a line with text ends the `sp` spacing.
void note_line_spacing(Context& cx, bool blank);

// Page numbers and line number as on the next page while this one is full,
// for the expansion of the quote prefix; the destructor puts them back.
// The page-full flag is also set at the start of the run, before the first
// page; with pl 0 a page is never full, so the line count alone cannot tell
// and the first line stays on page 1.
class PageAhead {
 public:
  explicit PageAhead(Context& cx);
  ~PageAhead();
  PageAhead(const PageAhead&) = delete;
  PageAhead& operator=(const PageAhead&) = delete;

 private:
  Context& cx_;
  bool active_ = false;
  int16_t pageno_ = 0;
  int apageno_ = 0;
  int lineno_ = 0;
};
