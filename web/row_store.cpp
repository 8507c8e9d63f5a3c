// The rows of a report, kept in blocks for the page.
#include "web/row_store.h"

#include <algorithm>

namespace {

constexpr size_t kBlockBytes = 1 << 20;

// The parts of a row, in the order they are kept; a kept length of 0
// stands for the part's default: vek's lines for the lines as meant, and
// null for the marks.
enum Part { kText, kVek, kMeant, kFindings, kMarks, kParts };

void put_count(std::string* out, size_t n) {
  while (n >= 0x80) {
    *out += static_cast<char>(0x80 | (n & 0x7f));
    n >>= 7;
  }
  *out += static_cast<char>(n);
}

size_t get_count(const std::string& block, size_t* at) {
  size_t n = 0;
  for (int shift = 0;; shift += 7) {
    const unsigned char b = static_cast<unsigned char>(block[(*at)++]);
    n |= static_cast<size_t>(b & 0x7f) << shift;
    if (b < 0x80) return n;
  }
}

}  // namespace

// The findings of a row, kept small: each finding's text as the part that
// differs from the first text of the same kind in the block, where there
// is one (the texts of one kind tend to differ in a name or two).
void RowStore::put_findings(std::string* out, long long number,
                            const std::vector<PageFinding>& findings) {
  put_count(out, findings.size());
  for (const PageFinding& f : findings) {
    *out += f.warning ? 'w' : 'n';
    put_count(out, static_cast<size_t>(number - f.line));
    put_count(out, static_cast<size_t>(f.column));
    put_count(out, static_cast<size_t>(f.last_column - f.column));
    put_count(out, f.cause_len);
    put_count(out, f.kind.size());
    *out += f.kind;
    const auto ref = first_of_kind_.find(f.kind);
    if (ref == first_of_kind_.end()) {
      put_count(out, 0);
      put_count(out, f.text.size());
      // The text is the first of its kind once the row is in the block.
      pending_refs_.push_back({f.kind, out->size(), f.text.size()});
      *out += f.text;
      continue;
    }
    const std::string& block = blocks_.back();
    const char* r = block.data() + ref->second.first;
    const size_t rn = ref->second.second, n = f.text.size();
    size_t head = 0, tail = 0;
    while (head < rn && head < n && r[head] == f.text[head]) head++;
    while (tail < rn - head && tail < n - head &&
           r[rn - 1 - tail] == f.text[n - 1 - tail])
      tail++;
    put_count(out, ref->second.first + 1);
    put_count(out, rn);
    put_count(out, head);
    put_count(out, tail);
    put_count(out, n - head - tail);
    out->append(f.text, head, n - head - tail);
  }
}

void RowStore::add(const PageRow& row) {
  std::string parts[kParts];
  append_json_string(&parts[kText], row.text.data(), row.text.size());
  append_lines_json(&parts[kVek], row.vek);
  if (row.changed) append_lines_json(&parts[kMeant], row.meant);
  if (row.mark_vek >= 0) append_marks_json(&parts[kMarks], row);
  size_t bytes = 2;
  for (const std::string& p : parts) bytes += p.size() + 5;
  for (const PageFinding& f : row.findings)
    bytes += f.kind.size() + f.text.size() + 40;
  if (blocks_.empty() ||
      blocks_.back().size() + bytes > blocks_.back().capacity()) {
    blocks_.emplace_back();
    blocks_.back().reserve(std::max(kBlockBytes, bytes));
    first_.push_back(size());
    first_of_kind_.clear();
  }
  pending_refs_.clear();
  put_findings(&parts[kFindings], row.number, row.findings);
  std::string& block = blocks_.back();
  at_.push_back(static_cast<uint32_t>(block.size()));
  block += row.region;
  block += row.warned ? '1' : '0';
  for (const std::string& p : parts) put_count(&block, p.size());
  size_t findings_at = block.size();
  for (int p = 0; p < kFindings; p++) findings_at += parts[p].size();
  for (const std::string& p : parts) block += p;
  for (const PendingRef& ref : pending_refs_)
    first_of_kind_.emplace(ref.kind,
                           std::make_pair(findings_at + ref.at, ref.len));
}

