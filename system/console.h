// Streams: text and binary modes, temporary file names.  The terminal and
// device flags of the current streams and the console redirection are
// files/'s (files/file_state.h).
#pragma once

#include <memory>
#include <string>
#include <string_view>

class Stream;
struct Context;

// The translation mode of a stream: binary, or DOS text (CR LF reads as LF).
void set_stream_mode(Stream& stream, bool binary);

// A new temporary file "X$XXXXXX" in the TMP directory (when set), made
// unique: its name, and in `file` the stream that writes it through the
// descriptor that created it.  Empty (and no stream) on failure.
std::string temporary_name(Context& cx, std::unique_ptr<Stream>& file);
