// The reference of what vek writes, for the fuzz targets.
#include "tests/fuzz/reference.h"

#include <stdio.h>
#include <stdlib.h>

#include "tests/files.h"
#include "tests/texts.h"
#include "translate/rules.h"

namespace {

bool has(const std::string& s, const char* text) {
  return s.find(text) != std::string::npos;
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

}  // namespace

void fault(const char* what, const std::string& detail) {
  fprintf(stderr, "fuzz: %s\n%s\n", what, show_bytes(detail).c_str());
  abort();
}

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
    // An empty line yields nothing in the loop above, and neither does a line feed right after a
    // full read, so both get their empty read here: 79 characters and a line feed give two reads,
    // while 80 give reads of 79 and 1 and no empty one.
    if (lf != std::string::npos && line.size() % 79 == 0) reads.push_back("");
    pos = end + 1;
  }
  // The cut comes after the split, so a NUL still counts among the 79 characters and loses only
  // the rest of its own read, not later reads of the same line.
  for (std::string& r : reads) r = r.substr(0, r.find('\0'));
  return reads;
}

bool extract_reference(const std::string& report, std::vector<LineRead>* copied,
                       Lines* raw) {
  const std::string data = report.substr(0, report.find('\x1A'));
  if (raw != nullptr) raw->assign(1, "");
  bool copying = true;
  size_t reads = 0;
  for (size_t pos = 0, line = 1; pos < data.size(); line++) {
    const size_t lf = data.find('\n', pos);
    const size_t end = lf == std::string::npos ? data.size() : lf;
    const bool ended = lf != std::string::npos;
    if (raw != nullptr) raw->push_back(data.substr(pos, end - pos));
    // Adding ended keeps the line feed in the piece, as reads_of needs it to tell 79 characters
    // with a line feed (two reads) from 79 without (one read).
    for (const std::string& read :
         reads_of(data.substr(pos, end - pos + ended))) {
      reads++;
      if (!copying) continue;
      // RAM_DEFAULTS and SIMULATION count from the first read, the optimizer text only from the
      // eighth. Each read is searched alone, so a text split across two reads is not found, and
      // after a stop marker the loop goes on only to fill *raw.
      if (has(read, "RAM_DEFAULTS")) return true;
      if (has(read, "SIMULATION") ||
          (reads > 7 && has(read, "INTEL Logic Optimizing")))
        copying = false;
      else if (reads > 7)
        copied->push_back({read, line});
    }
    pos = end + 1;
  }
  return false;
}

std::string vek_text(const std::vector<LineRead>& copied) {
  std::string vek;
  for (const LineRead& r : copied) vek += r.text + "\r\n";
  return vek;
}

std::vector<LineRead> translation_reads(const std::vector<LineRead>& copied) {
  std::vector<LineRead> reads;
  for (const LineRead& r : copied) {
    reads.push_back(r);
    if (r.text.size() == kReadMax) reads.push_back({"", r.line});
  }
  reads.push_back({"", 0});
  return reads;
}

std::string chip_text(const std::string& name) {
  std::string chip = "CHIP " + name + " GENERIC";
  for (char& c : chip)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return chip;
}

