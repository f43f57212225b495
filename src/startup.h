#pragma once

namespace quelt {

// The whole program: start-up sequence, then the event loop. Returns the exit status.
int run(int argc, char** argv);

}  // namespace quelt
