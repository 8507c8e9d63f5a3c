// Temporary files that no name reaches, and the input that is read more
// than once through one.
//
// A temporary file is made in the temporary folder (TMPDIR, else /tmp; on
// Windows TMP or TEMP, else the current folder) and its name is removed as
// soon as it is made, so that nothing is left behind however the run ends.
// An input that must be read more than once, with the same bytes each time,
// is read over its one descriptor, rewound in between, when it is a regular
// file. Anything else (a pipe, a FIFO, a terminal, /dev/stdin) can be read
// only once: its bytes are first copied into a temporary file, which is
// then read as a regular file would be.
#ifndef VEK_LINEFILE_TEMP_FILE_H_
#define VEK_LINEFILE_TEMP_FILE_H_

#include "linefile/linefile.h"

// Opens a new temporary file for reading and writing and removes its name
// (on Windows, where an open file keeps its name, when it is closed);
// returns -1 with errno set when it cannot be made, and a name that cannot
// be removed leaves the file working and is told through note_temp().
int open_temporary();

// Opens name for reading more than once: puts into *fd a descriptor of a
// regular file with its bytes. Returns false with *fail filled, nothing
// left open, when the file cannot be opened (Op::open_input), read
// (Op::read) or copied into a temporary file (Op::write, with name and
// errno).
bool open_rereadable(const char* name, int* fd, Failure* fail);

// Makes *f a line file that reads the file of descriptor fd (from
// open_rereadable) from its start, over a descriptor of its own that
// closing *f closes. Returns false with *fail filled (Op::read) when the
// file cannot be rewound or its descriptor not duplicated.
bool reread(int fd, const char* name, LineFile* f, Failure* fail);

// Closes the descriptor that open_rereadable gave and returns ok when it
// closed. A close that fails makes it false with *fail filled (Op::read)
// unless ok is already false: the earlier failure is kept.
bool close_rereadable(int fd, const char* name, bool ok, Failure* fail);

#endif  // VEK_LINEFILE_TEMP_FILE_H_
