// The rows of one report as the page keeps them while it shows the report.
//
// The page itself holds only the rows in view and asks for the others as
// they scroll into it; this store holds every row, its JSON in parts packed
// into blocks of about a megabyte, so that a report of a million lines
// costs little more than its own bytes. The lines as meant are kept only
// where they are not vek's; a finding's text is kept as the part that
// differs from the first text of its kind in the block; and the findings
// that the check tells after their row had gone are kept beside the rows,
// to be put into them as they go out.
#ifndef VEK_WEB_ROW_STORE_H_
#define VEK_WEB_ROW_STORE_H_

#include <stddef.h>
#include <stdint.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "web/page_data.h"

class RowStore {
 public:
  // Keeps the row as the next one: rows come in report order, one for each
  // report line from 1, so that row i (from 0) is line i + 1. Like every
  // container of the module, it aborts the module when memory runs out.
  void add(const PageRow& row);

  // Keeps a finding that the check told after its row had gone, for the
  // row of its line; returns the row's index, or -1 (the finding then
  // dropped) when no row stands for that line.
  long long add_late(const PageFinding& f);

  // The bytes that the rows take in their blocks.
  size_t bytes() const;

  // The number of rows kept.
  long long size() const { return static_cast<long long>(at_.size()); }

  // Appends rows [from, to), clipped to the rows there are, to out, each as
  // append_row_json writes it (with its late findings at its end), parted
  // by commas.
  void append_json(std::string* out, long long from, long long to) const;

 private:
  void append_one(std::string* out, long long i) const;
  void put_findings(std::string* out, long long number,
                    const std::vector<PageFinding>& findings);

  // A finding's text that becomes the first of its kind in the block: its
  // kind, where it stands in the row's findings and its length.
  struct PendingRef {
    std::string kind;
    size_t at, len;
  };

  std::vector<std::string> blocks_;
  std::vector<long long> first_;  // the first row of each block
  std::vector<uint32_t> at_;      // where each row begins in its block
  // A finding told after its row had gone: the row's index, whether it is
  // a warning and its JSON.
  struct Late {
    long long row;
    bool warning;
    std::string json;
  };
  std::vector<Late> late_;  // in the order they came
  // The first text of each kind of finding in the last block: where it
  // stands there and its length.
  std::map<std::string, std::pair<size_t, size_t>> first_of_kind_;
  std::vector<PendingRef> pending_refs_;
};

#endif  // VEK_WEB_ROW_STORE_H_
