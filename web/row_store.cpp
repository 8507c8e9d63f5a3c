// The rows of a report, kept in blocks for the page.
#include "web/row_store.h"

#include <stdio.h>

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

void RowStore::add(const PageRow& row) {
  std::string parts[kParts];
  append_json_string(&parts[kText], row.text.data(), row.text.size());
  append_lines_json(&parts[kVek], row.vek);
  if (row.changed) append_lines_json(&parts[kMeant], row.meant);
  append_findings_json(&parts[kFindings], row.findings);
  if (row.mark_vek >= 0) append_marks_json(&parts[kMarks], row);
  size_t bytes = 1;
  for (const std::string& p : parts) bytes += p.size() + 5;
  if (blocks_.empty() ||
      blocks_.back().size() + bytes > blocks_.back().capacity()) {
    blocks_.emplace_back();
    blocks_.back().reserve(std::max(kBlockBytes, bytes));
    first_.push_back(size());
  }
  std::string& block = blocks_.back();
  at_.push_back(static_cast<uint32_t>(block.size()));
  block += row.region;
  for (const std::string& p : parts) put_count(&block, p.size());
  for (const std::string& p : parts) block += p;
}

long long RowStore::add_late(const PageFinding& f) {
  const long long i = f.line - 1;
  if (i < 0 || i >= size()) return -1;
  std::string json;
  append_finding_json(&json, f);
  late_.emplace_back(i, json);
  return i;
}

void RowStore::append_one(std::string* out, long long i) const {
  const size_t b = static_cast<size_t>(
      std::upper_bound(first_.begin(), first_.end(), i) - first_.begin() - 1);
  const std::string& block = blocks_[b];
  size_t at = at_[static_cast<size_t>(i)];
  const char region = block[at++];
  size_t len[kParts];
  for (size_t& n : len) n = get_count(block, &at);
  size_t from[kParts];
  for (int p = 0; p < kParts; p++) {
    from[p] = at;
    at += len[p];
  }
  auto part = [&](Part p) { out->append(block, from[p], len[p]); };
  char head[40];
  snprintf(head, sizeof head, "[%lld,\"%c\",", i + 1, region);
  *out += head;
  part(kText);
  *out += ',';
  part(kVek);
  *out += ',';
  part(len[kMeant] > 0 ? kMeant : kVek);
  *out += ",[";
  part(kFindings);
  bool any = len[kFindings] > 0;
  for (const auto& late : late_) {
    if (late.first != i) continue;
    if (any) *out += ',';
    *out += late.second;
    any = true;
  }
  *out += "],";
  if (len[kMarks] > 0)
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
  *out += ']';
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
