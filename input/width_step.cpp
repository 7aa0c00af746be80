#include "input/width_step.h"

#include "core/context.h"
#include "input/reader.h"
#include "sjis/width.h"

int convert_width(Context& cx, int curc) {
  if (curc < 0) return curc;
  const WidthState& w = cx.width;
  SjCode c = static_cast<SjCode>(curc);
  switch (cx.fmt.czvalue) {
    case 1: return zen_ascii(w, c);
    case 3: return zen_char(w, c);
    case 2: {
      if (c > 0xFF || !is_hankana(static_cast<unsigned char>(c))) return zen_char(w, c);
      int next = read_char(cx);
      bool consumed = false;
      SjCode z = zen_voiced(w, c, next < 0 ? 0 : static_cast<SjCode>(next), &consumed);
      if (!consumed) unread_char(cx, next);
      return z;
    }
    case -1: return han_ascii(w, c);
    case -3: return han_char(w, c);
    case -2: {
      SjCode mark = 0;
      SjCode h = han_voiced(w, c, &mark);
      if (mark) {
        unread_char(cx, mark);
        cx.in.literal_next = true;
      }
      return h;
    }
    default: return curc;
  }
}
