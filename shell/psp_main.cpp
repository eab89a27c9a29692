// The exit handler (see main.h). SDL-free, so that tests can run it.
#include <unistd.h>

#include <cstdio>

#include "hw/cpulcd.h"
#include "shell/main.h"

void cleanup_output() {
    fclose(stdout);
    fclose(stderr);
    set_speed_clock(200);
    cpulcd_deinit();
    sync();
#if K4_GP2X
    if (chdir("/usr/gp2x") == 0) execl("/usr/gp2x/gp2xmenu", "/usr/gp2x/gp2xmenu", (char *)nullptr);
#endif
    // On the desktop there is no system menu to hand back to: exit goes on
    // and the process ends with its status.
}
