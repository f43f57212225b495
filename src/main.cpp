/*
 * Passes the arguments to `run` and exits with its result.
 */
#include "startup.h"

int main(int argc, char** argv) { return quelt::run(argc, argv); }
