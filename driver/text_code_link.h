// The link between the UTF-8 platform and the run: the platform knows
// nothing of the run, and tells this link what happens below it.
#pragma once

#include <string>
#include <string_view>

#include "platform/utf8.h"

struct Context;

// For its lifetime, the run knows its UTF-8 platform (cx.text_code), the
// writer converts the text once the UTF-8 mode is on (with the line ends of
// a Unix text file), and each problem of converted input is an error line
// of the run.
class TextCodeLink final : public Utf8Listener {
 public:
  TextCodeLink(Context& cx, Utf8Platform& platform);
  ~TextCodeLink();
  TextCodeLink(const TextCodeLink&) = delete;
  TextCodeLink& operator=(const TextCodeLink&) = delete;

  void utf8_decided(Utf8Writer& writer) override;
  void input_problem(std::string_view name, long line, const std::string& message) override;

 private:
  Context& cx_;
  Utf8Platform& platform_;
};
