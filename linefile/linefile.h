// Line files, buffered writers and line buffers.
//
// Every text that vek reads or writes goes through this module: files are
// opened, read and written with the DOS text conventions (CR LF on disk, a
// carriage return anywhere is dropped on reading, Ctrl-Z ends the data), a
// read delivers at most kLineMax - 1 characters, and the small in-place buffer
// operations that the translation rules apply live here too. Files go through
// POSIX open/read/write/close so that every failure is seen with its errno.
// The module holds the one rule of a whole run, that no output is one of
// its inputs; how a failure is told is the driver's business.
#ifndef VEK_LINEFILE_LINEFILE_H_
#define VEK_LINEFILE_LINEFILE_H_

#include <cstddef>
#include <cstdint>

// Size of a line buffer (MAX): a text of at most kLineMax - 1 characters and
// its NUL. Named so that no system macro (MAX, BLOCK) can meet it.
constexpr int kLineMax = 80;

// Size of an input file's block buffer.
constexpr int kBlockSize = 512;

// The byte that ends the data of an input file, as in DOS text files.
constexpr char kCtrlZByte = 0x1A;

// The fill character that blanking writes.
constexpr char filler[] = " ";

// Size of a writer's buffer.
constexpr int kWriterSize = 4096;

// When a writer hands its bytes to the system, besides a flush: its whole
// buffer when it fills (a file); only the whole lines that it holds when
// it fills (standard output), so that another writer on the same file
// comes in between lines only; or each line as soon as it ends (standard
// error, whose messages are seen at once and whole). A line longer than
// the buffer goes out in pieces.
enum class Flushing : uint8_t { blocks, lines, each_line };

// Bytes on their way to one descriptor, collected in a buffer and written
// as flushing says or when flushed. Before it writes, the whole lines that
// the writer before holds go out (standard output's before a message to
// standard error), so that a file that both write keeps the order in which
// lines were put. After the first write that fails nothing more is
// written, and err keeps its errno.
struct Writer {
  explicit Writer(int fd_, bool crlf_ = false,
                  Flushing flushing_ = Flushing::blocks,
                  Writer* before_ = nullptr)
      : fd(fd_), crlf(crlf_), flushing(flushing_), before(before_) {}
  int fd;
  bool crlf;  // each line feed goes out as CR LF
  Flushing flushing;
  Writer* before;  // a writer whose whole lines go out first, or null
  int err = 0;     // errno of the first write that failed, or 0
  size_t len = 0;  // bytes waiting in buf
  char buf[kWriterSize];
};

// Adds the n bytes of text to w (each line feed as CR LF when crlf is set),
// writing out as w's flushing says; writes nothing once a write has
// failed.
void put(Writer* w, const char* text, size_t n);

// The same for a NUL-terminated text.
void put(Writer* w, const char* text);

// Writes out what w holds; returns false, with err set and the waiting
// bytes dropped, when this or an earlier write failed.
bool flush(Writer* w);

// One file open for reading or writing, with its state and buffer.
struct LineFile {
  int fd = -1;
  bool output = false;
  bool open = false;
  bool eof = false;
  bool fail = false;
  bool bad = false;
  int err = 0;  // errno of the first system call that failed, or 0
  int pos = 0;  // input: next byte of block to deliver
  int len = 0;  // input: bytes in block
  char block[kBlockSize + 1];  // input: the bytes read and not yet
                               // delivered, then a NUL
  Writer out{-1, true};        // output: the bytes not yet written
};

// What a file operation was doing when it let a pass down.
enum class Op {
  open_input,
  open_output,
  read,
  write,
};

// Which of a run's files a pass opened: the report, the intermediate file
// or the design file.
enum class Role : uint8_t { none, report, intermediate, design };

// A failure to carry up to the driver: the operation, the file and errno.
// same_as names the input that an output turned out to be (err is then 0),
// or could not be told apart from (err is then the reason); role says
// which of the run's files failed, where a pass opened it.
struct Failure {
  Op op = Op::read;
  const char* file = nullptr;
  int err = 0;
  const char* same_as = nullptr;
  Role role = Role::none;
};

// Records that op on file failed with err in *fail; returns false.
bool set_failure(Failure* fail, Op op, const char* file, int err);

// Where a file lies: its volume and its number there.
struct FileId {
  unsigned long long volume;
  unsigned long long index;
};

