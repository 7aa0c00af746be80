#include "command/format_state.h"

#include "format/kinsoku.h"
#include "replace/definitions.h"

namespace {

// A setting of the mode block and its byte in the saved block.
struct ModeField {
  int16_t FormatState::*setting;
  uint8_t ModeBlock::*saved;
};

constexpr ModeField kModeFields[kModeBlockSize] = {
    {&FormatState::eflag, &ModeBlock::eflag},
    {&FormatState::wflag, &ModeBlock::wflag},
    {&FormatState::fflag, &ModeBlock::fflag},
    {&FormatState::aflag, &ModeBlock::aflag},
    {&FormatState::ajflag, &ModeBlock::ajflag},
    {&FormatState::acflag, &ModeBlock::acflag},
    {&FormatState::arflag, &ModeBlock::arflag},
    {&FormatState::abflag, &ModeBlock::abflag},
    {&FormatState::asflag, &ModeBlock::asflag},
    {&FormatState::ssflag, &ModeBlock::ssflag},
    {&FormatState::sjflag, &ModeBlock::sjflag},
    {&FormatState::alflag, &ModeBlock::alflag},
    {&FormatState::aiflag, &ModeBlock::aiflag},
    {&FormatState::afflag, &ModeBlock::afflag},
    {&FormatState::iflag, &ModeBlock::iflag},
    {&FormatState::hflag, &ModeBlock::hflag},
    {&FormatState::ipflag, &ModeBlock::ipflag},
    {&FormatState::iiflag, &ModeBlock::iiflag},
    {&FormatState::ilflag, &ModeBlock::ilflag},
    {&FormatState::lflag, &ModeBlock::lflag},
    {&FormatState::qflag, &ModeBlock::qflag},
    {&FormatState::tflag, &ModeBlock::tflag},
    {&FormatState::sflag, &ModeBlock::sflag},
    {&FormatState::szflag, &ModeBlock::szflag},
    {&FormatState::shflag, &ModeBlock::shflag},
    {&FormatState::skflag, &ModeBlock::skflag},
    {&FormatState::snflag, &ModeBlock::snflag},
    {&FormatState::pjflag, &ModeBlock::pjflag},
    {&FormatState::pmflag, &ModeBlock::pmflag},
    {&FormatState::rflag, &ModeBlock::rflag},
    {&FormatState::koflag, &ModeBlock::koflag},
    {&FormatState::knflag, &ModeBlock::knflag},
    {&FormatState::khflag, &ModeBlock::khflag},
    {&FormatState::kcflag, &ModeBlock::kcflag},
    {&FormatState::kzflag, &ModeBlock::kzflag},
    {&FormatState::kkflag, &ModeBlock::kkflag},
    {&FormatState::keflag, &ModeBlock::keflag},
    {&FormatState::kxflag, &ModeBlock::kxflag},
    {&FormatState::kfflag, &ModeBlock::kfflag},
    {&FormatState::kjflag, &ModeBlock::kjflag},
    {&FormatState::nkflag, &ModeBlock::nkflag},
    {&FormatState::zflag, &ModeBlock::zflag},
    {&FormatState::width, &ModeBlock::width},
    {&FormatState::avalue, &ModeBlock::avalue},
    {&FormatState::indent, &ModeBlock::indent},
    {&FormatState::hvalue, &ModeBlock::hvalue},
    {&FormatState::ipvalue, &ModeBlock::ipvalue},
    {&FormatState::lvalue, &ModeBlock::lvalue},
    {&FormatState::tvalue, &ModeBlock::tvalue},
    {&FormatState::svalue, &ModeBlock::svalue},
    {&FormatState::skvalue, &ModeBlock::skvalue},
};

}  // namespace

FormatState::FormatState() {
  set_default_kinsoku_lists(*this);
  set_default_embedded_strings(*this);
}

ModeBlock save_mode_block(const FormatState& fmt) {
  ModeBlock block{};
  for (const ModeField& f : kModeFields) block.*f.saved = static_cast<uint8_t>(fmt.*f.setting);
  return block;
}

void restore_mode_block(FormatState& fmt, const ModeBlock& block) {
  for (const ModeField& f : kModeFields) fmt.*f.setting = block.*f.saved;
}
