#include "command/format_state.h"

#include "format/kinsoku.h"
#include "replace/definitions.h"

namespace {

using Field = int16_t FormatState::*;

constexpr Field kModeFields[kModeBlockSize] = {
    &FormatState::eflag,   &FormatState::wflag,   &FormatState::fflag,   &FormatState::aflag,
    &FormatState::ajflag,  &FormatState::acflag,  &FormatState::arflag,  &FormatState::abflag,
    &FormatState::asflag,  &FormatState::ssflag,  &FormatState::sjflag,  &FormatState::alflag,
    &FormatState::aiflag,  &FormatState::afflag,  &FormatState::iflag,   &FormatState::hflag,
    &FormatState::ipflag,  &FormatState::iiflag,  &FormatState::ilflag,  &FormatState::lflag,
    &FormatState::qflag,   &FormatState::tflag,   &FormatState::sflag,   &FormatState::szflag,
    &FormatState::shflag,  &FormatState::skflag,  &FormatState::snflag,  &FormatState::pjflag,
    &FormatState::pmflag,  &FormatState::rflag,   &FormatState::koflag,  &FormatState::knflag,
    &FormatState::khflag,  &FormatState::kcflag,  &FormatState::kzflag,  &FormatState::kkflag,
    &FormatState::keflag,  &FormatState::kxflag,  &FormatState::kfflag,  &FormatState::kjflag,
    &FormatState::nkflag,  &FormatState::zflag,   &FormatState::width,   &FormatState::avalue,
    &FormatState::indent,  &FormatState::hvalue,  &FormatState::ipvalue, &FormatState::lvalue,
    &FormatState::tvalue,  &FormatState::svalue,  &FormatState::skvalue,
};

}  // namespace

FormatState::FormatState() {
  set_default_kinsoku_lists(*this);
  set_default_embedded_strings(*this);
}

ModeBlock save_mode_block(const FormatState& fmt) {
  ModeBlock block{};
  for (int i = 0; i < kModeBlockSize; ++i)
    block[i] = static_cast<uint8_t>(fmt.*kModeFields[i]);
  return block;
}

void restore_mode_block(FormatState& fmt, const ModeBlock& block) {
  for (int i = 0; i < kModeBlockSize; ++i) fmt.*kModeFields[i] = block[i];
}
