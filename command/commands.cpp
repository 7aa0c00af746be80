#include "command/commands.h"

#include <array>

#include "command/command_string.h"
#include "core/context.h"
#include "files/file_state.h"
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
  if (cx.files.input != nullptr) set_stream_mode(*cx.files.input, binary);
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
// has its parameter hint and its mark and description there, written in
// UTF-8 and compiled as Shift_JIS (the build converts the literals of this file).
constexpr CommandEntry kCommands[] = {
    {"e", cmd_e, "",
     "★埋め込みコマンドを有効にする."},
    {"w", cmd_w, "【１行の桁数(72)】",
     "★指定桁数で行を折りたたむ."},
    {"f", cmd_f, "",
     "★行の詰め込みを行う."},
    {"a", cmd_a, "",
     "★行揃えを行う. (行中の空白を調整して行末を揃える)"},
    {"aj", cmd_aj, "",
     "★行揃えを行う. もとのテキストの余分な空白は無視."},
    {"sj", cmd_sj, "",
     "◆入力テキスト行中の余分な空白を無視する."},
    {"ac", cmd_ac, "",
     "★中央寄せ指定."},
    {"ar", cmd_ar, "",
     "★右寄せ指定."},
    {"ab", cmd_ab, "",
     "◆両端揃え（均等配置）指定."},
    {"as", cmd_as, "",
     "★和欧文間スペースを入れる."},
    {"ss", cmd_ss, "",
     "◆和欧文間スペースを除去する."},
    {"al", cmd_al, "",
     "◆段落の区切りに空白行を入れる."},
    {"ai", cmd_ai, "",
     "★オートインデントモード."},
    {"i", cmd_i, "インデント量(0)",
     "★指定桁数字下げする."},
    {"h", cmd_h, "【インデント量(2)】",
     "◆段落の２行目以降を指定桁数字下げする."},
    {"ip", cmd_ip, "【インデント量(2)】",
     "◆段落の最初の行を指定桁数字下げする."},
    {"ii", cmd_ii, "",
     "◆入力テキストのインデントを無視する."},
    {"il", cmd_il, "",
     "◆入力テキストの空白行を無視する."},
    {"l", cmd_l, "【空白行数(1)】",
     "◆指定行数おきに出力する."},
    {"q", cmd_q, "【/文字列】",
     "★各行の左側に“> ”または指定文字列を表示."},
    {"t", cmd_t, "【タブ間隔(8)】",
     "★タブをスペースに展開する."},
    {"s", cmd_s, "【タブ間隔(8)】",
     "◆スペースをタブに変換して出力する."},
    {"sz", cmd_sz, "",
     "◆なるべく全角スペース出力."},
    {"sh", cmd_sh, "",
     "◆全角スペースを半角に変換."},
    {"sn", cmd_sn, "",
     "◆行端のスペースを無視しない."},
    {"pg", cmd_pg, "【ページ番号初期値(1)】",
     "★ページ付けモード."},
    {"p", cmd_p, "【次のページ番号(1)】",
     "★改ページ命令."},
    {"n", cmd_n, "【必要な残行数(4)】",
     "★ページの残行数が足りなければ改ページ."},
    {"sp", cmd_sp, "【空白行数(1)】",
     "◆空白行出力命令."},
    {"ln", cmd_ln, "【行番号】",
     "◆ページ内の行位置を補正する."},
    {"pl", cmd_pl, "行数(58)",
     "★１ページの行数（本文のみ）を指定."},
    {"ph", cmd_ph, "/左/中央/右【/ヘッダ行数(3)】",
     "★ページヘッダ指定."},
    {"pf", cmd_pf, "/左/中央/右【/フッタ行数(3)】",
     "★ページフッタ指定. (- %p -)"},
    {"ps", cmd_ps, "",
     "◆ページヘッダ／フッタ行の桁数など設定."},
    {"pt", cmd_pt, "行数(1)",
     "◆ページの上余白量を行数で指定する."},
    {"pb", cmd_pb, "行数(1)",
     "▲ページの下余白量を行数で指定する."},
    {"po", cmd_po, "桁数(0)",
     "▲文書全体に付ける左余白の桁数を指定する."},
    {"pp", cmd_pp, "【/】印刷開始ページ/印刷終了ページ【/ページ間隔】",
     "★ページ指定部分出力."},
    {"px", cmd_px, "",
     "★ページ付け処理を全く行わない."},
    {"pn", cmd_pn, "",
     "★プリンタ制御コードを出力しない."},
    {"np", cmd_np, "",
     "◆改ページコードを出力しない."},
    {"nr", cmd_nr, "",
     "◆復帰コードを出力しない."},
    {"pj", cmd_pj, "",
     "◆ＡＮＫ文字を２バイト半角文字にする."},
    {"pm", cmd_pm, "",
     "▲文字修飾を段落の終わりで自動解除."},
    {"pv", cmd_pv, "番号",
     "◆縦拡大モード選択."},
    {"pw", cmd_pw, "番号",
     "◆横拡大モード選択."},
    {"r", cmd_r, "/【^｜{】検索文字列【}｜$】/置換文字列/【モード…】",
     "★テキスト置換定義."},
    {"rc", cmd_rc, "",
     "◆置換定義クリア."},
    {"ko", cmd_ko, "",
     "◆ぶら下げ禁則処理をしない."},
    {"kn", cmd_kn, "",
     "◆全角英数字類でワードラップしない."},
    {"kh", cmd_kh, "",
     "◆半角非空白文字間でも行分割する."},
    {"kc", cmd_kc, "",
     "▲半角英数字でワードラップしない."},
    {"kz", cmd_kz, "",
     "▲全角でも空白でしか行分割しない."},
    {"kk", cmd_kk, "",
     "▲句読点類でしか行分割しない."},
    {"kx", cmd_kx, "",
     "◆禁則処理をしない."},
    {"kw", cmd_kw, "【戻り桁数】",
     "◆なるべく文節の切れ目で行分割する."},
    {"kf", cmd_kf, "",
     "◆行詰め込み時にスペース挿入しない."},
    {"ke", cmd_ke, "",
     "◆欧文向き整形モード."},
    {"kt", cmd_kt, "【=文字…｜/文字…】",
     "◆行頭禁則文字を指定."},
    {"kd", cmd_kd, "【=文字…｜/文字…】",
     "◆ぶら下げ禁止の行頭禁則文字を指定."},
    {"km", cmd_km, "【=文字…｜/文字…】",
     "◆行末禁則文字を指定."},
    {"ka", cmd_ka, "【=文字…｜/文字…】",
     "◆英数字のように扱われる文字を指定."},
    {"ki", cmd_ki, "【=文字…｜/文字…】",
     "◆箇条書項目記号を指定."},
    {"ks", cmd_ks, "【=文字…｜/文字…】",
     "◆後に空白が入る全角記号を指定."},
    {"kp", cmd_kp, "【=文字…｜/文字…】",
     "◆前に空白が入る全角記号を指定."},
    {"ku", cmd_ku, "【=文字…｜/文字…】",
     "◆分離禁止文字を指定."},
    {"hz", cmd_hz, "/半全…",
     "◆半角／全角変換テーブル修正."},
    {"ch", cmd_ch, "",
     "★全角文字を半角に置き換える."},
    {"cz", cmd_cz, "",
     "★半角文字を全角に置き換える."},
    {"m", cmd_m, "【１画面の行数(22)】",
     "★出力を画面で見るとき, １画面毎に表示."},
    {"o", cmd_o, "【=ファイル名｜.拡張子】",
     "★出力ファイル指定."},
    {"nn", cmd_nn, "",
     "◆改行無しでファイルが終わることのないようにする."},
    {"nz", cmd_nz, "",
     "◆出力ファイルの最後に ^Z を付けない."},
    {"nk", cmd_nk, "",
     "◆非漢字モード."},
    {"b", cmd_b, "",
     "◆バイナリモード."},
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

bool dispatch_command(Context& cx, std::string_view word) {
  size_t n = 0;
  while (n < word.size() && n < 3 && is_lower_byte(static_cast<unsigned char>(word[n]))) ++n;
  if (n == 0 || n == 3) return false;
  const uint16_t key = command_key(word.substr(0, n));
  for (const CommandEntry& entry : kCommands) {
    if (command_key(entry.name) != key) continue;
    std::string_view param = word.substr(n);
    entry.handler(cx, param);
    if (param.empty() || param[0] != '?') cx.eval.ret.clear();
    return true;
  }
  return false;
}
