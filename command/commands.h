// The command table: the one- and two-letter command words, their
// parameter readers, ranges and further effects, and their help lines.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

struct Context;

// Handler of one command word; param is the rest of the word after the
// letters.
using CommandHandler = void (*)(Context& cx, std::string_view param);

struct CommandEntry {
  const char* name;        // one or two lower-case letters
  CommandHandler handler;
  const char* hint;        // parameter hint of the help line (Shift_JIS), or ""
  const char* help;        // mark and description (Shift_JIS); nullptr: not on the help screen
};

// Every command word, the documented ones first in the order of the help
// screen.
std::span<const CommandEntry> command_table();

// The 16-bit key of a command's letters: one letter gives its code, two
// give first * 256 + second.
constexpr uint16_t command_key(std::string_view letters) {
  return letters.size() == 1 ? static_cast<uint16_t>(static_cast<unsigned char>(letters[0]))
                             : static_cast<uint16_t>(static_cast<unsigned char>(letters[0]) * 256 +
                                                     static_cast<unsigned char>(letters[1]));
}

// Runs word when it is a command (one or two lower-case letters not followed
// by a third): returns true when it ran, false when the word is no command.
bool dispatch_command(Context& cx, std::string_view word);
