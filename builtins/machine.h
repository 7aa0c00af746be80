// The machine the memory, port and interrupt built-ins act on: an emulated
// real-mode PC kept inside the run, never the process's own memory.
//
// Memory is 1 MiB addressed by far addresses (segment in the high 16 bits,
// offset in the low 16 bits, linear address segment * 16 + offset modulo
// 1 MiB).  A multi-byte access steps the offset only, wrapping inside its
// segment, as far pointers do.  The port space has 65536 byte-wide ports; a
// word port p is the pair p, p + 1.  Both are zero at start and allocated on
// first use.  The software interrupts answer a few DOS requests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

inline constexpr size_t kMemoryBytes = size_t{1} << 20;  // bytes of real-mode memory
inline constexpr size_t kPortCount = size_t{1} << 16;    // byte-wide I/O ports

// The segment registers of the emulated program.
inline constexpr uint16_t kPspSegment = 0x0FF0;   // es at start: the program prefix
inline constexpr uint16_t kCodeSegment = 0x1000;  // cs
inline constexpr uint16_t kDataSegment = 0x2000;  // ds and ss
// Copies of variable texts go into the data segment from this offset on;
// offsets below it stay zero (the address of "no text").
inline constexpr uint16_t kVarAreaStart = 0x0100;

// The DOS version the get-version request answers (5.00).
inline constexpr uint8_t kDosMajor = 5;
inline constexpr uint8_t kDosMinor = 0;

// Indices of the register block: ax bx cx dx si di cflag es cs ss ds.
enum RegIndex { kRegAx, kRegBx, kRegCx, kRegDx, kRegSi, kRegDi, kRegCflag,
                kRegEs, kRegCs, kRegSs, kRegDs, kRegCount };

// A text copied into the data segment by copy_variable.
struct VarSlot {
  std::string name;
  uint16_t offset = 0;    // bytes into the data segment
  size_t capacity = 0;    // bytes reserved, the NUL included
};

struct MachineState {
  std::vector<uint8_t> memory;  // kMemoryBytes once touched, else empty
  std::vector<uint8_t> ports;   // kPortCount once touched, else empty
  std::vector<VarSlot> slots;   // variable copies, by name
  size_t next_offset = kVarAreaStart;  // bytes: where the next new copy goes (<= 65536)
};

// A far address from the bits of a number: its low 32 bits.
inline uint32_t far_from_bits(int32_t bits) { return static_cast<uint32_t>(bits); }
// Linear address of the byte `delta` bytes after far address a.
size_t linear_address(uint32_t far, uint32_t delta = 0);
// Far address of offset in segment.
inline uint32_t make_far(uint16_t segment, uint16_t offset) {
  return static_cast<uint32_t>(segment) << 16 | offset;
}

uint8_t read_byte(MachineState& m, uint32_t far, uint32_t delta = 0);
void write_byte(MachineState& m, uint32_t far, uint8_t value, uint32_t delta = 0);
// Little-endian words: the low byte at the address, the high one after it.
uint16_t read_word(MachineState& m, uint32_t far);
void write_word(MachineState& m, uint32_t far, uint16_t value);
// n bytes from far (n is clamped to 65536: an offset covers no more).
std::string read_bytes(MachineState& m, uint32_t far, size_t n);
// The bytes at far on; at most 65536 of them are written.
void write_bytes(MachineState& m, uint32_t far, std::string_view bytes);

uint8_t read_port_byte(MachineState& m, uint16_t port);
void write_port_byte(MachineState& m, uint16_t port, uint8_t value);
uint16_t read_port_word(MachineState& m, uint16_t port);
void write_port_word(MachineState& m, uint16_t port, uint16_t value);

// Copies text and a NUL into the data segment for the variable name and
// returns its far address.  A variable keeps its place while its text
// fits; the area is reused from its start when it runs full.  Texts longer
// than the area are cut.
uint32_t copy_variable(MachineState& m, std::string_view name, std::string_view text);

// Executes software interrupt n on the register block regs (kRegCount
// words).  Interrupt 0x21 answers get-version (AH 0x30), get-date (AH 0x2A)
// and get-time (AH 0x2C) from `now`; any other request sets the carry flag
// (and AX 1, "invalid function", for 0x21).  The carry goes into cflag.
void software_interrupt(MachineState& m, int n, uint16_t* regs, const std::tm& now);

// Stores the segment registers into es cs ss ds of the block.
void read_segments(uint16_t* regs);
