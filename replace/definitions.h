// Replacement definitions and their store: the `r` parameter syntax, the
// compiled search texts, the two indexed lists (main and symbol list), the
// type registration of printer codes, and the embedded-command strings.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "replace/decor.h"

struct Context;
struct FormatState;

// Anchor flags (low byte of ReplaceDef::flags).
inline constexpr uint16_t kAnchorLineStart = 0x80;  // ^
inline constexpr uint16_t kAnchorLineEnd = 0x40;    // $
inline constexpr uint16_t kAnchorParaStart = 0x20;  // ^^ or ^{
inline constexpr uint16_t kAnchorBlankEnd = 0x10;   // $$ or }$
inline constexpr uint16_t kAnchorBlankBefore = 0x08;  // {{
inline constexpr uint16_t kAnchorBlankAfter = 0x04;   // }}
inline constexpr uint16_t kAnchorWordBefore = 0x02;   // {
inline constexpr uint16_t kAnchorWordAfter = 0x01;    // }
inline constexpr uint16_t kTrailingAnchors = 0x55;
// Mode flags (high byte).
inline constexpr uint16_t kModeDelete = 0x8000;    // -
inline constexpr uint16_t kModeWidth = 0x4000;     // Z
inline constexpr uint16_t kModeFit = 0x2000;       // s
inline constexpr uint16_t kModeWild = 0x1000;      // the search text has wildcards
inline constexpr uint16_t kModeExpand = 0x0800;    // E
inline constexpr uint16_t kModeRescan = 0x0400;    // m
inline constexpr uint16_t kModeCase = 0x0200;      // i
inline constexpr uint16_t kModeSymbol = 0x0100;    // S

// Wildcard codes of a compiled search text: the byte 0x00 followed by one of these.
inline constexpr unsigned char kWildStarStar = 0xA1;  // **
inline constexpr unsigned char kWildStar = 0xA2;      // *
inline constexpr unsigned char kWildOne = 0xA3;       // ?
inline constexpr unsigned char kWildBlanks = 0xA4;    // one space: zero or more blanks
inline constexpr unsigned char kWildBlanks1 = 0xA5;   // two spaces: one or more blanks

inline constexpr size_t kWorkBufferBytes = 1024;
inline constexpr int kMaxReadAheadBytes = 2048;

struct ReplaceDef {
  std::string search;   // compiled search text (anchors removed)
  std::string repl;     // replacement text; empty when none
  uint16_t flags = 0;   // anchors (low byte) and modes (high byte)
  uint8_t type = 0;     // 0 plain replacement, else a type code
  uint8_t number = 0;   // 0-255 from the digits of the mode
};

struct DefBucket {
  uint8_t key = 0;         // first byte (lower-case letters folded); 0: width-free
  uint8_t bflags = 0;      // 0x01 a search text has a line feed; 0x02 wildcards
  int16_t lookahead = 0;   // bytes the matcher must have in view
  std::vector<std::unique_ptr<ReplaceDef>> defs;  // descending order of the texts
};

// One indexed list: buckets in descending key order (key 0 last), and the
// bucket of each key for the per-character look-up.
struct DefList {
  std::vector<std::unique_ptr<DefBucket>> buckets;
  std::array<DefBucket*, 256> by_key{};
  // Bumped whenever by_key changes, so that tables derived from it (the
  // line loop's byte classes) know when to rebuild.
  uint64_t generation = 0;
};

struct ReplState {
  DefList main;     // definitions applied to the input
  DefList symbols;  // definitions made with mode S
  const ReplaceDef* current = nullptr;  // under expansion or rescan; never matches
  std::vector<std::string> captures;    // capture stack, top at the back
  bool anchor_switch = true;  // matching input text (off during lookup_symbol)
};

// Default command strings run when embedded commands go on and off.
extern const char kDefaultEmbeddedOn[];
extern const char kDefaultEmbeddedOff[];

// Puts the default on and off strings of the embedded command symbols into
// the format state.
void set_default_embedded_strings(FormatState& fmt);

// Compiles a search text at the given pattern level: returns the compiled
// bytes and adds anchor flags and kModeWild to flags; *end is the index of
// the "/" that ended it (or the end of raw).
// Escapes are decoded as strings decode them.
std::string compile_search(Context& cx, std::string_view raw, int level, uint16_t& flags,
                           size_t* end);

// Parses the definitions of one `r` parameter (the text after the optional
// "/" or "="; a leading double quote stays).  Reports "Unknown replace mode:
// %c"; "Work buffer over" is fatal.
void parse_definitions(Context& cx, std::string_view text);

// Inserts, replaces or deletes (kModeDelete) one definition.
void add_definition(Context& cx, std::string_view search, std::string_view repl, uint16_t flags,
                    uint8_t type, uint8_t number, bool symbol_list);

// Frees every definition of a list; the main list also resets `cmddot`.
void clear_list(Context& cx, bool symbol_list);

// The command `rc`: 0 or 1 empties the main list, 2 also the symbol list and
// every code list; then runs the on string when embedded commands are on.
void clear_definitions(Context& cx, int level);

// Runs the on string (on) or the off string: `e`, `es`, `rc` and "]".
void run_embedded_string(Context& cx, bool on);

// Printable dump of a list, for tests: one line per definition,
// "key=K search='...' repl='...' flags=XXXX type=T number=N" with escapes.
std::string dump_definitions(const Context& cx, bool symbol_list);
// Printable form of a compiled search text: wildcards as <*> <**> <?> <_> <__>.
std::string dump_search(std::string_view compiled);
