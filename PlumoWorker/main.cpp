// plumo-worker: one conversion at a time for plumo and plumo-cli, which start it (batch/Workers.h).
//   plumo-worker worker   jobs on standard input, answers on standard output
//   plumo-worker zygote   forks workers for the program on the line that is its standard input
// It links the conversion core alone: no session bus, network or keyring code is in its reach.
#include "batch/Workers.h"
#include "batch/Zygote.h"

#include <unistd.h>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "worker") == 0) return plumo::Workers::serve();
    if (argc == 2 && std::strcmp(argv[1], "zygote") == 0) return plumo::Zygote::serve(STDIN_FILENO);
    std::fputs("plumo-worker est un programme interne de Plumo : plumo et plumo-cli le lancent "
               "eux-mêmes.\n",
               stderr);
    return 2;
}
