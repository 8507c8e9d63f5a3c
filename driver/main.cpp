// Entry point of the vek command.
#include "driver/driver.h"

int main(int argc, char** argv) { return run_vek(argc, argv); }
