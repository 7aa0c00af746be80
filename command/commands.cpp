#include "command/commands.h"

#include <array>

#include "command/command_string.h"
#include "core/context.h"
#include "files/include.h"
#include "command/parameters.h"
#include "expr/text_conv.h"
#include "format/composer.h"
#include "format/fill.h"
#include "format/kinsoku.h"
#include "output/headers.h"
#include "output/page.h"
#include "replace/definitions.h"
#include "sjis/sjis.h"
#include "sjis/width.h"
#include "system/console.h"
#include "system/error.h"
#include "system/pager.h"

namespace {

using Param = std::string_view;

// A query ("?" or "??") changes nothing, so the further effects are skipped.
bool is_query(Param p) {
  size_t i = skip_blanks(p, 0);
  return i < p.size() && p[i] == '?';
}

bool is_double_query(Param p) {
  size_t i = skip_blanks(p, 0);
  return p.substr(i).starts_with("??");
}

int width_less_2(const Context& cx) { return cx.fmt.width - 2; }

// --- switches and numbers with no further effect -----------------------

#define FLAG_COMMAND(name, field) \
  void cmd_##name(Context& cx, Param p) { flag_parameter(cx, p, cx.fmt.field); }

FLAG_COMMAND(f, fflag)
FLAG_COMMAND(sj, sjflag)
FLAG_COMMAND(as, asflag)
FLAG_COMMAND(ss, ssflag)
FLAG_COMMAND(al, alflag)
FLAG_COMMAND(ai, aiflag)
FLAG_COMMAND(ii, iiflag)
FLAG_COMMAND(il, ilflag)
FLAG_COMMAND(sz, szflag)
FLAG_COMMAND(sh, shflag)
FLAG_COMMAND(sn, snflag)
FLAG_COMMAND(px, pxflag)
FLAG_COMMAND(pn, pnflag)
FLAG_COMMAND(np, npflag)
FLAG_COMMAND(pj, pjflag)
FLAG_COMMAND(pm, pmflag)
FLAG_COMMAND(ko, koflag)
FLAG_COMMAND(kn, knflag)
FLAG_COMMAND(kh, khflag)
FLAG_COMMAND(kc, kcflag)
FLAG_COMMAND(kz, kzflag)
FLAG_COMMAND(kk, kkflag)
FLAG_COMMAND(kx, kxflag)
FLAG_COMMAND(kf, kfflag)
FLAG_COMMAND(ke, keflag)
FLAG_COMMAND(nn, nnflag)
FLAG_COMMAND(nk, nkflag)
FLAG_COMMAND(pc, pcflag)
FLAG_COMMAND(kj, kjflag)
FLAG_COMMAND(kb, kbflag)
FLAG_COMMAND(nw, nowarn)
FLAG_COMMAND(z, zflag)

#undef FLAG_COMMAND

// The line ends and the end-of-file byte: what a command says of them
// holds in the UTF-8 mode too.
void cmd_nr(Context& cx, Param p) {
  if (!is_query(p)) cx.fmt.nr_given = true;
  flag_parameter(cx, p, cx.fmt.nrflag);
}
void cmd_nz(Context& cx, Param p) {
  if (!is_query(p)) cx.fmt.nz_given = true;
  flag_parameter(cx, p, cx.fmt.nzflag);
}

void cmd_a(Context& cx, Param p) { numeric_parameter(cx, p, 0, 255, cx.fmt.aflag, cx.fmt.avalue); }
void cmd_i(Context& cx, Param p) {
  numeric_parameter(cx, p, 0, width_less_2(cx), cx.fmt.iflag, cx.fmt.indent);
}
void cmd_h(Context& cx, Param p) {
  numeric_parameter(cx, p, 0, width_less_2(cx), cx.fmt.hflag, cx.fmt.hvalue);
}
void cmd_ip(Context& cx, Param p) {
  numeric_parameter(cx, p, 0, width_less_2(cx), cx.fmt.ipflag, cx.fmt.ipvalue);
}
void cmd_l(Context& cx, Param p) { numeric_parameter(cx, p, 0, 255, cx.fmt.lflag, cx.fmt.lvalue); }
void cmd_t(Context& cx, Param p) {
  numeric_parameter(cx, p, 1, width_less_2(cx), cx.fmt.tflag, cx.fmt.tvalue);
}
void cmd_s(Context& cx, Param p) {
  numeric_parameter(cx, p, 1, width_less_2(cx), cx.fmt.sflag, cx.fmt.svalue);
}
void cmd_pg(Context& cx, Param p) {
  numeric_parameter(cx, p, 0, 32767, cx.fmt.pgflag, cx.fmt.pageno);
}
void cmd_pb(Context& cx, Param p) { numeric_parameter(cx, p, 0, 255, cx.fmt.pbflag, cx.fmt.pbvalue); }
void cmd_wl(Context& cx, Param p) {
  numeric_parameter(cx, p, 1, 1024, cx.fmt.wlflag, cx.fmt.wlvalue);
}
void cmd_sk(Context& cx, Param p) { numeric_parameter(cx, p, 0, 255, cx.fmt.skflag, cx.fmt.skvalue); }
void cmd_d(Context& cx, Param p) { numeric_parameter(cx, p, 0, 1000, cx.fmt.dflag, cx.fmt.dvalue); }
void cmd_dd(Context& cx, Param p) {
  numeric_parameter(cx, p, -32767, 32767, cx.fmt.ddvalue, cx.fmt.ddvalue);
}

// A number whose switch belongs to the command call only; the query "?"
// answers 1.  Returns whether the local switch is on.
bool local_number(Context& cx, Param p, int min, int max, int16_t& value) {
  int16_t local = 1;
  return numeric_parameter(cx, p, min, max, local, value) != 0;
}

void cmd_pl(Context& cx, Param p) { local_number(cx, p, 0, 255, cx.fmt.pagelines); }
void cmd_pt(Context& cx, Param p) { local_number(cx, p, 0, 255, cx.fmt.ptvalue); }
void cmd_po(Context& cx, Param p) { local_number(cx, p, 0, 250, cx.fmt.povalue); }
void cmd_pv(Context& cx, Param p) { local_number(cx, p, 0, 3, cx.fmt.pvvalue); }
void cmd_pw(Context& cx, Param p) { local_number(cx, p, 0, 3, cx.fmt.pwvalue); }
void cmd_re(Context& cx, Param p) { local_number(cx, p, 0, 3, cx.fmt.revalue); }
void cmd_be(Context& cx, Param p) { local_number(cx, p, 1, 32767, cx.fmt.besize); }

// --- commands with further effects ---------------------------------------

void cmd_e(Context& cx, Param p) {
  const bool was = cx.fmt.eflag != 0;
  flag_parameter(cx, p, cx.fmt.eflag);
  const bool now = cx.fmt.eflag != 0;
  if (was != now) run_embedded_string(cx, now);
}

// Switching wrapping on or off moves the limit of the break search.
void cmd_w(Context& cx, Param p) {
  const bool was = cx.fmt.wflag != 0;
  numeric_parameter(cx, p, cx.fmt.indent + 2, 250, cx.fmt.wflag, cx.fmt.width);
  const bool now = cx.fmt.wflag != 0;
  if (was != now) switch_wrapping(cx, now, cx.fmt.width);
}

// aj, af and wk carry their companions along; a query leaves them alone.
void cmd_aj(Context& cx, Param p) {
  int v = flag_parameter(cx, p, cx.fmt.ajflag);
  if (!is_query(p)) cx.fmt.aflag = cx.fmt.sjflag = static_cast<int16_t>(v);
}

void cmd_af(Context& cx, Param p) {
  int v = flag_parameter(cx, p, cx.fmt.afflag);
  if (!is_query(p)) cx.fmt.aiflag = cx.fmt.fflag = static_cast<int16_t>(v);
}

void cmd_wk(Context& cx, Param p) {
  int v = numeric_parameter(cx, p, 0, 1024, cx.fmt.wkflag, cx.fmt.wkvalue);
  if (!is_query(p)) cx.fmt.wlflag = static_cast<int16_t>(v);
}

// Centering, right alignment and spreading exclude each other.
void cmd_ac(Context& cx, Param p) {
  if (flag_parameter(cx, p, cx.fmt.acflag)) cx.fmt.arflag = cx.fmt.abflag = 0;
}
void cmd_ar(Context& cx, Param p) {
  if (flag_parameter(cx, p, cx.fmt.arflag)) cx.fmt.acflag = cx.fmt.abflag = 0;
}
void cmd_ab(Context& cx, Param p) {
  if (flag_parameter(cx, p, cx.fmt.abflag)) cx.fmt.acflag = cx.fmt.arflag = 0;
}

void cmd_q(Context& cx, Param p) {
  if (!switch_parameter(cx, p, cx.fmt.qflag)) return;
  if (is_double_query(p)) {
    query_answer(cx, cx.fmt.qtext);
    return;
  }
  text_parameter(cx, p, "> ", cx.fmt.qtext);
}

void cmd_p(Context& cx, Param p) {
  numeric_parameter(cx, p, 0, 32767, cx.fmt.pgflag, cx.fmt.nextpage);
  if (is_query(p)) return;
  if (cx.fmt.pgflag) {
    page_command_p(cx);
  } else if (cx.fmt.nextpage >= 0) {
    // With paging off there is no page to break: the number takes effect now.
    cx.fmt.pageno = cx.fmt.nextpage;
    cx.fmt.nextpage = -1;
  }
}

void cmd_n(Context& cx, Param p) {
  int16_t count = 4;
  if (local_number(cx, p, 1, 255, count) && !is_query(p)) page_command_n(cx, count);
}

// Empty lines: what was already written as blank lines counts.
void cmd_sp(Context& cx, Param p) {
  int16_t count = 1;
  if (!local_number(cx, p, 0, 255, count) || is_query(p)) return;
  int n = count - cx.page.spacelines;
  cx.page.linespaced = 0;
  flush_line(cx);
  for (int k = 0; k < n; ++k) emit_empty_line(cx);
  cx.page.linespaced = 1;
}

void cmd_ln(Context& cx, Param p) {
  int16_t value = static_cast<int16_t>(cx.page.lineno);
  local_number(cx, p, 0, cx.fmt.pagelines, value);
  if (!is_query(p)) page_command_ln(cx, value);
}

// ph and pf: up to three texts ended by "/", then the line count, which
// also switches paging on.
void header_command(Context& cx, Param p, std::array<std::string, 3>& texts,
                    const std::array<const char*, 3>& defaults, int16_t& lines) {
  const bool texts_follow = !p.empty() && (p[0] == '/' || p[0] == '"');
  if (p.empty() || texts_follow) {
    for (int k = 0; k < 3; ++k) texts[k] = defaults[k];
  }
  Param rest = p;
  if (texts_follow) {
    rest = skip_separator(cx, rest);
    for (int k = 0; k < 3; ++k) {
      size_t end = 0;
      texts[k] = unquote_alloc(cx, rest, '/', &end);
      rest = skip_separator(cx, rest.substr(end < rest.size() ? end : rest.size()));
    }
  }
  numeric_parameter(cx, rest, 0, 255, cx.fmt.pgflag, lines);
  if (!is_query(p)) cx.page.hf_changed = true;
}

void cmd_ph(Context& cx, Param p) {
  header_command(cx, p, cx.fmt.header, {"", "", ""}, cx.fmt.phlines);
}
void cmd_pf(Context& cx, Param p) {
  header_command(cx, p, cx.fmt.footer, {"", "- %p -", ""}, cx.fmt.pflines);
}

void cmd_ps(Context& cx, Param p) {
  if (flag_parameter(cx, p, cx.fmt.pgflag) && !is_query(p)) take_page_settings(cx);
}

// Page texts of pp: decimal, or with ranges by text also Roman numerals in
// one case.
bool page_text_valid(std::string_view t, bool by_number) {
  auto all_in = [t](std::string_view set) {
    for (char c : t)
      if (set.find(c) == std::string_view::npos) return false;
    return true;
  };
  if (all_in("0123456789")) return true;
  return !by_number && (all_in("ivxlcdm") || all_in("IVXLCDM"));
}

void strip_leading_zeros(std::string& t) {
  size_t z = 0;
  while (z + 1 < t.size() && t[z] == '0') ++z;
  t.erase(0, z);
}

void cmd_pp(Context& cx, Param p) {
  Param rest = p;
  if (!p.empty() && is_digit_byte(static_cast<unsigned char>(p[0]))) {
    cx.fmt.ppbynumber = 1;
  } else {
    rest = skip_separator(cx, p);
    cx.fmt.ppbynumber = 0;
  }
  size_t end = 0;
  std::string start = unquote_alloc(cx, rest, '/', &end);
  rest = rest.substr(end < rest.size() ? end : rest.size());
  std::string last;
  if (rest.empty()) {
    last = start;
  } else {
    rest = skip_separator(cx, rest);
    last = unquote_alloc(cx, rest, '/', &end);
    rest = skip_separator(cx, rest.substr(end < rest.size() ? end : rest.size()));
  }
  strip_leading_zeros(start);
  strip_leading_zeros(last);
  for (const std::string* t : {&start, &last}) {
    if (!t->empty() && !page_text_valid(*t, cx.fmt.ppbynumber != 0))
      report_error(cx, "Page error: %s", t->c_str());
  }
  cx.fmt.ppstart = std::move(start);
  cx.fmt.ppend = std::move(last);
  numeric_parameter(cx, rest, 0, 255, cx.fmt.pgflag, cx.fmt.ppstep);
}

void cmd_r(Context& cx, Param p) {
  if (!switch_parameter(cx, p, cx.fmt.rflag)) return;
  if (is_double_query(p)) {
    query_answer(cx, "");
    return;
  }
  parse_definitions(cx, skip_separator(cx, p));
}

void cmd_rc(Context& cx, Param p) {
  int16_t level = 0;
  if (local_number(cx, p, 0, 2, level) && !is_query(p)) clear_definitions(cx, level);
}

// The character lists and their defaults.
std::string FormatState::*const kLists[] = {
    &FormatState::ktlist, &FormatState::kdlist, &FormatState::kmlist, &FormatState::kalist,
    &FormatState::kilist, &FormatState::kslist, &FormatState::kplist, &FormatState::kulist,
};

void list_command(Context& cx, Param p, int which) {
  std::string FormatState::*field = kLists[which];
  // The derived character sets are rebuilt at their next use, also when
  // the parameter fails half-way.
  struct Changed {
    FormatState& fmt;
    ~Changed() { ++fmt.lists_generation; }
  } changed{cx.fmt};
  if (p.empty()) {
    FormatState defaults;
    cx.fmt.*field = defaults.*field;
    return;
  }
  list_parameter(cx, p, "", cx.fmt.*field);
}

void cmd_kt(Context& cx, Param p) { list_command(cx, p, 0); }
void cmd_kd(Context& cx, Param p) { list_command(cx, p, 1); }
void cmd_km(Context& cx, Param p) { list_command(cx, p, 2); }
void cmd_ka(Context& cx, Param p) { list_command(cx, p, 3); }
void cmd_ki(Context& cx, Param p) { list_command(cx, p, 4); }
void cmd_ks(Context& cx, Param p) { list_command(cx, p, 5); }
void cmd_kp(Context& cx, Param p) { list_command(cx, p, 6); }
void cmd_ku(Context& cx, Param p) { list_command(cx, p, 7); }

// Phrase breaking: the switch, and the reach in columns (0: automatic).
void cmd_kw(Context& cx, Param p) {
  numeric_parameter(cx, p, 0, 250, cx.fmt.kwflag, cx.fmt.kwvalue);
}

void cmd_hz(Context& cx, Param p) {
  if (p.empty()) return;
  if (p[0] == '?') {
    query_answer(cx, zen_table_text(cx.width));
    return;
  }
  Param rest = skip_separator(cx, p);
  size_t end = 0;
  std::string pairs = unquote_alloc(cx, rest, -1, &end);
  if (!set_zen_pairs(cx.width, pairs, cx.fmt.nkflag != 0)) invalid_parameter(cx);
}

// ch and cz set their own level and the other to its negative; a level
// turns the replacement switch on, since the conversion runs with it.
void width_command(Context& cx, Param p, int16_t& own, int16_t& other) {
  flag_parameter(cx, p, own);
  if (is_query(p)) return;
  if (own > 3) own = 1;
  other = static_cast<int16_t>(-own);
  if (own != 0) cx.fmt.rflag = 1;
}

void cmd_ch(Context& cx, Param p) { width_command(cx, p, cx.fmt.chvalue, cx.fmt.czvalue); }
void cmd_cz(Context& cx, Param p) { width_command(cx, p, cx.fmt.czvalue, cx.fmt.chvalue); }

void cmd_m(Context& cx, Param p) {
  numeric_parameter(cx, p, 0, 255, cx.fmt.mflag, cx.fmt.mvalue);
  if (is_query(p)) return;
  // A number sets the screen length; without one the screen decides.
  if (p.find_first_of("0123456789") != std::string_view::npos) cx.err.pager.length_set = true;
  cx.err.pager.remaining = screen_lines(cx);
}

void cmd_o(Context& cx, Param p) { output_command(cx, p); }

void cmd_b(Context& cx, Param p) {
  flag_parameter(cx, p, cx.fmt.bflag);
  if (is_query(p)) return;
  const bool binary = cx.fmt.bflag != 0;
  set_default_mode(cx, binary);
  if (cx.drv.input != nullptr) set_stream_mode(*cx.drv.input, binary);
}

void cmd_es(Context& cx, Param p) {
  text_parameter(cx, p, kDefaultEmbeddedOn, cx.fmt.eson);
  if (is_query(p)) return;
  run_embedded_string(cx, false);
  run_embedded_string(cx, true);
}

void cmd_ec(Context& cx, Param p) { text_parameter(cx, p, kDefaultEmbeddedOff, cx.fmt.ecoff); }

void cmd_v(Context& cx, Param p) {
  if (!p.empty()) invalid_parameter(cx);
  run_command_string(cx, "-");
}

// --- the table -------------------------------------------------------------

// The documented commands come first, in the order of the help screen; each
// has its parameter hint and its mark and description there (Shift_JIS).
constexpr CommandEntry kCommands[] = {
    {"e", cmd_e, "",
     "\x81\x9a\x96\x84\x82\xdf\x8d\x9e\x82\xdd\x83R\x83}\x83\x93\x83h\x82\xf0\x97L\x8c\xf8\x82\xc9\x82\xb7\x82\xe9."},  // e ★埋め込みコマンドを有効にする.
    {"w", cmd_w, "\x81y\x82P\x8ds\x82\xcc\x8c\x85\x90\x94(72)\x81z",
     "\x81\x9a\x8ew\x92\xe8\x8c\x85\x90\x94\x82\xc5\x8ds\x82\xf0\x90\xdc\x82\xe8\x82\xbd\x82\xbd\x82\xde."},  // w【１行の桁数(72)】 ★指定桁数で行を折りたたむ.
    {"f", cmd_f, "",
     "\x81\x9a\x8ds\x82\xcc\x8bl\x82\xdf\x8d\x9e\x82\xdd\x82\xf0\x8ds\x82\xa4."},  // f ★行の詰め込みを行う.
    {"a", cmd_a, "",
     "\x81\x9a\x8ds\x91\xb5\x82\xa6\x82\xf0\x8ds\x82\xa4. (\x8ds\x92\x86\x82\xcc\x8b\xf3\x94\x92\x82\xf0\x92\xb2\x90\xae\x82\xb5\x82\xc4\x8ds\x96\x96\x82\xf0\x91\xb5\x82\xa6\x82\xe9)"},  // a ★行揃えを行う. (行中の空白を調整して行末を揃える)
    {"aj", cmd_aj, "",
     "\x81\x9a\x8ds\x91\xb5\x82\xa6\x82\xf0\x8ds\x82\xa4. \x82\xe0\x82\xc6\x82\xcc\x83" "e\x83L\x83X\x83g\x82\xcc\x97]\x95\xaa\x82\xc8\x8b\xf3\x94\x92\x82\xcd\x96\xb3\x8e\x8b."},  // aj ★行揃えを行う. もとのテキストの余分な空白は無視.
    {"sj", cmd_sj, "",
     "\x81\x9f\x93\xfc\x97\xcd\x83" "e\x83L\x83X\x83g\x8ds\x92\x86\x82\xcc\x97]\x95\xaa\x82\xc8\x8b\xf3\x94\x92\x82\xf0\x96\xb3\x8e\x8b\x82\xb7\x82\xe9."},  // sj ◆入力テキスト行中の余分な空白を無視する.
    {"ac", cmd_ac, "",
     "\x81\x9a\x92\x86\x89\x9b\x8a\xf1\x82\xb9\x8ew\x92\xe8."},  // ac ★中央寄せ指定.
    {"ar", cmd_ar, "",
     "\x81\x9a\x89" "E\x8a\xf1\x82\xb9\x8ew\x92\xe8."},  // ar ★右寄せ指定.
    {"ab", cmd_ab, "",
     "\x81\x9f\x97\xbc\x92[\x91\xb5\x82\xa6\x81i\x8b\xcf\x93\x99\x94z\x92u\x81j\x8ew\x92\xe8."},  // ab ◆両端揃え（均等配置）指定.
    {"as", cmd_as, "",
     "\x81\x9a\x98" "a\x89\xa2\x95\xb6\x8a\xd4\x83X\x83y\x81[\x83X\x82\xf0\x93\xfc\x82\xea\x82\xe9."},  // as ★和欧文間スペースを入れる.
    {"ss", cmd_ss, "",
     "\x81\x9f\x98" "a\x89\xa2\x95\xb6\x8a\xd4\x83X\x83y\x81[\x83X\x82\xf0\x8f\x9c\x8b\x8e\x82\xb7\x82\xe9."},  // ss ◆和欧文間スペースを除去する.
    {"al", cmd_al, "",
     "\x81\x9f\x92i\x97\x8e\x82\xcc\x8b\xe6\x90\xd8\x82\xe8\x82\xc9\x8b\xf3\x94\x92\x8ds\x82\xf0\x93\xfc\x82\xea\x82\xe9."},  // al ◆段落の区切りに空白行を入れる.
    {"ai", cmd_ai, "",
     "\x81\x9a\x83I\x81[\x83g\x83" "C\x83\x93\x83" "f\x83\x93\x83g\x83\x82\x81[\x83h."},  // ai ★オートインデントモード.
    {"i", cmd_i, "\x83" "C\x83\x93\x83" "f\x83\x93\x83g\x97\xca(0)",
     "\x81\x9a\x8ew\x92\xe8\x8c\x85\x90\x94\x8e\x9a\x89\xba\x82\xb0\x82\xb7\x82\xe9."},  // iインデント量(0) ★指定桁数字下げする.
    {"h", cmd_h, "\x81y\x83" "C\x83\x93\x83" "f\x83\x93\x83g\x97\xca(2)\x81z",
     "\x81\x9f\x92i\x97\x8e\x82\xcc\x82Q\x8ds\x96\xda\x88\xc8\x8d~\x82\xf0\x8ew\x92\xe8\x8c\x85\x90\x94\x8e\x9a\x89\xba\x82\xb0\x82\xb7\x82\xe9."},  // h【インデント量(2)】 ◆段落の２行目以降を指定桁数字下げする.
    {"ip", cmd_ip, "\x81y\x83" "C\x83\x93\x83" "f\x83\x93\x83g\x97\xca(2)\x81z",
     "\x81\x9f\x92i\x97\x8e\x82\xcc\x8d\xc5\x8f\x89\x82\xcc\x8ds\x82\xf0\x8ew\x92\xe8\x8c\x85\x90\x94\x8e\x9a\x89\xba\x82\xb0\x82\xb7\x82\xe9."},  // ip【インデント量(2)】 ◆段落の最初の行を指定桁数字下げする.
    {"ii", cmd_ii, "",
     "\x81\x9f\x93\xfc\x97\xcd\x83" "e\x83L\x83X\x83g\x82\xcc\x83" "C\x83\x93\x83" "f\x83\x93\x83g\x82\xf0\x96\xb3\x8e\x8b\x82\xb7\x82\xe9."},  // ii ◆入力テキストのインデントを無視する.
    {"il", cmd_il, "",
     "\x81\x9f\x93\xfc\x97\xcd\x83" "e\x83L\x83X\x83g\x82\xcc\x8b\xf3\x94\x92\x8ds\x82\xf0\x96\xb3\x8e\x8b\x82\xb7\x82\xe9."},  // il ◆入力テキストの空白行を無視する.
    {"l", cmd_l, "\x81y\x8b\xf3\x94\x92\x8ds\x90\x94(1)\x81z",
     "\x81\x9f\x8ew\x92\xe8\x8ds\x90\x94\x82\xa8\x82\xab\x82\xc9\x8fo\x97\xcd\x82\xb7\x82\xe9."},  // l【空白行数(1)】 ◆指定行数おきに出力する.
    {"q", cmd_q, "\x81y/\x95\xb6\x8e\x9a\x97\xf1\x81z",
     "\x81\x9a\x8a" "e\x8ds\x82\xcc\x8d\xb6\x91\xa4\x82\xc9\x81g> \x81h\x82\xdc\x82\xbd\x82\xcd\x8ew\x92\xe8\x95\xb6\x8e\x9a\x97\xf1\x82\xf0\x95\\\x8e\xa6."},  // q【/文字列】 ★各行の左側に“> ”または指定文字列を表示.
    {"t", cmd_t, "\x81y\x83^\x83u\x8a\xd4\x8au(8)\x81z",
     "\x81\x9a\x83^\x83u\x82\xf0\x83X\x83y\x81[\x83X\x82\xc9\x93W\x8aJ\x82\xb7\x82\xe9."},  // t【タブ間隔(8)】 ★タブをスペースに展開する.
    {"s", cmd_s, "\x81y\x83^\x83u\x8a\xd4\x8au(8)\x81z",
     "\x81\x9f\x83X\x83y\x81[\x83X\x82\xf0\x83^\x83u\x82\xc9\x95\xcf\x8a\xb7\x82\xb5\x82\xc4\x8fo\x97\xcd\x82\xb7\x82\xe9."},  // s【タブ間隔(8)】 ◆スペースをタブに変換して出力する.
    {"sz", cmd_sz, "",
     "\x81\x9f\x82\xc8\x82\xe9\x82\xd7\x82\xad\x91S\x8ap\x83X\x83y\x81[\x83X\x8fo\x97\xcd."},  // sz ◆なるべく全角スペース出力.
    {"sh", cmd_sh, "",
     "\x81\x9f\x91S\x8ap\x83X\x83y\x81[\x83X\x82\xf0\x94\xbc\x8ap\x82\xc9\x95\xcf\x8a\xb7."},  // sh ◆全角スペースを半角に変換.
    {"sn", cmd_sn, "",
     "\x81\x9f\x8ds\x92[\x82\xcc\x83X\x83y\x81[\x83X\x82\xf0\x96\xb3\x8e\x8b\x82\xb5\x82\xc8\x82\xa2."},  // sn ◆行端のスペースを無視しない.
    {"pg", cmd_pg, "\x81y\x83y\x81[\x83W\x94\xd4\x8d\x86\x8f\x89\x8a\xfa\x92l(1)\x81z",
     "\x81\x9a\x83y\x81[\x83W\x95t\x82\xaf\x83\x82\x81[\x83h."},  // pg【ページ番号初期値(1)】 ★ページ付けモード.
    {"p", cmd_p, "\x81y\x8e\x9f\x82\xcc\x83y\x81[\x83W\x94\xd4\x8d\x86(1)\x81z",
     "\x81\x9a\x89\xfc\x83y\x81[\x83W\x96\xbd\x97\xdf."},  // p【次のページ番号(1)】 ★改ページ命令.
    {"n", cmd_n, "\x81y\x95K\x97v\x82\xc8\x8e" "c\x8ds\x90\x94(4)\x81z",
     "\x81\x9a\x83y\x81[\x83W\x82\xcc\x8e" "c\x8ds\x90\x94\x82\xaa\x91\xab\x82\xe8\x82\xc8\x82\xaf\x82\xea\x82\xce\x89\xfc\x83y\x81[\x83W."},  // n【必要な残行数(4)】 ★ページの残行数が足りなければ改ページ.
    {"sp", cmd_sp, "\x81y\x8b\xf3\x94\x92\x8ds\x90\x94(1)\x81z",
     "\x81\x9f\x8b\xf3\x94\x92\x8ds\x8fo\x97\xcd\x96\xbd\x97\xdf."},  // sp【空白行数(1)】 ◆空白行出力命令.
    {"ln", cmd_ln, "\x81y\x8ds\x94\xd4\x8d\x86\x81z",
     "\x81\x9f\x83y\x81[\x83W\x93\xe0\x82\xcc\x8ds\x88\xca\x92u\x82\xf0\x95\xe2\x90\xb3\x82\xb7\x82\xe9."},  // ln【行番号】 ◆ページ内の行位置を補正する.
    {"pl", cmd_pl, "\x8ds\x90\x94(58)",
     "\x81\x9a\x82P\x83y\x81[\x83W\x82\xcc\x8ds\x90\x94\x81i\x96{\x95\xb6\x82\xcc\x82\xdd\x81j\x82\xf0\x8ew\x92\xe8."},  // pl行数(58) ★１ページの行数（本文のみ）を指定.
    {"ph", cmd_ph, "/\x8d\xb6/\x92\x86\x89\x9b/\x89" "E\x81y/\x83w\x83" "b\x83_\x8ds\x90\x94(3)\x81z",
     "\x81\x9a\x83y\x81[\x83W\x83w\x83" "b\x83_\x8ew\x92\xe8."},  // ph/左/中央/右【/ヘッダ行数(3)】 ★ページヘッダ指定.
    {"pf", cmd_pf, "/\x8d\xb6/\x92\x86\x89\x9b/\x89" "E\x81y/\x83t\x83" "b\x83^\x8ds\x90\x94(3)\x81z",
     "\x81\x9a\x83y\x81[\x83W\x83t\x83" "b\x83^\x8ew\x92\xe8. (- %p -)"},  // pf/左/中央/右【/フッタ行数(3)】 ★ページフッタ指定. (- %p -)
    {"ps", cmd_ps, "",
     "\x81\x9f\x83y\x81[\x83W\x83w\x83" "b\x83_\x81^\x83t\x83" "b\x83^\x8ds\x82\xcc\x8c\x85\x90\x94\x82\xc8\x82\xc7\x90\xdd\x92\xe8."},  // ps ◆ページヘッダ／フッタ行の桁数など設定.
    {"pt", cmd_pt, "\x8ds\x90\x94(1)",
     "\x81\x9f\x83y\x81[\x83W\x82\xcc\x8f\xe3\x97]\x94\x92\x97\xca\x82\xf0\x8ds\x90\x94\x82\xc5\x8ew\x92\xe8\x82\xb7\x82\xe9."},  // pt行数(1) ◆ページの上余白量を行数で指定する.
    {"pb", cmd_pb, "\x8ds\x90\x94(1)",
     "\x81\xa3\x83y\x81[\x83W\x82\xcc\x89\xba\x97]\x94\x92\x97\xca\x82\xf0\x8ds\x90\x94\x82\xc5\x8ew\x92\xe8\x82\xb7\x82\xe9."},  // pb行数(1) ▲ページの下余白量を行数で指定する.
    {"po", cmd_po, "\x8c\x85\x90\x94(0)",
     "\x81\xa3\x95\xb6\x8f\x91\x91S\x91\xcc\x82\xc9\x95t\x82\xaf\x82\xe9\x8d\xb6\x97]\x94\x92\x82\xcc\x8c\x85\x90\x94\x82\xf0\x8ew\x92\xe8\x82\xb7\x82\xe9."},  // po桁数(0) ▲文書全体に付ける左余白の桁数を指定する.
    {"pp", cmd_pp, "\x81y/\x81z\x88\xf3\x8d\xfc\x8aJ\x8en\x83y\x81[\x83W/\x88\xf3\x8d\xfc\x8fI\x97\xb9\x83y\x81[\x83W\x81y/\x83y\x81[\x83W\x8a\xd4\x8au\x81z",
     "\x81\x9a\x83y\x81[\x83W\x8ew\x92\xe8\x95\x94\x95\xaa\x8fo\x97\xcd."},  // pp【/】印刷開始ページ/印刷終了ページ【/ページ間隔】 ★ページ指定部分出力.
    {"px", cmd_px, "",
     "\x81\x9a\x83y\x81[\x83W\x95t\x82\xaf\x8f\x88\x97\x9d\x82\xf0\x91S\x82\xad\x8ds\x82\xed\x82\xc8\x82\xa2."},  // px ★ページ付け処理を全く行わない.
    {"pn", cmd_pn, "",
     "\x81\x9a\x83v\x83\x8a\x83\x93\x83^\x90\xa7\x8c\xe4\x83R\x81[\x83h\x82\xf0\x8fo\x97\xcd\x82\xb5\x82\xc8\x82\xa2."},  // pn ★プリンタ制御コードを出力しない.
    {"np", cmd_np, "",
     "\x81\x9f\x89\xfc\x83y\x81[\x83W\x83R\x81[\x83h\x82\xf0\x8fo\x97\xcd\x82\xb5\x82\xc8\x82\xa2."},  // np ◆改ページコードを出力しない.
    {"nr", cmd_nr, "",
     "\x81\x9f\x95\x9c\x8b" "A\x83R\x81[\x83h\x82\xf0\x8fo\x97\xcd\x82\xb5\x82\xc8\x82\xa2."},  // nr ◆復帰コードを出力しない.
    {"pj", cmd_pj, "",
     "\x81\x9f\x82`\x82m\x82j\x95\xb6\x8e\x9a\x82\xf0\x82Q\x83o\x83" "C\x83g\x94\xbc\x8ap\x95\xb6\x8e\x9a\x82\xc9\x82\xb7\x82\xe9."},  // pj ◆ＡＮＫ文字を２バイト半角文字にする.
    {"pm", cmd_pm, "",
     "\x81\xa3\x95\xb6\x8e\x9a\x8f" "C\x8f\xfc\x82\xf0\x92i\x97\x8e\x82\xcc\x8fI\x82\xed\x82\xe8\x82\xc5\x8e\xa9\x93\xae\x89\xf0\x8f\x9c."},  // pm ▲文字修飾を段落の終わりで自動解除.
    {"pv", cmd_pv, "\x94\xd4\x8d\x86",
     "\x81\x9f\x8f" "c\x8ag\x91\xe5\x83\x82\x81[\x83h\x91I\x91\xf0."},  // pv番号 ◆縦拡大モード選択.
    {"pw", cmd_pw, "\x94\xd4\x8d\x86",
     "\x81\x9f\x89\xa1\x8ag\x91\xe5\x83\x82\x81[\x83h\x91I\x91\xf0."},  // pw番号 ◆横拡大モード選択.
    {"r", cmd_r, "/\x81y^\x81" "b{\x81z\x8c\x9f\x8d\xf5\x95\xb6\x8e\x9a\x97\xf1\x81y}\x81" "b$\x81z/\x92u\x8a\xb7\x95\xb6\x8e\x9a\x97\xf1/\x81y\x83\x82\x81[\x83h\x81" "c\x81z",
     "\x81\x9a\x83" "e\x83L\x83X\x83g\x92u\x8a\xb7\x92\xe8\x8b`."},  // r/【^｜{】検索文字列【}｜$】/置換文字列/【モード…】 ★テキスト置換定義.
    {"rc", cmd_rc, "",
     "\x81\x9f\x92u\x8a\xb7\x92\xe8\x8b`\x83N\x83\x8a\x83" "A."},  // rc ◆置換定義クリア.
    {"ko", cmd_ko, "",
     "\x81\x9f\x82\xd4\x82\xe7\x89\xba\x82\xb0\x8b\xd6\x91\xa5\x8f\x88\x97\x9d\x82\xf0\x82\xb5\x82\xc8\x82\xa2."},  // ko ◆ぶら下げ禁則処理をしない.
    {"kn", cmd_kn, "",
     "\x81\x9f\x91S\x8ap\x89p\x90\x94\x8e\x9a\x97\xde\x82\xc5\x83\x8f\x81[\x83h\x83\x89\x83" "b\x83v\x82\xb5\x82\xc8\x82\xa2."},  // kn ◆全角英数字類でワードラップしない.
    {"kh", cmd_kh, "",
     "\x81\x9f\x94\xbc\x8ap\x94\xf1\x8b\xf3\x94\x92\x95\xb6\x8e\x9a\x8a\xd4\x82\xc5\x82\xe0\x8ds\x95\xaa\x8a\x84\x82\xb7\x82\xe9."},  // kh ◆半角非空白文字間でも行分割する.
    {"kc", cmd_kc, "",
     "\x81\xa3\x94\xbc\x8ap\x89p\x90\x94\x8e\x9a\x82\xc5\x83\x8f\x81[\x83h\x83\x89\x83" "b\x83v\x82\xb5\x82\xc8\x82\xa2."},  // kc ▲半角英数字でワードラップしない.
    {"kz", cmd_kz, "",
     "\x81\xa3\x91S\x8ap\x82\xc5\x82\xe0\x8b\xf3\x94\x92\x82\xc5\x82\xb5\x82\xa9\x8ds\x95\xaa\x8a\x84\x82\xb5\x82\xc8\x82\xa2."},  // kz ▲全角でも空白でしか行分割しない.
    {"kk", cmd_kk, "",
     "\x81\xa3\x8b\xe5\x93\xc7\x93_\x97\xde\x82\xc5\x82\xb5\x82\xa9\x8ds\x95\xaa\x8a\x84\x82\xb5\x82\xc8\x82\xa2."},  // kk ▲句読点類でしか行分割しない.
    {"kx", cmd_kx, "",
     "\x81\x9f\x8b\xd6\x91\xa5\x8f\x88\x97\x9d\x82\xf0\x82\xb5\x82\xc8\x82\xa2."},  // kx ◆禁則処理をしない.
    {"kw", cmd_kw, "\x81y\x96\xdf\x82\xe8\x8c\x85\x90\x94\x81z",
     "\x81\x9f\x82\xc8\x82\xe9\x82\xd7\x82\xad\x95\xb6\x90\xdf\x82\xcc\x90\xd8\x82\xea\x96\xda\x82\xc5\x8ds\x95\xaa\x8a\x84\x82\xb7\x82\xe9."},  // kw【戻り桁数】 ◆なるべく文節の切れ目で行分割する.
    {"kf", cmd_kf, "",
     "\x81\x9f\x8ds\x8bl\x82\xdf\x8d\x9e\x82\xdd\x8e\x9e\x82\xc9\x83X\x83y\x81[\x83X\x91}\x93\xfc\x82\xb5\x82\xc8\x82\xa2."},  // kf ◆行詰め込み時にスペース挿入しない.
    {"ke", cmd_ke, "",
     "\x81\x9f\x89\xa2\x95\xb6\x8c\xfc\x82\xab\x90\xae\x8c`\x83\x82\x81[\x83h."},  // ke ◆欧文向き整形モード.
    {"kt", cmd_kt, "\x81y=\x95\xb6\x8e\x9a\x81" "c\x81" "b/\x95\xb6\x8e\x9a\x81" "c\x81z",
     "\x81\x9f\x8ds\x93\xaa\x8b\xd6\x91\xa5\x95\xb6\x8e\x9a\x82\xf0\x8ew\x92\xe8."},  // kt【=文字…｜/文字…】 ◆行頭禁則文字を指定.
    {"kd", cmd_kd, "\x81y=\x95\xb6\x8e\x9a\x81" "c\x81" "b/\x95\xb6\x8e\x9a\x81" "c\x81z",
     "\x81\x9f\x82\xd4\x82\xe7\x89\xba\x82\xb0\x8b\xd6\x8e~\x82\xcc\x8ds\x93\xaa\x8b\xd6\x91\xa5\x95\xb6\x8e\x9a\x82\xf0\x8ew\x92\xe8."},  // kd【=文字…｜/文字…】 ◆ぶら下げ禁止の行頭禁則文字を指定.
    {"km", cmd_km, "\x81y=\x95\xb6\x8e\x9a\x81" "c\x81" "b/\x95\xb6\x8e\x9a\x81" "c\x81z",
     "\x81\x9f\x8ds\x96\x96\x8b\xd6\x91\xa5\x95\xb6\x8e\x9a\x82\xf0\x8ew\x92\xe8."},  // km【=文字…｜/文字…】 ◆行末禁則文字を指定.
    {"ka", cmd_ka, "\x81y=\x95\xb6\x8e\x9a\x81" "c\x81" "b/\x95\xb6\x8e\x9a\x81" "c\x81z",
     "\x81\x9f\x89p\x90\x94\x8e\x9a\x82\xcc\x82\xe6\x82\xa4\x82\xc9\x88\xb5\x82\xed\x82\xea\x82\xe9\x95\xb6\x8e\x9a\x82\xf0\x8ew\x92\xe8."},  // ka【=文字…｜/文字…】 ◆英数字のように扱われる文字を指定.
    {"ki", cmd_ki, "\x81y=\x95\xb6\x8e\x9a\x81" "c\x81" "b/\x95\xb6\x8e\x9a\x81" "c\x81z",
     "\x81\x9f\x89\xd3\x8f\xf0\x8f\x91\x8d\x80\x96\xda\x8bL\x8d\x86\x82\xf0\x8ew\x92\xe8."},  // ki【=文字…｜/文字…】 ◆箇条書項目記号を指定.
    {"ks", cmd_ks, "\x81y=\x95\xb6\x8e\x9a\x81" "c\x81" "b/\x95\xb6\x8e\x9a\x81" "c\x81z",
     "\x81\x9f\x8c\xe3\x82\xc9\x8b\xf3\x94\x92\x82\xaa\x93\xfc\x82\xe9\x91S\x8ap\x8bL\x8d\x86\x82\xf0\x8ew\x92\xe8."},  // ks【=文字…｜/文字…】 ◆後に空白が入る全角記号を指定.
    {"kp", cmd_kp, "\x81y=\x95\xb6\x8e\x9a\x81" "c\x81" "b/\x95\xb6\x8e\x9a\x81" "c\x81z",
     "\x81\x9f\x91O\x82\xc9\x8b\xf3\x94\x92\x82\xaa\x93\xfc\x82\xe9\x91S\x8ap\x8bL\x8d\x86\x82\xf0\x8ew\x92\xe8."},  // kp【=文字…｜/文字…】 ◆前に空白が入る全角記号を指定.
    {"ku", cmd_ku, "\x81y=\x95\xb6\x8e\x9a\x81" "c\x81" "b/\x95\xb6\x8e\x9a\x81" "c\x81z",
     "\x81\x9f\x95\xaa\x97\xa3\x8b\xd6\x8e~\x95\xb6\x8e\x9a\x82\xf0\x8ew\x92\xe8."},  // ku【=文字…｜/文字…】 ◆分離禁止文字を指定.
    {"hz", cmd_hz, "/\x94\xbc\x91S\x81" "c",
     "\x81\x9f\x94\xbc\x8ap\x81^\x91S\x8ap\x95\xcf\x8a\xb7\x83" "e\x81[\x83u\x83\x8b\x8f" "C\x90\xb3."},  // hz/半全… ◆半角／全角変換テーブル修正.
    {"ch", cmd_ch, "",
     "\x81\x9a\x91S\x8ap\x95\xb6\x8e\x9a\x82\xf0\x94\xbc\x8ap\x82\xc9\x92u\x82\xab\x8a\xb7\x82\xa6\x82\xe9."},  // ch ★全角文字を半角に置き換える.
    {"cz", cmd_cz, "",
     "\x81\x9a\x94\xbc\x8ap\x95\xb6\x8e\x9a\x82\xf0\x91S\x8ap\x82\xc9\x92u\x82\xab\x8a\xb7\x82\xa6\x82\xe9."},  // cz ★半角文字を全角に置き換える.
    {"m", cmd_m, "\x81y\x82P\x89\xe6\x96\xca\x82\xcc\x8ds\x90\x94(22)\x81z",
     "\x81\x9a\x8fo\x97\xcd\x82\xf0\x89\xe6\x96\xca\x82\xc5\x8c\xa9\x82\xe9\x82\xc6\x82\xab, \x82P\x89\xe6\x96\xca\x96\x88\x82\xc9\x95\\\x8e\xa6."},  // m【１画面の行数(22)】 ★出力を画面で見るとき, １画面毎に表示.
    {"o", cmd_o, "\x81y=\x83t\x83@\x83" "C\x83\x8b\x96\xbc\x81" "b.\x8ag\x92\xa3\x8eq\x81z",
     "\x81\x9a\x8fo\x97\xcd\x83t\x83@\x83" "C\x83\x8b\x8ew\x92\xe8."},  // o【=ファイル名｜.拡張子】 ★出力ファイル指定.
    {"nn", cmd_nn, "",
     "\x81\x9f\x89\xfc\x8ds\x96\xb3\x82\xb5\x82\xc5\x83t\x83@\x83" "C\x83\x8b\x82\xaa\x8fI\x82\xed\x82\xe9\x82\xb1\x82\xc6\x82\xcc\x82\xc8\x82\xa2\x82\xe6\x82\xa4\x82\xc9\x82\xb7\x82\xe9."},  // nn ◆改行無しでファイルが終わることのないようにする.
    {"nz", cmd_nz, "",
     "\x81\x9f\x8fo\x97\xcd\x83t\x83@\x83" "C\x83\x8b\x82\xcc\x8d\xc5\x8c\xe3\x82\xc9 ^Z \x82\xf0\x95t\x82\xaf\x82\xc8\x82\xa2."},  // nz ◆出力ファイルの最後に ^Z を付けない.
    {"nk", cmd_nk, "",
     "\x81\x9f\x94\xf1\x8a\xbf\x8e\x9a\x83\x82\x81[\x83h."},  // nk ◆非漢字モード.
    {"b", cmd_b, "",
     "\x81\x9f\x83o\x83" "C\x83i\x83\x8a\x83\x82\x81[\x83h."},  // b ◆バイナリモード.
    {"wl", cmd_wl, "", nullptr},
    {"wk", cmd_wk, "", nullptr},
    {"af", cmd_af, "", nullptr},
    {"sk", cmd_sk, "", nullptr},
    {"re", cmd_re, "", nullptr},
    {"es", cmd_es, "", nullptr},
    {"ec", cmd_ec, "", nullptr},
    {"pc", cmd_pc, "", nullptr},
    {"kj", cmd_kj, "", nullptr},
    {"kb", cmd_kb, "", nullptr},
    {"nw", cmd_nw, "", nullptr},
    {"d", cmd_d, "", nullptr},
    {"dd", cmd_dd, "", nullptr},
    {"z", cmd_z, "", nullptr},
    {"be", cmd_be, "", nullptr},
    {"v", cmd_v, "", nullptr},
};

}  // namespace

std::span<const CommandEntry> command_table() { return kCommands; }

int dispatch_command(Context& cx, std::string_view word) {
  size_t n = 0;
  while (n < word.size() && n < 3 && is_lower_byte(static_cast<unsigned char>(word[n]))) ++n;
  if (n == 0 || n == 3) return 0;
  const uint16_t key = command_key(word.substr(0, n));
  for (const CommandEntry& entry : kCommands) {
    if (command_key(entry.name) != key) continue;
    std::string_view param = word.substr(n);
    entry.handler(cx, param);
    if (param.empty() || param[0] != '?') cx.eval.ret.clear();
    return 1;
  }
  return 0;
}
