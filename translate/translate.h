// The translation pass: rewrites the intermediate file line by line into
// the design file, through the rules of rules.h.
#ifndef VEK_TRANSLATE_TRANSLATE_H_
#define VEK_TRANSLATE_TRANSLATE_H_

#include <string>

#include "linefile/linefile.h"

// Rewrites every line of vekfile into pldfile, ending it with one empty
// line for the read that meets the end, and closes pldfile, then vekfile.
// Returns false with *fail filled when a file could not be opened, read,
// written or closed; nothing more is written after such a failure.
bool translate_design(const char* vekfile, const char* pldfile,
                      const std::string& chip, Failure* fail);

#endif  // VEK_TRANSLATE_TRANSLATE_H_
