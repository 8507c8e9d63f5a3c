// Entry point of the vekcheck command.
#include "check/vekcheck.h"

int main(int argc, char** argv) { return run_vekcheck(argc, argv); }
