// Line files and line buffers.
//
// Every text that vek reads or writes goes through this module: files are
// opened, read and written with the DOS text conventions (CR LF on disk, a
// carriage return anywhere is dropped on reading, Ctrl-Z ends the data), a
// read delivers at most kLineMax - 1 characters, and the small in-place buffer
// operations that the translation rules apply live here too. Files go through
// POSIX open/read/write/close so that every failure is seen with its errno.
#ifndef VEK_LINEFILE_LINEFILE_H_
#define VEK_LINEFILE_LINEFILE_H_

#include <cstddef>

// Size of a line buffer (MAX): a text of at most kLineMax - 1 characters and
// its NUL. Named so that no system macro (MAX, BLOCK) can meet it.
constexpr int kLineMax = 80;

// Size of a file's block buffer.
constexpr int kBlockSize = 512;

// The fill character that blanking writes.
constexpr char filler[] = " ";

// One file open for reading or writing, with its state and block buffer.
struct LineFile {
  int fd = -1;
  bool output = false;
  bool open = false;
  bool eof = false;
  bool fail = false;
  bool bad = false;
  int err = 0;  // errno of the first system call that failed, or 0
  int pos = 0;  // input: next byte of block to deliver
  int len = 0;  // input: bytes in block; output: bytes pending
  char block[kBlockSize];
};

// What a pass was doing when a file let it down. The four opens of a run
// differ, since each has its own row in the open-failure report.
enum class Op {
  open_report,     // NAME.rpt for reading
  create_vek,      // NAME.vek for writing
  open_vek,        // NAME.vek for reading
  create_design,   // NAME.pld for writing
  read,
  write,
};

// A failure to carry up to the driver: the operation, the file and errno.
struct Failure {
  Op op = Op::read;
  const char* file = nullptr;
  int err = 0;
};

// Records that op on file failed with err in *fail; returns false.
bool set_failure(Failure* fail, Op op, const char* file, int err);

// Opens a pass's input, then its output. Returns false with *fail filled
// (in_op or out_op, the file and errno) when either open fails, leaving
// neither file open.
bool open_pair(LineFile* in, const char* in_name, Op in_op, LineFile* out,
               const char* out_name, Op out_op, Failure* fail);

// Closes a pass's output, then its input. Returns false with *fail filled
// for the first close that failed.
bool close_pair(LineFile* in, const char* in_name, LineFile* out,
                const char* out_name, Failure* fail);

// Opens an existing file for reading; on failure (missing, unreadable, or a
// directory) the file is left not open with bad set and err holding errno.
void open_input(LineFile* f, const char* name);

// Creates or empties a file for writing; on failure the file is left not
// open with bad set and err holding errno.
void open_output(LineFile* f, const char* name);

// True when fail or bad is set; end of file alone does not count.
bool failed(const LineFile& f);

// Reads the next line, at most kLineMax - 1 characters without its line
// feed, into buf, always terminates it and returns the number of characters
// stored (a NUL byte read inside the line is stored too, and ends the
// line's text). At the end of the data nothing is stored and failed()
// becomes true; a read error also sets bad and err.
size_t read_line(LineFile* f, char* buf);

// True when the data of an input file ended at a Ctrl-Z rather than at the
// end of the file.
bool at_ctrl_z(const LineFile& f);

// Writes n bytes of text (each line feed as CR LF) and a line end, then
// hands everything to the file system. Returns false, writing nothing more
// from then on, when the file has failed or the system refused a byte
// (bad and err are then set).
bool emit_line(LineFile* f, const char* text, size_t n);

// The same for a NUL-terminated text.
bool emit_line(LineFile* f, const char* text);

// Writes pending output and releases the file. Returns false, with fail set
// (and err when a system call failed), when the file was not open, when any
// write to it has failed (a write error sticks) or the release failed;
// otherwise the state becomes good.
bool close_file(LineFile* f);

// True when the tlen bytes of text occur in the n bytes of buf; bytes
// compare exactly, and an empty text occurs everywhere.
bool contains(const char* buf, size_t n, const char* text, size_t tlen);

// Turns the first n characters of buf (all of them when it is shorter) into
// the fill character; the length never changes.
void blank_prefix(char* buf, size_t n);

// Makes dest the text of src with its last k characters blanked; when src
// is shorter than k, dest becomes as many spaces as src has characters.
void blank_tail(char* dest, const char* src, size_t k);

// Turns every letter a to z in buf into its capital; other bytes stay.
void upper_case(char* buf);

// Skips the delimiters at the start of buf, cuts the text at the next
// delimiter and returns the token inside buf; returns nullptr, changing
// nothing, when buf holds delimiters only.
char* split_token(char* buf, const char* delims);

#endif  // VEK_LINEFILE_LINEFILE_H_
