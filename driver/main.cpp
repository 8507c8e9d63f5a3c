// Entry point of the vek command.
#include "driver/driver.h"

// run_vek takes the arguments after the command name.
int main(int argc, char** argv) { return run_vek(argc - 1, argv + 1); }
