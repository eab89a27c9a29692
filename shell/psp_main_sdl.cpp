// The process entry: the register window first, then the exit handler,
// then start-up and the frame loop, which never return.
#include <cstdlib>

#include "hw/cpulcd.h"
#include "shell/cmdline.h"
#include "shell/main.h"



int main(int argc, char **argv) {
    // The command line is read before anything is opened, so a file that
    // cannot be loaded ends the program before a window appears.
    if (int rc = k4_front_parse(argc, argv, &k4_front_options)) return rc < 0 ? 0 : rc;
    cpulcd_init();
    atexit(cleanup_output);
    SDL_main(argc, argv);
    return 0;
}
