// The format state: every setting the commands change, with its default.
//
// Switches are 16-bit signed: 0 off, 255 for the plain command, a number for
// a level.  Numeric fields stay within their command's range.  The first 51
// fields form the mode block that "[" saves one byte each.
#pragma once

#include <array>
#include <cstdint>
#include <string>

struct FormatState {
  // --- the mode block, in the order "[" saves it ---
  int16_t eflag = 0;
  int16_t wflag = 0;
  int16_t fflag = 0;
  int16_t aflag = 0;
  int16_t ajflag = 0;
  int16_t acflag = 0;
  int16_t arflag = 0;
  int16_t abflag = 0;
  int16_t asflag = 0;
  int16_t ssflag = 0;
  int16_t sjflag = 0;
  int16_t alflag = 0;
  int16_t aiflag = 0;
  int16_t afflag = 0;
  int16_t iflag = 0;
  int16_t hflag = 0;
  int16_t ipflag = 0;
  int16_t iiflag = 0;
  int16_t ilflag = 0;
  int16_t lflag = 0;
  int16_t qflag = 0;
  int16_t tflag = 0;
  int16_t sflag = 0;
  int16_t szflag = 0;
  int16_t shflag = 0;
  int16_t skflag = 0;
  int16_t snflag = 0;
  int16_t pjflag = 0;
  int16_t pmflag = 0;
  int16_t rflag = 0;
  int16_t koflag = 0;
  int16_t knflag = 0;
  int16_t khflag = 0;
  int16_t kcflag = 0;
  int16_t kzflag = 0;
  int16_t kkflag = 0;
  int16_t keflag = 0;
  int16_t kxflag = 0;
  int16_t kfflag = 0;
  int16_t kjflag = 0;
  // kb (the strict style): a blank of the source does not let a character
  // of ktlist or kdlist begin the next line.  Outside the mode block.
  int16_t kbflag = 0;
  // kw: a split inside Japanese text may move back to a phrase boundary or
  // word edge within kwvalue columns (0: 3/10 of the width, at most 12).
  // Outside the mode block.
  int16_t kwflag = 0;
  int16_t kwvalue = 0;
  int16_t nkflag = 0;
  int16_t zflag = 0;
  int16_t width = 72;      // columns, indent+2..250
  int16_t avalue = 5;      // columns one justification gap may receive
  int16_t indent = 0;      // columns
  int16_t hvalue = 2;      // columns
  int16_t ipvalue = 2;     // columns
  int16_t lvalue = 1;      // empty lines after each output line
  int16_t tvalue = 8;      // columns between tab stops
  int16_t svalue = 8;      // columns between output tab stops
  int16_t skvalue = 160;   // tab pad byte
  // --- end of the mode block ---

  int16_t wlflag = 0, wlvalue = 80;  // byte budget of an output line
  int16_t wkflag = 0, wkvalue = 2;   // bytes counted per shift sequence
  int16_t revalue = 2;               // pattern level of search texts
  int16_t pgflag = 0;
  int16_t pageno = 1;
  int16_t nextpage = -1;             // -1: none
  std::string ppstart, ppend;
  int16_t ppstep = 1;
  int16_t ppbynumber = 0;
  int16_t pagelines = 58;
  int16_t phlines = 3;
  int16_t pflines = 3;
  int16_t ptvalue = 1;
  int16_t pbflag = 0, pbvalue = 1;
  int16_t povalue = 0;               // columns
  int16_t pxflag = 0;
  int16_t pnflag = 0;
  int16_t npflag = 0;
  int16_t nrflag = 0;
  int16_t pvvalue = 3;
  int16_t pwvalue = 3;
  int16_t pcflag = 0;
  int16_t bflag = 0;
  int16_t mflag = 0, mvalue = 22;
  int16_t oflag = 0;
  int16_t dflag = 0, dvalue = 10;
  int16_t ddvalue = 0;
  int16_t chvalue = 0, czvalue = 0;
  int16_t nnflag = 0;
  int16_t nzflag = 0;
  // nr and nz were given by a command: the UTF-8 mode, settled later by
  // the text, leaves them as they are.
  bool nr_given = false, nz_given = false;
  int16_t besize = 1024;             // bytes of an evaluation buffer
  int16_t nowarn = 0;
  int16_t noprogress = 0;
  int16_t cmddot = 0;                // command-line character of the text
  int16_t mcmddot = 255;             // second command-line character
  std::string qtext = "> ";

  // Header and footer texts: left, centre, right.
  std::array<std::string, 3> header = {"", "", ""};
  std::array<std::string, 3> footer = {"", "- %p -", ""};

  // Kinsoku character lists (Shift_JIS texts).
  std::string ktlist, kdlist, kmlist, kalist, kilist, kslist, kplist;
  // Characters that are never split from the same character after them
  // (ku; the strict style fills it with the inseparable dashes and leaders).
  std::string kulist;
  // Bumped whenever one of the lists above changes, so that the character
  // sets derived from them (format/kinsoku.h) know when to rebuild.
  uint64_t lists_generation = 0;

  // Command strings run when the embedded command symbols go on and off.
  std::string eson, ecoff;

  FormatState();
};

// Number of fields in the mode block.
inline constexpr int kModeBlockSize = 51;

// The mode block as "[" saves it: the low 8 bits of each field of the
// format state of the same name, in saving order (the commands' ranges keep
// every value within 0..255).
struct ModeBlock {
  // The switches and levels.
  uint8_t eflag, wflag, fflag, aflag, ajflag, acflag, arflag, abflag, asflag, ssflag, sjflag;
  uint8_t alflag, aiflag, afflag, iflag, hflag, ipflag, iiflag, ilflag, lflag, qflag, tflag;
  uint8_t sflag, szflag, shflag, skflag, snflag, pjflag, pmflag, rflag, koflag, knflag;
  uint8_t khflag, kcflag, kzflag, kkflag, keflag, kxflag, kfflag, kjflag, nkflag, zflag;
  // The numbers: width and indentations in columns, lvalue in lines, the
  // tab intervals in columns, skvalue a byte.
  uint8_t width, avalue, indent, hvalue, ipvalue, lvalue, tvalue, svalue, skvalue;
};
static_assert(sizeof(ModeBlock) == kModeBlockSize);

ModeBlock save_mode_block(const FormatState& fmt);
void restore_mode_block(FormatState& fmt, const ModeBlock& block);
