#include "system/text_code.h"

#include "core/context.h"
#include "platform/utf8.h"

bool help_is_utf8(const Context& cx) {
  const Utf8Platform* p = cx.text_code;
  return p != nullptr && (p->text() || p->screen());
}

std::string help_text(const Context& cx, std::string_view line) {
  std::string text;
  if (help_is_utf8(cx)) {
    cx.text_code->codec().to_utf8(line, text);
    text += '\n';
  } else {
    text.assign(line);
    text += "\r\n";
  }
  return text;
}

std::string text_for_files(const Context& cx, std::string_view bytes) {
  const Utf8Platform* p = cx.text_code;
  if (p != nullptr && p->text()) return p->codec().to_utf8(bytes);
  return std::string(bytes);
}
