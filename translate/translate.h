// The translation pass: rewrites the intermediate file line by line into
// the design file, through the rules of rules.h.
#ifndef VEK_TRANSLATE_TRANSLATE_H_
#define VEK_TRANSLATE_TRANSLATE_H_

#include "linefile/linefile.h"
#include "translate/rules.h"

// Where the pass hands each line that it writes: its len bytes of text,
// which a line end follows in the file (a line feed inside the text goes
// out as CR LF too). put returns false to stop the pass.
struct LineSink {
  bool (*put)(void* context, const char* text, size_t len);
  void* context;
};

// Reads the next line of in, an input line file, and puts into *out what
// the rules write for it, with chip as the chip line; the read that meets
// the end gives the empty line that ends the design file. Returns false,
// with no line in *out, once that read is past, or when a read failed
// (in's err is then set). The lines point into *out and chip, and hold
// until the next call. Allocates nothing.
bool translate_next(LineFile* in, const ChipLine& chip, Rewritten* out);

// Reads every line of in, an input line file, and hands what the rules
// write for it to sink, with chip as the chip line, up to the empty line
// of the read that meets the end. Returns false when a read failed (in's
// err is then set) or sink stopped the pass; the lines up to there are
// handed on. Allocates nothing.
bool translate_lines(LineFile* in, const ChipLine& chip, const LineSink& sink);

// Rewrites every line of vekfile into pldfile, with chip as its chip line,
// ending it with one empty line for the read that meets the end, and closes
// pldfile, then vekfile; vekfile becomes one of the run's inputs. Returns
// false with *fail filled when a file could not be opened, read, written or
// closed, or when pldfile is one of the inputs or may be one: then pldfile
// is left as it was. Nothing more is written after a failure.
bool translate_design(const char* vekfile, const char* pldfile,
                      const ChipLine& chip, RunInputs* inputs, Failure* fail);

#endif  // VEK_TRANSLATE_TRANSLATE_H_
