#include "driver/text_code_link.h"

#include "core/context.h"
#include "output/writer.h"
#include "system/error.h"

TextCodeLink::TextCodeLink(Context& cx, Utf8Platform& platform) : cx_(cx), platform_(platform) {
  cx_.text_code = &platform_;
  platform_.listen(this);
}

TextCodeLink::~TextCodeLink() {
  platform_.listen(nullptr);
  cx_.text_code = nullptr;
}

void TextCodeLink::utf8_decided(Utf8Writer& writer) {
  cx_.out.utf8 = &writer;
  use_unix_text(cx_);
}

void TextCodeLink::input_problem(std::string_view name, long line, const std::string& message) {
  report_problem(cx_, name, line, message);
}