Lines rewrite_reference(const std::string& line, const std::string& chip,
                        std::vector<bool>* notes) {
  Lines out;
  // Runs parallel to out: resize adds false for a new line, and note then turns its own entry to
  // true. Each return goes through done, which is where *notes is set.
  std::vector<bool> is_note;
  auto note = [&](const char* text) {
    out.push_back(text);
    is_note.resize(out.size());
    is_note.back() = true;
  };
  auto done = [&](const std::string& text) {
    out.push_back(text);
    is_note.resize(out.size());
    if (notes != nullptr) *notes = is_note;
    return out;
  };
  std::string ibuf = line, obuf = line;
  // A blanked obuf fails every later test made on it, but the declaration table still searches the
  // untouched ibuf. If no declaration matches, "TURBO=ON" comes out as two lines of 8 blanks: this
  // one and the one from the last branch.
  if (has(obuf, "OPTIONS") || has(obuf, "TURBO") || has(obuf, "SECURITY")) {
    obuf = std::string(obuf.size(), ' ');
    out.push_back(obuf);
    is_note.push_back(false);
  }
  if (has(obuf, "CHIP") && has(obuf, "FX")) return done(chip);
  for (const ExpectedDecl& d : kExpectedDecls) {
    if (!has(ibuf, d.first) || !has(ibuf, d.type)) continue;
    for (const char* text : d.notes)
      if (text != nullptr) note(text);
    std::string b = blank_prefix_of(ibuf, d.w);
    // The last d.k characters go blank as well. A text shorter than d.k starts at 0, as the
    // unsigned subtraction would wrap, and so is blanked whole.
    for (size_t i = b.size() < d.k ? 0 : b.size() - d.k; i < b.size(); i++)
      b[i] = ' ';
    return done(b);
  }
  std::string w;
  // The order of the branches matters: a line with VCC, PIN and ".R " stops here without register
  // notes, although the later PIN branch blanks the same 15 characters.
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
    note(kExpectedRegisterNote1);
    note(kExpectedRegisterNote2);
    w = obuf;
  } else if (has(obuf, "PIN") || has(obuf, "NODE")) {
    w = blank_prefix_of(obuf, 15);
  } else if (has(obuf, ".D")) {
    // The blanked prefix stays in the line, which grows by the length of the token: for "Q1.D =
    // A", t is "Q1", 4 characters go blank, and w is "Q1", five blanks and "= A".
    std::string t = token_of(obuf, '.');
    w = t + blank_prefix_of(ibuf, t.size() + 2);
  } else if (has(obuf, ".ACLK")) {
    std::string t = token_of(ibuf, '.');
    w = t + ".CLKF" + blank_prefix_of(obuf, t.size() + 5);
  } else if (has(obuf, ".T") && has(obuf, ":")) {
    // This token runs up to the colon and keeps its ".T": "Q1.T := A" gives "Q1.T ", six blanks
    // and "= A", so the colon is gone.
    std::string t = token_of(obuf, ':');
    w = t + blank_prefix_of(ibuf, t.size() + 1);
  } else {
    w = obuf;
  }
  return done(w);
}

std::string join_crlf(const Lines& lines) {
  std::string s;
  for (const std::string& l : lines) s += l + "\r\n";
  return s;
}

std::string design_name(const uint8_t* data, size_t size, size_t* used) {
  size_t n = size == 0 ? 0 : data[0] % 32;
  // The length byte may ask for more than there is: 200 gives 200 % 32 = 8, but 5 bytes of input
  // leave only 4 for the name, and *used is then 5. Empty input gives an empty name and 0.
  if (n + 1 > size) n = size == 0 ? 0 : size - 1;
  std::string name(reinterpret_cast<const char*>(data) + (size ? 1 : 0), n);
  for (char& c : name)
    if (c == '/' || c == '\\' || c == '\0' || c == '\n' || c == '\r') c = '_';
  *used = size == 0 ? 0 : n + 1;
  return name;
}

Lines checked_rewrite(const std::string& read, const ChipLine& chip_line,
                      const std::string& chip) {
  std::vector<bool> want_notes;
  const Lines want =
      rewrite_reference(read.substr(0, kReadMax), chip, &want_notes);
  Rewritten got;
  rewrite_line(read.data(), read.size(), chip_line, &got);
  if (got.count < 1 || got.count > kMaxLinesOut || got.rule == nullptr)
    fault("a rewrite without its lines or its rule", read);
  Lines got_lines;
  std::vector<bool> got_notes;
  for (int i = 0; i < got.count; i++) {
    // Only the chip line's own text may be longer than kRebuiltMax, and it is recognised by its
    // address, not by its contents.
    if (got.text[i] == nullptr ||
        (got.len[i] > static_cast<size_t>(kRebuiltMax) &&
         got.text[i] != chip_line.text()))
      fault("a rewritten line outside its room", read);
    got_lines.emplace_back(got.text[i], got.len[i]);
    got_notes.push_back(got.note[i]);
  }
  if (got_lines != want)
    fault("rewrite differs from the rule list",
          read + " => " + join_crlf(got_lines) + " want " + join_crlf(want));
  if (got_notes != want_notes)
    fault("the note flags differ from the note lines", read);
  return want;
}
