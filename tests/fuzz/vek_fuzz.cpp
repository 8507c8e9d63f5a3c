// Fuzz target: arbitrary bytes as a report, run through the extraction and
// translation passes in a scratch folder, and the files checked against
// properties that any correct conversion has, independently of the rules'
// code. The first byte gives the length of a design name taken from the
// bytes after it; the rest is the report.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "extract/extract.h"
#include "tests/tempdir.h"
#include "translate/rules.h"
#include "translate/translate.h"

namespace {

const char* const kNotes[] = {
    ";This signal may be bi-directional, see KORDA reference guide (4-18).",
    ";This signal is a latched output, see zq.pld example file in",
    ";EXAMPLESBEHAVIORALLIBRARY for example syntax.",
    ";This register uses J-Ks,or S-Rs, see wmk.pld or hy.pld example",
    ";files in the EXAMPLESBEHAVIORALLIBRARY for example syntax.",
};

[[noreturn]] void fault(const char* what, const std::string& detail = "") {
  fprintf(stderr, "vek_fuzz: %s\n%s\n", what, show_bytes(detail).c_str());
  abort();
}

// Splits a file into its CR LF lines; the file must end with CR LF.
std::vector<std::string> crlf_lines(const std::string& bytes,
                                    const char* file) {
  std::vector<std::string> lines;
  size_t pos = 0;
  while (pos < bytes.size()) {
    size_t end = bytes.find("\r\n", pos);
    if (end == std::string::npos) fault(file, "no CR LF at the end");
    lines.push_back(bytes.substr(pos, end - pos));
    pos = end + 2;
  }
  return lines;
}

bool is_note(const std::string& line) {
  for (const char* note : kNotes)
    if (line == note) return true;
  return false;
}

// line keeps the characters of read where it is not blanked.
bool blanked_from(const std::string& line, const std::string& read) {
  if (line.size() != read.size()) return false;
  for (size_t i = 0; i < line.size(); i++)
    if (line[i] != read[i] && line[i] != ' ') return false;
  return true;
}

// A line that a read yields: the chip line, the read with columns
// blanked, or a token of the read in front of the blanked read (with
// ".CLKF" after the token for a clock suffix).
bool yielded_by(const std::string& line, const std::string& read,
                const std::string& chip) {
  if (line == chip || blanked_from(line, read)) return true;
  for (size_t extra : {0, 5}) {
    if (line.size() <= read.size() + extra) continue;
    size_t n = line.size() - read.size() - extra;
    if (n > read.size()) continue;
    if (extra == 5 && line.compare(n, 5, ".CLKF") != 0) continue;
    if (read.find(line.substr(0, n)) == std::string::npos) continue;
    if (blanked_from(line.substr(n + extra), read)) return true;
  }
  return false;
}

bool is_option(const std::string& read) {
  return read.find("OPTIONS") != std::string::npos ||
         read.find("TURBO") != std::string::npos ||
         read.find("SECURITY") != std::string::npos;
}

void check_vek(const std::vector<std::string>& vek) {
  for (const std::string& line : vek) {
    if (line.size() > kLineMax - 1) fault("NAME.vek line over 79 characters", line);
    if (line.find_first_of(std::string("\r\n\x1A\0", 4)) != std::string::npos)
      fault("NAME.vek line holds a line end, Ctrl-Z or NUL", line);
  }
}

// The reads of the translation pass: a line of 79 characters leaves its
// line end for a read of its own, and the read that meets the end of the
// file yields one more empty text.
std::vector<std::string> reads_of(const std::vector<std::string>& vek) {
  std::vector<std::string> reads;
  for (const std::string& line : vek) {
    reads.push_back(line);
    if (line.size() == kLineMax - 1) reads.push_back("");
  }
  reads.push_back("");
  return reads;
}

void check_pld(const std::vector<std::string>& vek,
               const std::vector<std::string>& pld, const std::string& chip) {
  size_t at = 0;
  for (const std::string& read : reads_of(vek)) {
    int own = is_option(read) ? 2 : 1;
    for (int i = 0; i < own; i++) {
      while (at < pld.size() && pld[at] != read && is_note(pld[at])) at++;
      if (at == pld.size()) fault("NAME.pld ends early at", read);
      if (!yielded_by(pld[at], read, chip))
        fault("NAME.pld line not yielded by its read", read + " => " + pld[at]);
      at++;
    }
  }
  if (at != pld.size()) fault("NAME.pld has lines after the last", pld[at]);
}

std::string design_name(const uint8_t* data, size_t size, size_t* used) {
  size_t n = size == 0 ? 0 : data[0] % 32;
  if (n + 1 > size) n = size == 0 ? 0 : size - 1;
  std::string name(reinterpret_cast<const char*>(data) + (size ? 1 : 0), n);
  for (char& c : name)
    if (c == '/' || c == '\0' || c == '\n' || c == '\r') c = '_';
  *used = size == 0 ? 0 : n + 1;
  return name;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  static TempDir* dir = new TempDir();
  if (chdir(dir->path().c_str()) != 0) fault("cannot enter scratch folder");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  size_t used;
  const std::string name = design_name(data, size, &used);
  const std::string rpt = name + ".rpt", vek = name + ".vek",
                    pld = name + ".pld";
  write_file(rpt, std::string(reinterpret_cast<const char*>(data) + used,
                              size - used));
  unlink(pld.c_str());

  Failure fail;
  Extracted e = extract_design(rpt.c_str(), vek.c_str(), &fail);
  if (e == Extracted::failed) fault("extraction failed", fail.file);
  std::vector<std::string> vek_lines = crlf_lines(read_file(vek), "NAME.vek");
  check_vek(vek_lines);
  if (e == Extracted::copied) {
    const std::string chip = ChipLine(name.c_str()).text();
    if (!translate_design(vek.c_str(), pld.c_str(), name.c_str(), &fail))
      fault("translation failed", fail.file);
    check_pld(vek_lines, crlf_lines(read_file(pld), "NAME.pld"), chip);
  } else if (file_exists(pld)) {
    fault("NAME.pld written for a design that needs RAM");
  }
  unlink(rpt.c_str());
  unlink(vek.c_str());
  unlink(pld.c_str());
  return 0;
}
