// The translation pass: rewrites the intermediate file line by line into
// the design file, through the rules of rules.h.
#ifndef VEK_TRANSLATE_TRANSLATE_H_
#define VEK_TRANSLATE_TRANSLATE_H_

#include "linefile/linefile.h"

// Rewrites every line of vekfile into pldfile, with the chip line made from
// design_name, ending it with one empty line for the read that meets the
// end, and closes pldfile, then vekfile. Returns false with *fail filled
// when a file could not be opened, read, written or closed (or there was no
// memory for the chip line); nothing more is written after such a failure.
bool translate_design(const char* vekfile, const char* pldfile,
                      const char* design_name, Failure* fail);

#endif  // VEK_TRANSLATE_TRANSLATE_H_
