// Terminal and device flags, stream modes, the console redirection and
// temporary names.
#include "system/console.h"

#include "core/context.h"
#include "system/error.h"
#include "platform/platform.h"

void take_input_flags(Context& cx) {
  cx.drv.input_terminal = cx.drv.input != nullptr && cx.drv.input->is_terminal();
}

void take_output_flags(Context& cx) {
  Stream* out = cx.drv.output;
  cx.drv.output_console = false;
  cx.drv.output_device = false;
  if (out == nullptr || !out->is_char_device()) return;
  if (out->is_terminal()) {
    cx.drv.output_console = true;
  } else {
    // A printer or the like gets the bytes untranslated.
    out->set_binary(true);
    cx.drv.output_device = true;
  }
}

void set_stream_mode(Stream& stream, bool binary) { stream.set_binary(binary); }

void set_default_mode(Context& cx, bool binary) { cx.drv.default_binary = binary; }

void redirect_console(Context& cx) {
  Stream* text = cx.sys.redirect_console();
  if (text == nullptr) report_position(cx, true);
  cx.drv.input = text;
  take_input_flags(cx);
}

std::string temporary_name(Context& cx, std::unique_ptr<Stream>& file) {
  std::string templ = "X$XXXXXX";
  if (cx.drv.tmp) templ = join_directory(*cx.drv.tmp, templ);
  std::string name;
  file = cx.sys.make_temporary(templ, true, name);
  return file ? name : std::string();
}
