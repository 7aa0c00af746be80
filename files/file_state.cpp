// The current input and output streams and their flags.
#include "files/file_state.h"

#include <utility>

#include "core/context.h"
#include "system/error.h"

FileState::FileState() = default;
FileState::~FileState() = default;

void switch_input(Context& cx, Stream* stream, std::string name) {
  cx.files.input = stream;
  cx.files.input_name = std::move(name);
  take_input_flags(cx);
}

void name_input(Context& cx, std::string name) { cx.files.input_name = std::move(name); }

void detach_input(Context& cx) { cx.files.input = &cx.sys.std_in(); }

void treat_input_as_file(Context& cx) { cx.files.input_terminal = false; }

void take_input_flags(Context& cx) {
  cx.files.input_terminal = cx.files.input != nullptr && cx.files.input->is_terminal();
}

void redirect_console(Context& cx) {
  Stream* text = cx.sys.redirect_console();
  if (text == nullptr) report_position(cx, true);
  cx.files.input = text;
  take_input_flags(cx);
}

void set_default_mode(Context& cx, bool binary) { cx.files.default_binary = binary; }

void output_to_standard(Context& cx) {
  cx.files.output = &cx.sys.std_out();
  cx.files.output_name = "(output)";
  take_output_flags(cx);
}

void take_output_flags(Context& cx) {
  Stream* out = cx.files.output;
  cx.files.output_console = false;
  cx.files.output_device = false;
  if (out == nullptr || !out->is_char_device()) return;
  if (out->is_terminal()) {
    cx.files.output_console = true;
  } else {
    // A printer or the like gets the bytes untranslated.
    out->set_binary(true);
    cx.files.output_device = true;
  }
}
