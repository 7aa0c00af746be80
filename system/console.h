// Streams and the console: terminal and device flags, text and binary
// modes, the keyboard while standard input carries the text, temporary
// file names.
#pragma once

#include <memory>
#include <string>
#include <string_view>

class Stream;
struct Context;

// Input terminal flag = whether the current input stream is a terminal.
void take_input_flags(Context& cx);

// Device flags of the output stream: not a character device clears both;
// the screen sets the console flag; any other device the device flag.
void take_output_flags(Context& cx);

// The translation mode of a stream: binary, or DOS text (CR LF reads as LF).
void set_stream_mode(Stream& stream, bool binary);

// The mode in which files opened later are opened.
void set_default_mode(Context& cx, bool binary);

// Keeps reading the text from the redirected standard input while the
// keyboard serves the pager and the keyboard built-ins.  With no console to
// open the run goes on without a keyboard; a failed redirection is fatal.
void redirect_console(Context& cx);

// A new temporary file "X$XXXXXX" in the TMP directory (when set), made
// unique: its name, and in `file` the stream that writes it through the
// descriptor that created it.  Empty (and no stream) on failure.
std::string temporary_name(Context& cx, std::unique_ptr<Stream>& file);
