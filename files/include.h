// Include files, the output file of `o`, file-name operations and the memory
// service.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

struct Context;

// Deepest nesting of include files; an include beyond it is reported as
// "Can't open file: %s", which ends every cycle.
inline constexpr int kIncludeDepthLimit = 64;

// Processes the named file as input here.  Without exact, a name without an
// extension gets ".KOB" and the KOBPATH directory is searched.  Errors inside
// the file abandon the rest of it; processing continues after the "@".
// With own the file is one the run made (a temporary file): its exact name,
// and a symbolic link put in its place is not followed.
void include_file(Context& cx, std::string_view name, bool exact, bool own = false);

// The `o` command with its parameter text.
void output_command(Context& cx, std::string_view param);

// Sends the output to the named file (with the extension flag: the last
// input file with that extension).  Reports "Can't create file: %s".
// A file that is an input of the run (the same file by device and inode,
// however it is spelled) is not touched before the successful end: the text
// goes to a temporary file beside it (see close_output_files).
void set_output(Context& cx, std::string_view name);

// The end of the run: standard output is flushed and the files of `o` are
// closed, every failure reported as a write error.  A file replacing an
// input then takes its place, the input becoming its .BAK file, unless the
// run failed (cx.err.failed): then the input stays as it was and the
// temporary file goes.
void close_output_files(Context& cx);

// The name up to its extension, then ".", then ext without a leading ".".
std::string change_extension(std::string_view ext, std::string_view name);

// True when the name begins with ".", "\" or "/" or has a drive letter.
bool has_path(std::string_view name);

// True when the names are equal with ASCII letters compared without case.
bool same_name(std::string_view a, std::string_view b);

// True when a file of that name exists.
bool file_exists(Context& cx, std::string_view name);

