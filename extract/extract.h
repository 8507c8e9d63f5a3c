// The extraction pass: copies the design section of a compiler report into
// the intermediate file. The first kHeaderReads reads of the report are its
// header and are skipped; every later read is copied unchanged until the
// first stop marker. A report that mentions on-chip RAM ends the run instead.
#ifndef VEK_EXTRACT_EXTRACT_H_
#define VEK_EXTRACT_EXTRACT_H_

#include <stddef.h>

#include "linefile/linefile.h"

// The reads of the report's header, which are not copied: its first seven
// lines, where none is longer than a read.
constexpr int kHeaderReads = 7;

// The text that marks a design that needs on-chip RAM or ROM.
constexpr char kRamText[] = "RAM_DEFAULTS";
// The stop markers: the optimizer's banner after the header, and the
// simulation heading anywhere.
constexpr char kOptimizerMarker[] = "INTEL Logic Optimizing";
constexpr char kSimulationMarker[] = "SIMULATION";
constexpr const char* kStopMarkers[] = {kOptimizerMarker, kSimulationMarker};

// How the extraction pass ended.
enum class Extracted {
  copied,  // the design section is in the intermediate file
  ram,     // the report needs on-chip RAM or ROM; the run should stop
  failed,  // a file could not be opened, read or written: see the Failure
};

// What one read of the report is to the extraction pass.
enum class Read {
  header,  // one of the first kHeaderReads reads: not copied
  design,  // a line of the design section: copied
  stop,    // a stop marker: the section ends before it
  ram,     // the RAM text: the design needs on-chip RAM or ROM
  end,     // the end of the report: the section ends
  error,   // the report could not be read: see the file's err
};

// Walks a report one read at a time, as the extraction pass does, and
// tells where each read comes from.
struct ReportWalk {
  int reads = 0;          // reads made so far, counted up to the end of the
                          // header
  long long line = 0;     // the report line of the last read, from 1; a
                          // line of kLineMax - 1 characters or more takes
                          // several
  long long offset = 0;   // where in that line the last read began, from 0
  size_t stored = 0;      // characters the last read stored, a NUL and what
                          // follows it included
  bool ctrl_z = false;    // a Ctrl-Z ended the report's data at the last read
  bool line_done = true;  // the last read ended its line
};

// Reads the next line of the report into ibuf (the length of its text into
// *len) and tells what it is; after end or error, every further call says
// the same.
Read next_read(LineFile* report, ReportWalk* walk, char* ibuf, size_t* len);

// Copies the reads of rptfile after its header into vekfile up to the first
// stop marker or the end of the report, closing both files (vekfile first)
// whatever happens; rptfile becomes one of the run's inputs. On failure fills
// *fail and returns Extracted::failed, after which nothing more has been
// written; when vekfile is one of the inputs (a link, say) or may be one,
// nothing at all is written.
Extracted extract_design(const char* rptfile, const char* vekfile,
                         RunInputs* inputs, Failure* fail);

#endif  // VEK_EXTRACT_EXTRACT_H_
