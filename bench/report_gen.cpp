/*
 * Builds report text in which each design line depends on its index alone, so equal line counts
 * give equal bytes. One path streams the lines to a file and the other gathers them in a string;
 * both put the same header first and number design lines from 7.
 */
#include "bench/report_gen.h"

#include <stdio.h>

namespace {

// %u stands for the signal number; templates cycle in a scrambled order.
const char* const kTemplates[] = {
    "PIN  %3u          Q%u REGISTERED",
    "PIN  %3u          C%u COMBINATORIAL",
    "PIN  %3u          D%u DELAYCLK",
    "PIN  %3u          F%u CMBFBK",
    "PIN  %3u          G%u REGFBK",
    "PIN  %3u          R%u REG",
    "PIN  %3u          M%u COMB",
    "PIN  %3u          B%u PINFBK",
    "PIN  %3u          L%u LATCHED",
    "NODE %3u          N%u COMBINATORIAL",
    "NODE %3u          S%u REGISTERED",
    "NODE %3u        J%u REG",
    "NODE %3u        K%u COMB",
    "PIN  %3u          IN%u",
    "PIN  %3u          VCC",
    "PIN  %3u          GND",
    "OPTIONS: TURBO = ON ; %u",
    "; design note %u: keep the counter enable synchronous",
    "Q%u.D = A%u * !B * C + !A * B",
    "     + Q%u * !EN + CARRY%u",
    "Q%u.ACLK = CLK",
    "Q%u.T := A * B * !C%u",
    "Q%u.RSTF = GND",
    "Q%u.SETF = GND",
    "Q%u.TRST = VCC",
    "Q%u.R = A * !B%u",
    "Q%u.J = EN * A%u",
    "CARRY%u = Q0 * Q1 * Q2 * Q3 * EN%u",
    "",
    "EQUATIONS",
};
constexpr uint64_t kCount = sizeof kTemplates / sizeof kTemplates[0];

}  // namespace

std::string design_line(uint64_t i) {
  // For i = 7 the product shifted is 145164455, which modulo 30 templates picks index 5: "R7 REG"
  // on pin 7.
  uint64_t mixed = (i * 2654435761u) >> 7;
  // Staying below 1000 keeps %3u three wide, so later columns don't shift.
  unsigned n = static_cast<unsigned>(i % 1000);
  char buf[128];
  // Templates use up to two numbers; surplus arguments are ignored.
  snprintf(buf, sizeof buf, kTemplates[mixed % kCount], n, n);
  return buf;
}

namespace {

const char kHeader[] =
    "PLDshell report\r\nh2\r\nh3\r\nh4\r\nh5\r\nh6\r\nh7\r\n";

}  // namespace

long write_report(const char* path, uint64_t lines) {
  FILE* f = fopen(path, "wb");
  if (f == nullptr) return -1;
  bool ok = fputs(kHeader, f) >= 0;
  long size = static_cast<long>(sizeof kHeader - 1);
  for (uint64_t i = 7; i < lines && ok; i++) {
    std::string line = design_line(i) + "\r\n";
    ok = fwrite(line.data(), 1, line.size(), f) == line.size();
    size += static_cast<long>(line.size());
  }
  // Buffered bytes may be written only here, so a full disk can first show now.
  if (fclose(f) != 0) ok = false;
  return ok ? size : -1;
}

std::string synthetic_report(uint64_t lines) {
  std::string s = kHeader;
  for (uint64_t i = 7; i < lines; i++) s += design_line(i) + "\r\n";
  return s;
}
