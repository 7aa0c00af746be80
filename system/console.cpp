// Stream modes and temporary names.
#include "system/console.h"

#include "core/context.h"
#include "system/error.h"
#include "platform/platform.h"

void set_stream_mode(Stream& stream, bool binary) { stream.set_binary(binary); }

std::string temporary_name(Context& cx, std::unique_ptr<Stream>& file) {
  std::string templ = "X$XXXXXX";
  if (cx.drv.tmp) templ = join_directory(*cx.drv.tmp, templ);
  std::string name;
  file = cx.sys.make_temporary(templ, true, name);
  return file ? name : std::string();
}
