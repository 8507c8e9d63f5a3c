// Fuzz target: arbitrary bytes as a report, run through the extraction and
// translation passes in a scratch folder, and both files compared byte for
// byte with what a plain reference, written here straight from the rule
// list, says they must hold. The reference shares no code with the passes:
// it splits the report into reads with string operations and tries the
// rules as a chain of substring tests in rule order. The first byte gives
// the length of a design name taken from the bytes after it; the rest is
// the report.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "extract/extract.h"
#include "tests/files.h"
#include "tests/texts.h"
#include "translate/rules.h"
#include "translate/translate.h"

namespace {

using Lines = std::vector<std::string>;

[[noreturn]] void fault(const char* what, const std::string& detail = "") {
  fprintf(stderr, "vek_fuzz: %s\n%s\n", what, show_bytes(detail).c_str());
  abort();
}

bool has(const std::string& s, const char* text) {
  return s.find(text) != std::string::npos;
}

// The texts of the reads that a file yields: carriage returns dropped,
// nothing from a Ctrl-Z on, at most 79 characters a read (a line feed right
// after 79 characters is a read of its own), and each text cut at a NUL.
Lines reads_of(const std::string& bytes) {
  std::string data;
  for (char c : bytes) {
    if (c == '\x1A') break;
    if (c != '\r') data += c;
  }
  Lines reads;
  size_t pos = 0;
  while (pos < data.size()) {
    size_t lf = data.find('\n', pos);
    size_t end = lf == std::string::npos ? data.size() : lf;
    std::string line = data.substr(pos, end - pos);
    for (size_t at = 0; at < line.size(); at += 79)
      reads.push_back(line.substr(at, 79));
    if (lf != std::string::npos && line.size() % 79 == 0) reads.push_back("");
    pos = end + 1;
  }
  for (std::string& r : reads) r = r.substr(0, r.find('\0'));
  return reads;
}

// The extraction pass: reads 8 and on, up to the first stop marker; true
// when the report needs on-chip RAM.
bool extract_reference(const Lines& reads, std::string* vek) {
  for (size_t r = 1; r <= reads.size(); r++) {
    const std::string& read = reads[r - 1];
    if (has(read, "RAM_DEFAULTS")) return true;
    if (has(read, "SIMULATION")) break;
    if (r > 7 && has(read, "INTEL Logic Optimizing")) break;
    if (r > 7) *vek += read + "\r\n";
  }
  return false;
}

std::string blank_prefix_of(std::string s, size_t n) {
  for (size_t i = 0; i < n && i < s.size(); i++) s[i] = ' ';
  return s;
}

// The first token of s between the delimiters d.
std::string token_of(const std::string& s, char d) {
  size_t from = s.find_first_not_of(d);
  if (from == std::string::npos) return "";
  size_t to = s.find(d, from);
  return s.substr(from,
                  to == std::string::npos ? std::string::npos : to - from);
}

// The lines that the rules write for one read of NAME.vek.
Lines rewrite_reference(const std::string& line, const std::string& chip) {
  Lines out;
  std::string ibuf = line, obuf = line;
  if (has(obuf, "OPTIONS") || has(obuf, "TURBO") || has(obuf, "SECURITY")) {
    obuf = std::string(obuf.size(), ' ');
    out.push_back(obuf);
  }
  if (has(obuf, "CHIP") && has(obuf, "FX")) return out.push_back(chip), out;
  for (const ExpectedDecl& d : kExpectedDecls) {
    if (!has(ibuf, d.first) || !has(ibuf, d.type)) continue;
    for (const char* note : d.notes)
      if (note != nullptr) out.push_back(note);
    std::string b = blank_prefix_of(ibuf, d.w);
    for (size_t i = b.size() < d.k ? 0 : b.size() - d.k; i < b.size(); i++)
      b[i] = ' ';
    return out.push_back(b), out;
  }
  std::string w;
  if ((has(obuf, "VCC") && has(obuf, "PIN")) ||
      (has(obuf, "GND") && has(obuf, "PIN"))) {
    w = blank_prefix_of(obuf, 15);
  } else if ((has(obuf, ".RSTF") && has(obuf, "GND")) ||
             (has(obuf, ".SETF") && has(obuf, "GND")) ||
             (has(obuf, ".TRST") && has(obuf, "VCC")) ||
             (has(obuf, ".TRST") && has(obuf, "GND"))) {
    w = std::string(obuf.size(), ' ');
  } else if (has(obuf, ".R ") || has(obuf, ".S ") || has(obuf, ".J ") ||
             has(obuf, ".K ")) {
    out.push_back(kExpectedRegisterNote1);
    out.push_back(kExpectedRegisterNote2);
    w = obuf;
  } else if (has(obuf, "PIN") || has(obuf, "NODE")) {
    w = blank_prefix_of(obuf, 15);
  } else if (has(obuf, ".D")) {
    std::string t = token_of(obuf, '.');
    w = t + blank_prefix_of(ibuf, t.size() + 2);
  } else if (has(obuf, ".ACLK")) {
    std::string t = token_of(ibuf, '.');
    w = t + ".CLKF" + blank_prefix_of(obuf, t.size() + 5);
  } else if (has(obuf, ".T") && has(obuf, ":")) {
    std::string t = token_of(obuf, ':');
    w = t + blank_prefix_of(ibuf, t.size() + 1);
  } else {
    w = obuf;
  }
  out.push_back(w);
  return out;
}

std::string join_crlf(const Lines& lines) {
  std::string s;
  for (const std::string& l : lines) s += l + "\r\n";
  return s;
}

// The design file from NAME.vek, checking the rewrite of each read on the
// way; the read that meets the end adds one empty line.
std::string translate_reference(const std::string& vek, const char* name) {
  std::string chip = std::string("CHIP ") + name + " GENERIC";
  for (char& c : chip)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  const ChipLine chip_line(name);
  std::string pld;
  Lines reads = reads_of(vek);
  reads.push_back("");
  for (const std::string& read : reads) {
    const Lines want = rewrite_reference(read, chip);
    Rewritten got;
    rewrite_line(read.data(), read.size(), chip_line, &got);
    Lines got_lines;
    for (int i = 0; i < got.count; i++)
      got_lines.emplace_back(got.text[i], got.len[i]);
    if (got_lines != want)
      fault("rewrite differs from the rule list",
            read + " => " + join_crlf(got_lines) + " want " + join_crlf(want));
    pld += join_crlf(want);
  }
  return pld;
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
  const std::string report(reinterpret_cast<const char*>(data) + used,
                           size - used);
  write_file(rpt, report);
  unlink(pld.c_str());

  std::string want_vek;
  const bool ram = extract_reference(reads_of(report), &want_vek);
  Failure fail;
  RunInputs inputs;
  Extracted e = extract_design(rpt.c_str(), vek.c_str(), &inputs, &fail);
  if (e == Extracted::failed) fault("extraction failed", fail.file);
  if (e != (ram ? Extracted::ram : Extracted::copied))
    fault(ram ? "RAM text missed" : "RAM text seen where there is none");
  const std::string got_vek = read_file(vek);
  if (got_vek != want_vek)
    fault("NAME.vek differs", got_vek + " want " + want_vek);
  if (e == Extracted::copied) {
    const std::string want_pld = translate_reference(got_vek, name.c_str());
    if (!translate_design(vek.c_str(), pld.c_str(), ChipLine(name.c_str()),
                          &inputs, &fail))
      fault("translation failed", fail.file);
    if (read_file(pld) != want_pld)
      fault("NAME.pld differs", read_file(pld) + " want " + want_pld);
  } else if (file_exists(pld)) {
    fault("NAME.pld written for a design that needs RAM");
  }
  unlink(rpt.c_str());
  unlink(vek.c_str());
  unlink(pld.c_str());
  return 0;
}
