// Fuzz target: arbitrary bytes as a report, run through the extraction and
// translation passes in a scratch folder, and both files compared byte for
// byte with what the plain reference of tests/fuzz/reference.h says they
// must hold. The first byte gives the length of a design name taken from
// the bytes after it; the rest is the report.
#include <stdint.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "extract/extract.h"
#include "tests/files.h"
#include "tests/fuzz/reference.h"
#include "translate/rules.h"
#include "translate/translate.h"

namespace {

// The design file from the reads that NAME.vek holds, checking the rewrite
// of each read on the way.
std::string translate_reference(const std::vector<LineRead>& copied,
                                const char* name) {
  const std::string chip = chip_text(name);
  const ChipLine chip_line(name);
  std::string pld;
  for (const LineRead& read : translation_reads(copied))
    pld += join_crlf(checked_rewrite(read.text, chip_line, chip));
  return pld;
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

  std::vector<LineRead> copied;
  const bool ram = extract_reference(report, &copied);
  const std::string want_vek = vek_text(copied);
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
    const std::string want_pld = translate_reference(copied, name.c_str());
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