size_t RowStore::bytes() const {
  size_t n = 0;
  for (const std::string& b : blocks_) n += b.size();
  return n;
}

long long RowStore::add_late(const PageFinding& f) {
  const long long i = f.line - 1;
  if (i < 0 || i >= size()) return -1;
  std::string json;
  append_finding_json(&json, f);
  late_.push_back(Late{i, f.warning, json});
  return i;
}

namespace {

// Appends the finding kept at *at in block for the row of line number, as
// append_finding_json writes it, and moves *at past it.
void append_kept_finding(std::string* out, const std::string& block,
                         long long number, size_t* at) {
  PageFinding f;
  f.warning = block[(*at)++] == 'w';
  f.line = number - static_cast<long long>(get_count(block, at));
  f.column = static_cast<long long>(get_count(block, at));
  f.last_column = f.column + static_cast<long long>(get_count(block, at));
  f.cause_len = get_count(block, at);
  const size_t kind_len = get_count(block, at);
  f.kind.assign(block, *at, kind_len);
  *at += kind_len;
  const size_t ref = get_count(block, at);
  if (ref == 0) {
    const size_t n = get_count(block, at);
    f.text.assign(block, *at, n);
    *at += n;
  } else {
    const size_t ref_len = get_count(block, at);
    const size_t head = get_count(block, at);
    const size_t tail = get_count(block, at);
    const size_t mid = get_count(block, at);
    f.text.assign(block, ref - 1, head);
    f.text.append(block, *at, mid);
    f.text.append(block, ref - 1 + ref_len - tail, tail);
    *at += mid;
  }
  append_finding_json(out, f);
}

}  // namespace

void RowStore::append_one(std::string* out, long long i) const {
  const size_t b = static_cast<size_t>(
      std::upper_bound(first_.begin(), first_.end(), i) - first_.begin() - 1);
  const std::string& block = blocks_[b];
  size_t at = at_[static_cast<size_t>(i)];
  const char region = block[at++];
  bool warned = block[at++] == '1';
  size_t len[kParts];
  for (size_t& n : len) n = get_count(block, &at);
  size_t from[kParts];
  size_t* next = from;
  for (size_t n : len) {
    *next++ = at;
    at += n;
  }
  auto part = [&](Part p) { out->append(block, from[p], len[p]); };
  *out += '[';
  *out += std::to_string(i + 1);
  *out += ",\"";
  *out += region;
  *out += "\",";
  part(kText);
  *out += ',';
  part(kVek);
  *out += ',';
  part(len[kMeant] != 0 ? kMeant : kVek);
  *out += ",[";
  size_t f = from[kFindings];
  const size_t findings = get_count(block, &f);
  for (size_t k = 0; k < findings; k++) {
    if (k > 0) *out += ',';
    append_kept_finding(out, block, i + 1, &f);
  }
  bool any = findings > 0;
  for (const Late& late : late_) {
    if (late.row != i) continue;
    if (any) *out += ',';
    *out += late.json;
    any = true;
    warned |= late.warning;
  }
  *out += "],";
  if (len[kMarks] != 0)
    part(kMarks);
  else
    *out += "null";
  // What the cells without lines say; the lines as meant not kept are
  // vek's.
  const bool no_vek = len[kVek] == 2;  // "[]"
  *out += ',';
  append_none_json(out, no_vek);
  *out += ',';
  append_none_json(out, len[kMeant] > 0 ? len[kMeant] == 2 : no_vek);
  *out += warned ? ",1]" : ",0]";
}

void RowStore::append_json(std::string* out, long long from,
                           long long to) const {
  from = std::max(from, 0LL);
  to = std::min(to, size());
  for (long long i = from; i < to; i++) {
    if (i > from) *out += ',';
    append_one(out, i);
  }
}
