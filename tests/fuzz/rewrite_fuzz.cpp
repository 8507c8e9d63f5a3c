// Fuzz target: arbitrary bytes as one line of NAME.vek, rewritten by
// rewrite_line in memory, with no file, and held to the plain reference of
// tests/fuzz/reference.h and to the invariants of a rewrite. The first byte
// gives the length of a design name taken from the bytes after it; the
// rest, up to a NUL (which no read holds), is the line, of any length (the
// rules see its first 79 characters).
#include <stdint.h>

#include <string>

#include "tests/fuzz/reference.h"
#include "translate/rules.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  size_t used;
  const std::string name = design_name(data, size, &used);
  std::string line(reinterpret_cast<const char*>(data) + used, size - used);
  line = line.substr(0, line.find('\0'));
  const ChipLine chip_line(name.c_str());
  checked_rewrite(line, chip_line, chip_text(name));
  return 0;
}
