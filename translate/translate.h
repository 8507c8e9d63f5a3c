// The translation pass: rewrites the intermediate file line by line into
// the design file, through the rules of rules.h.
#ifndef VEK_TRANSLATE_TRANSLATE_H_
#define VEK_TRANSLATE_TRANSLATE_H_

#include "linefile/linefile.h"
#include "translate/rules.h"

// Rewrites every line of vekfile into pldfile, with chip as its chip line,
// ending it with one empty line for the read that meets the end, and closes
// pldfile, then vekfile; vekfile becomes one of the run's inputs. Returns
// false with *fail filled when a file could not be opened, read, written or
// closed, or when pldfile is one of the inputs or may be one: then pldfile
// is left as it was. Nothing more is written after a failure.
bool translate_design(const char* vekfile, const char* pldfile,
                      const ChipLine& chip, RunInputs* inputs, Failure* fail);

#endif  // VEK_TRANSLATE_TRANSLATE_H_
