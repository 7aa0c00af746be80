#include "driver/help.h"

#include "command/commands.h"
#include "core/context.h"
#include "files/file_state.h"
#include "system/pager.h"
#include "platform/platform.h"
#include "platform/utf8.h"
#include "system/text_code.h"

namespace {

// Column where the mark of a help line begins; longer entries keep one blank.
constexpr size_t kMarkColumn = 28;

struct HelpItem {
  const char* name;
  const char* text;  // mark and description
};

// The texts are written here in UTF-8 and compiled as Shift_JIS (the build
// converts the literals of this file), where each double-byte character
// takes two columns, so byte counts are columns.
constexpr const char* kHead[] = {
    "◇◆◇ Text Processor KOB Ver.1.50d/F ◇◆◇",
    "",
    "                    《《《テキスト整形ツール・ＫＯＢ》》》",
    "",
    "§使い方",
    "        kob 【-コマンド …】 【入力ファイル …】 【>出力ファイル】",
    "",
    "§コマンド",
};

constexpr HelpItem kOtherCommands[] = {
    {"-", "★パラメータクリア."},
    {"/", "◆実行経過表示をしない."},
    {"@ファイル名", "★ファイルの取り込み. (拡張子省略：.KOB)"},
    {"[， ]", "★整形モードの記憶／復元. (一時的整形モード指定)"},
    {"$【行数】", "◆指定行数を出力後もとの整形モードに戻す."},
};

constexpr HelpItem kSymbols[] = {
    {".(行頭)", "★コマンド行."},
    {"~.", "★行の途中からでもよいコマンド行."},
    {"~/", "★インデント設定."},
    {"~>  ~<", "★左／右文字伸ばし."},
    {"~\\", "★エスケープ. (次の文字を字面通りに)"},
    {"~%", "◆〈%-変換〉の結果をテキストに埋めこむ."},
    {"~{  ~}", "◆囲まれた範囲で行分割などしない."},
    {"~|", "◆強制行分割."},
};

constexpr HelpItem kEnvironment[] = {
    {"KOB", "★いつも使う整形コマンドをセットしておく."},
    {"KOBPATH", "★取り込みファイル検索ディレクトリを指定."},
    {"TMP", "★テンポラリファイル作成ディレクトリを指定."},
};

constexpr const char* kNotes[] = {
    "  ・コマンドは KOB, コマンド行, 取り込みファイル, テキスト中のコマンド行で指定.",
    "  ・コマンドの後に + でON, - でOFF, 数値で値を設定. ?でスイッチ, ??で値を表示.",
    "  ・入力ファイルを省略すると標準入力を読む. 単独の - より前の引数は無視する.",
    "  ・?式 で式の値を出力する. #式 は値を捨てる. (例: kob ?1+2)",
    "  ・[ と ] は入れ子にできる. 取り込みファイルの入れ子は 64 段まで.",
    "  ・エラーがあると終了コードは 1, コマンド行や KOB のエラーでは 2 になる.",
    "  ・--utf8 でテキストを UTF-8 で, --sjis で Shift_JIS で読み書きする.",
    "  ・環境変数 KOBCODE=utf8, KOBCODE=sjis も同じ. なければ最初の入力で判定.",
    "  ・UTF-8 では出力は LF 行末で ^Z を付けない (nr, nz と同じ).",
    "  ・--help でこの画面, --version で版数を表示する. 詳しくは man kob.",
};

std::string help_line(std::string_view name, std::string_view hint, std::string_view text) {
  std::string line = "  ";
  line += name;
  line += hint;
  line.append(line.size() < kMarkColumn ? kMarkColumn - line.size() : 1, ' ');
  line += text;
  return line;
}

void add_items(std::vector<std::string>& out, std::span<const HelpItem> items) {
  for (const HelpItem& item : items) out.push_back(help_line(item.name, "", item.text));
}

}  // namespace

std::vector<std::string> help_lines() {
  std::vector<std::string> out;
  for (const char* line : kHead) out.emplace_back(line);
  for (const CommandEntry& entry : command_table()) {
    if (entry.help != nullptr) out.push_back(help_line(entry.name, entry.hint, entry.help));
  }
  add_items(out, kOtherCommands);
  out.emplace_back("");
  out.emplace_back("§埋め込みコマンド記号");
  add_items(out, kSymbols);
  out.emplace_back("");
  out.emplace_back("§環境変数");
  add_items(out, kEnvironment);
  out.emplace_back("");
  out.emplace_back("§その他");
  for (const char* line : kNotes) out.emplace_back(line);
  return out;
}

void show_help(Context& cx) {
  cx.fmt.mflag = 1;
  treat_input_as_file(cx);
  Stream& out = cx.sys.std_out();
  for (const std::string& line : help_lines()) {
    out.write(help_text(cx, line));
    pager_step(cx);
  }
  out.flush();
}
