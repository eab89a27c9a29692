// Stand-ins for the front-end work still to come, so that kesto4 links and
// runs in the meantime. The menus work replaces what is left and deletes
// this file.
#include "ui/psp_menu.h"

// ---- menus ------------------------------------------------------------
int psp_main_menu() { return 1; }