// The files that a run has opened for reading, each known by where it lies
// rather than by its name, so that no output of the run is one of them
// under any name: each pass adds its input and has its output checked
// against every input added so far.
struct RunInputs {
  static constexpr int kMost = 2;  // an input for each of the two passes
  int count = 0;
  const char* name[kMost] = {};
  FileId id[kMost] = {};
  int err[kMost] = {};  // errno where the identity could not be told, or 0
};

// The input and the output of a pass, with their names and roles.
struct FilePair {
  FilePair(const char* in_name_, const char* out_name_,
           Role in_role_ = Role::none, Role out_role_ = Role::none)
      : in_name(in_name_),
        out_name(out_name_),
        in_role(in_role_),
        out_role(out_role_) {}
  const char* in_name;
  const char* out_name;
  Role in_role;
  Role out_role;
  LineFile in;
  LineFile out;
};

// Opens p's input and adds it to inputs, then opens p's output and empties
// it. Returns false with *fail filled (the role included), leaving neither
// file open and the output as it was, when an open fails (Op::open_input
// or Op::open_output, the file and errno), when the output is one of
// inputs (same_as names it), or when whether it is one cannot be told
// (same_as names the input, err gives the reason): an output is cut only
// once it is known to be none of the run's inputs.
bool open_pair(FilePair* p, RunInputs* inputs, Failure* fail);

// Closes p's output, then its input, and returns ok when both closed. A
// close that fails makes it false with *fail filled (Op::write or Op::read)
// unless ok is already false: the failure of the pass is kept.
bool close_pair(FilePair* p, bool ok, Failure* fail);

// Opens an existing file for reading; on failure (missing, unreadable, or a
// directory) the file is left not open with bad set and err holding errno.
void open_input(LineFile* f, const char* name);

// Creates or empties a file for writing; on failure the file is left not
// open with bad set and err holding errno.
void open_output(LineFile* f, const char* name);

// Makes f the line file of the open descriptor fd, for writing when output
// is set, else for reading; it cannot fail, and closing f closes fd.
void open_fd(LineFile* f, int fd, bool output);

// True when fail or bad is set; end of file alone does not count.
inline bool failed(const LineFile& f) { return f.fail || f.bad; }

// True when a read that stored n characters leaves the end of its line for
// the next read. A read stops at kLineMax - 1 characters, so a line of
// that many that emit_line wrote comes back as two reads: the line, then
// an empty one.
constexpr bool leaves_line_end(size_t n) { return n >= kLineMax - 1; }

// Reads the next line, at most kLineMax - 1 characters without its line
// feed, into buf, always terminates it and returns the number of characters
// stored (a NUL byte read inside the line is stored too, and ends the
// line's text, whose length goes to *text_len when it is given). At the end
// of the data nothing is stored and failed() becomes true; a read error
// also sets bad and err.
size_t read_line(LineFile* f, char* buf, size_t* text_len = nullptr);

// True when the data of an input file ended at a Ctrl-Z rather than at the
// end of the file.
bool at_ctrl_z(const LineFile& f);

// Reads up to n of the bytes that no read_line delivers once the data has
// ended at a Ctrl-Z (that Ctrl-Z first); returns how many, or 0 at the end
// of the file, for a file that is not open, or on a read error, which also
// sets bad and err.
size_t read_behind_ctrl_z(LineFile* f, char* buf, size_t n);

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

// The offset of the first occurrence of the tlen bytes of text in the n
// bytes of buf, or n when there is none; bytes compare exactly, and an
// empty text occurs at 0.
size_t find_text(const char* buf, size_t n, const char* text, size_t tlen);

// True when the tlen bytes of text occur in the n bytes of buf.
inline bool contains(const char* buf, size_t n, const char* text, size_t tlen) {
  return tlen == 0 || find_text(buf, n, text, tlen) < n;
}

// Turns the first n characters of the text of len characters in buf (all
// of them when it is shorter) into the fill character; the length never
// changes.
void blank_prefix(char* buf, size_t len, size_t n);

// Makes dest the text of len characters in src with its last k characters
// blanked; when src is shorter than k, dest becomes as many spaces as src
// has characters.
void blank_tail(char* dest, const char* src, size_t len, size_t k);

// Turns every letter a to z in buf into its capital; other bytes stay.
void upper_case(char* buf);

// Skips the delimiters at the start of buf, cuts the text at the next
// delimiter and returns the token inside buf; returns nullptr, changing
// nothing, when buf holds delimiters only.
char* split_token(char* buf, const char* delims);

#endif  // VEK_LINEFILE_LINEFILE_H_
