// The kinds of finding. Each ends its finding's line in brackets, so that a
// user can look it up and grep for it; the manual page and the user guide
// tell, under the same name, what to do about it.
#ifndef VEK_CHECK_KINDS_H_
#define VEK_CHECK_KINDS_H_

namespace kinds {

// Warnings: the line will come out other than it means.
constexpr char kInName[] = "keyword-in-name";
constexpr char kInText[] = "keyword-in-text";
constexpr char kLowerCase[] = "lower-case";
constexpr char kBlanked[] = "blanked-columns";
constexpr char kTypeNotLast[] = "type-not-last";
constexpr char kCommentLost[] = "comment-lost";
constexpr char kLongLine[] = "long-line";
constexpr char kNulByte[] = "nul-byte";
constexpr char kHeader[] = "header";
constexpr char kEarlyStop[] = "early-stop";
constexpr char kLateStop[] = "late-stop";
constexpr char kCtrlZ[] = "ctrl-z";
constexpr char kNoChip[] = "no-chip-line";
constexpr char kChipFolder[] = "folder-in-chip-line";
constexpr char kRam[] = "on-chip-ram";
constexpr char kNotAsMeant[] = "not-as-meant";

// Notes: work left to do by hand.
constexpr char kOptions[] = "options-dropped";
constexpr char kRange[] = "range";
constexpr char kLatched[] = "latched";
constexpr char kFeedback[] = "pin-feedback";
constexpr char kRegister[] = "jk-sr-register";
constexpr char kNoStop[] = "no-stop-marker";

// Every kind, warnings first, in the order in which the documents list
// them.
constexpr const char* kAll[] = {
    kInName,   kInText,     kLowerCase, kBlanked,    kTypeNotLast, kCommentLost,
    kLongLine, kNulByte,    kHeader,    kEarlyStop,  kLateStop,    kCtrlZ,
    kNoChip,   kChipFolder, kRam,       kNotAsMeant, kOptions,     kRange,
    kLatched,  kFeedback,   kRegister,  kNoStop};

}  // namespace kinds

#endif  // VEK_CHECK_KINDS_H_
