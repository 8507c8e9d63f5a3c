/* The texts that vek must write, spelled out once for the tests, the fuzz
 * target and the benchmark floor. They are typed here rather than taken
 * from the product's tables, so that a test holds vek to what it must
 * write, not to what it happens to hold. Plain C, since bench/floor.c
 * includes it too. */
#ifndef VEK_TESTS_TEXTS_H_
#define VEK_TESTS_TEXTS_H_

#include <stddef.h>

/* The note lines that stand before a line in NAME.pld, without their line
 * ends: before a PINFBK declaration, before a LATCHED declaration (two
 * lines), and before a J-K or S-R register equation (two lines). */
static const char kExpectedPinfbkNote[] =
    ";This signal may be bi-directional, see KORDA reference guide (4-18).";
static const char kExpectedLatchedNote1[] =
    ";This signal is a latched output, see zq.pld example file in";
static const char kExpectedLatchedNote2[] =
    ";EXAMPLESBEHAVIORALLIBRARY for example syntax.";
static const char kExpectedRegisterNote1[] =
    ";This register uses J-Ks,or S-Rs, see wmk.pld or hy.pld example";
static const char kExpectedRegisterNote2[] =
    ";files in the EXAMPLESBEHAVIORALLIBRARY for example syntax.";

/* The declaration rules, in the order in which they are tried: a line that
 * holds first and type loses its first w characters and its last k to
 * blanks, after the note lines (up to two; NULL where there are fewer). */
struct ExpectedDecl {
  const char* first;
  const char* type;
  size_t w;
  size_t k;
  const char* notes[2];
};

static const struct ExpectedDecl kExpectedDecls[17] = {
    {"PIN", "REGISTERED", 17, 11, {NULL, NULL}},
    {"PIN", "COMBINATORIAL", 17, 14, {NULL, NULL}},
    {"PIN", "DELAYCLK", 17, 9, {NULL, NULL}},
    {"PIN", "CMBFBK", 17, 7, {NULL, NULL}},
    {"PIN", "REGFBK", 17, 7, {NULL, NULL}},
    {"PIN", "REG", 17, 4, {NULL, NULL}},
    {"PIN", "COMB", 17, 5, {NULL, NULL}},
    {"PIN", "PINFBK", 17, 7, {kExpectedPinfbkNote, NULL}},
    {"PIN", "LATCHED", 17, 8, {kExpectedLatchedNote1, kExpectedLatchedNote2}},
    {"NODE", "COMBINATORIAL", 17, 14, {NULL, NULL}},
    {"NODE", "REGISTERED", 17, 11, {NULL, NULL}},
    {"NODE", "CMBFBK", 17, 7, {NULL, NULL}},
    {"NODE", "REGFBK", 17, 7, {NULL, NULL}},
    {"NODE", "DELAYCLK", 17, 9, {NULL, NULL}},
    {"NODE", "LATCHED", 17, 8, {kExpectedLatchedNote1, kExpectedLatchedNote2}},
    {"NODE", "REG", 15, 4, {NULL, NULL}},
    {"NODE", "COMB", 15, 5, {NULL, NULL}},
};

/* The console texts, byte for byte with their CR LF line ends: the banner
 * that starts every run, the usage text, the RAM notice and the completion
 * notice. */
static const char kExpectedBanner[] =
    "\r\nINTEL iFX700 to Dornel EPLD file conversion utility\r\n"
    "Copyright (c) 2026 the vek developers\r\n"
    "KMT   Rev. 0.1\r\n";

static const char kExpectedUsage[] =
    "\r\nThis program converts an INTEL iFX700 design"
    "\r\nfile into a Dornel EPLD design file"
    "\r\nYou must first compile the design using PLDshell"
    "\r\nto generate a report (design_name.rpt) file.\r\n"
    "\r\nFormat: vek design_name (NO extension)\r\n";

static const char kExpectedRamNotice[] =
    "\r\nThis design may use on-chip RAM or ROM"
    "\r\nthis requires a Dornel TF6800 FPGA\r\n"
    "\r\nPLease contact your local Dornel representative\r\n";

static const char kExpectedDoneNotice[] =
    "\r\nDONE! Ready to compile your design.pld file"
    "\r\nusing the Dornel QM-742 KORDA translator software.\r\n"
    "\r\nNOTE: If there are range strings such as 'A[2:0]' in"
    "\r\nthe declaration section, these will have to be manually"
    "\r\nexpanded. i.e. edit the pld file to change 'A[2:0]' to 'A2 A1 A0'.\r\n"
    "\r\nRead 'VEK.TXT' or see the Dornel KORDA Reference Guide for more "
    "information.\r\n"
    "\r\nThank You for considering Dornel EPLDs.\r\n";

#endif /* VEK_TESTS_TEXTS_H_ */
