// The report of a check, opened once for the two walks over it.
//
// vekcheck walks a report twice, and both walks must see the same bytes. A
// regular file is walked twice over its one descriptor, rewound in
// between. Anything else (a pipe, a FIFO, a terminal, /dev/stdin) can be
// read only once: its bytes are first copied, a block at a time, into an
// anonymous temporary file, which is removed as soon as it is made and is
// then walked twice as a regular file would be.
#ifndef VEK_CHECK_REPORT_FILE_H_
#define VEK_CHECK_REPORT_FILE_H_

#include "linefile/linefile.h"

// Opens rptfile for the walks: puts into *fd a descriptor of a regular
// file with the report's bytes. Returns false with *fail filled, nothing
// left open, when the report cannot be opened (Op::open_input), read
// (Op::read) or copied into a temporary file (Op::write, with the
// report's name and errno).
bool open_report(const char* rptfile, int* fd, Failure* fail);

// Makes *report a line file that reads the report of descriptor fd from
// its start, over a descriptor of its own that closing *report closes.
// Returns false with *fail filled (Op::read) when the report cannot be
// rewound or its descriptor not duplicated.
bool start_walk(int fd, const char* rptfile, LineFile* report, Failure* fail);

// Closes the descriptor that open_report gave and returns ok when it
// closed. A close that fails makes it false with *fail filled (Op::read)
// unless ok is already false: the failure of the check is kept.
bool close_report(int fd, const char* rptfile, bool ok, Failure* fail);

#endif  // VEK_CHECK_REPORT_FILE_H_
