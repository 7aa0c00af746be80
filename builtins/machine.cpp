// The emulated real-mode machine: memory, ports and DOS answers.
#include "builtins/machine.h"

#include <algorithm>

namespace {

inline constexpr size_t kSegmentBytes = size_t{1} << 16;

uint8_t* memory_of(MachineState& m) {
  if (m.memory.empty()) m.memory.assign(kMemoryBytes, 0);
  return m.memory.data();
}

uint8_t* ports_of(MachineState& m) {
  if (m.ports.empty()) m.ports.assign(kPortCount, 0);
  return m.ports.data();
}

inline uint8_t high(uint16_t w) { return static_cast<uint8_t>(w >> 8); }
inline uint16_t word_of(uint8_t hi, uint8_t lo) { return static_cast<uint16_t>(hi << 8 | lo); }

// The DOS function dispatcher; false for a request it does not know.
bool dos_request(uint16_t* regs, const std::tm& now) {
  switch (high(regs[kRegAx])) {
    case 0x30:  // get version: AL major, AH minor, BH OEM (Microsoft), BL:CX serial
      regs[kRegAx] = word_of(kDosMinor, kDosMajor);
      regs[kRegBx] = 0xFF00;
      regs[kRegCx] = 0;
      return true;
    case 0x2A:  // get date: CX year, DH month, DL day, AL day of the week
      regs[kRegCx] = static_cast<uint16_t>(now.tm_year + 1900);
      regs[kRegDx] = word_of(static_cast<uint8_t>(now.tm_mon + 1), static_cast<uint8_t>(now.tm_mday));
      regs[kRegAx] = word_of(0x2A, static_cast<uint8_t>(now.tm_wday));
      return true;
    case 0x2C:  // get time: CH hour, CL minute, DH second, DL hundredths
      regs[kRegCx] = word_of(static_cast<uint8_t>(now.tm_hour), static_cast<uint8_t>(now.tm_min));
      regs[kRegDx] = word_of(static_cast<uint8_t>(now.tm_sec), 0);
      return true;
    default:
      return false;
  }
}

}  // namespace

size_t linear_address(uint32_t far, uint32_t delta) {
  const uint32_t segment = far >> 16;
  const uint32_t offset = (far + delta) & 0xFFFF;
  return (segment * 16 + offset) & (kMemoryBytes - 1);
}

uint8_t read_byte(MachineState& m, uint32_t far, uint32_t delta) {
  return memory_of(m)[linear_address(far, delta)];
}

void write_byte(MachineState& m, uint32_t far, uint8_t value, uint32_t delta) {
  memory_of(m)[linear_address(far, delta)] = value;
}

uint16_t read_word(MachineState& m, uint32_t far) {
  return word_of(read_byte(m, far, 1), read_byte(m, far, 0));
}

void write_word(MachineState& m, uint32_t far, uint16_t value) {
  write_byte(m, far, static_cast<uint8_t>(value), 0);
  write_byte(m, far, high(value), 1);
}

std::string read_bytes(MachineState& m, uint32_t far, size_t n) {
  n = std::min(n, kSegmentBytes);
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i)
    s[i] = static_cast<char>(read_byte(m, far, static_cast<uint32_t>(i)));
  return s;
}

void write_bytes(MachineState& m, uint32_t far, std::string_view bytes) {
  const size_t n = std::min(bytes.size(), kSegmentBytes);
  for (size_t i = 0; i < n; ++i)
    write_byte(m, far, static_cast<uint8_t>(bytes[i]), static_cast<uint32_t>(i));
}

uint8_t read_port_byte(MachineState& m, uint16_t port) { return ports_of(m)[port]; }

void write_port_byte(MachineState& m, uint16_t port, uint8_t value) { ports_of(m)[port] = value; }

uint16_t read_port_word(MachineState& m, uint16_t port) {
  return word_of(read_port_byte(m, static_cast<uint16_t>(port + 1)), read_port_byte(m, port));
}

void write_port_word(MachineState& m, uint16_t port, uint16_t value) {
  write_port_byte(m, port, static_cast<uint8_t>(value));
  write_port_byte(m, static_cast<uint16_t>(port + 1), high(value));
}

uint32_t copy_variable(MachineState& m, std::string_view name, std::string_view text) {
  const size_t area = kSegmentBytes - kVarAreaStart;
  text = text.substr(0, std::min(text.size(), area - 1));
  const size_t need = text.size() + 1;
  auto slot = std::find_if(m.slots.begin(), m.slots.end(),
                           [&](const VarSlot& s) { return s.name == name; });
  if (slot == m.slots.end() || slot->capacity < need) {
    if (slot != m.slots.end()) m.slots.erase(slot);
    if (kSegmentBytes - m.next_offset < need) {
      // The area is full: start again at its beginning, forgetting the
      // copies that will be overwritten.
      m.slots.clear();
      m.next_offset = kVarAreaStart;
    }
    m.slots.push_back(VarSlot{std::string(name), static_cast<uint16_t>(m.next_offset), need});
    slot = m.slots.end() - 1;
    m.next_offset += need;
  }
  const uint32_t far = make_far(kDataSegment, slot->offset);
  write_bytes(m, far, text);
  write_byte(m, far, 0, static_cast<uint32_t>(text.size()));
  return far;
}

void software_interrupt(MachineState&, int n, uint16_t* regs, const std::tm& now) {
  bool done = false;
  if (n == 0x21) {
    done = dos_request(regs, now);
    if (!done) regs[kRegAx] = 1;  // invalid function
  }
  regs[kRegCflag] = done ? 0 : 1;
}

void read_segments(uint16_t* regs) {
  regs[kRegEs] = kPspSegment;
  regs[kRegCs] = kCodeSegment;
  regs[kRegSs] = kDataSegment;
  regs[kRegDs] = kDataSegment;
}
