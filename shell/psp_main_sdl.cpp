// The process entry: the register window first, then the exit handler,
// then start-up and the frame loop, which never return.
#include <cstdlib>

#include "hw/cpulcd.h"
#include "shell/main.h"

int main(int argc, char **argv) {
    cpulcd_init();
    atexit(cleanup_output);
    SDL_main(argc, argv);
    return 0;
}
