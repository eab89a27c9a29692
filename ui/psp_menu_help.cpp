// The help viewer (see psp_menu_help.h).
#include "ui/psp_menu_help.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "ui/psp_kbd.h"
#include "ui/psp_menu_loop.h"
#include "ui/psp_sdl.h"

// Shows a text file as a page that scrolls over a table of heap-allocated lines. The first opening
// fills the table and later ones reuse it until psp_help_forget frees it; the line count doubles
// as the loaded flag, -1 meaning that nothing has been read. The viewer loop redraws the page from
// psp_help_current on and moves that index with the direction buttons.
int psp_help_current;

namespace {

char *psp_help[HELP_MAX_LINES];
int psp_help_size = -1;

// Does not check for a full table: the reading loop tests the count before each call. A line whose
// copy cannot be allocated is left out.
void add_line(const char *text) {
    char *copy = strdup(text);
    if (copy) psp_help[psp_help_size++] = copy;
}

void draw_help() {
    psp_sdl_blit_background();
    char line[HELP_COLUMNS + 1];
    for (int j = 0; j < HELP_PAGE_LINES; j++) {
        int i = psp_help_current + j;
        if (i >= psp_help_size) break;
        snprintf(line, sizeof line, "%s", psp_help[i]);
        string_fill_with_space(line, HELP_COLUMNS);
        psp_sdl_back2_print(0, 10 * j, line, psp_menu_colour(MENU_CYAN));
    }
}

}  // namespace

void psp_help_load(const char *path) {
    // An empty file leaves the count at 0, which still counts as read.
    if (psp_help_size >= 0) return;
    psp_help_size = 0;
    psp_help_current = 0;
    FILE *f = fopen(path, "r");
    if (!f) {
        add_line("no help file found !");
        return;
    }
    char buf[HELP_LINE_BUFFER];
    while (psp_help_size < HELP_MAX_LINES && fgets(buf, sizeof buf, f)) {
        buf[strcspn(buf, "\n")] = 0;
        buf[strcspn(buf, "\r")] = 0;
        add_line(buf);
    }
    fclose(f);
}

void psp_help_forget() {
    for (int i = 0; i < psp_help_size; i++) free(psp_help[i]);
    psp_help_size = -1;
    psp_help_current = 0;
}

int psp_help_line_count() { return psp_help_size; }
const char *psp_help_line(int i) { return i >= 0 && i < psp_help_size ? psp_help[i] : nullptr; }

int psp_help_menu() {
    psp_kbd_wait_no_button();
    psp_help_load("./help.txt");
    psp_menu_repeat_t rep = {0, 0};
    for (;;) {
        draw_help();
        psp_sdl_flip();
        gp2xCtrlData c;
        if (!psp_menu_read(&rep, 150000, 1, &c)) continue;
        u32 m = c.Buttons;
        // SELECT, B and A (Return and Escape on the desktop) leave, as
        // in every other menu.
        if (m & (GP2X_SELECT | GP2X_B | GP2X_A)) {
            psp_kbd_wait_no_button();
            return 1;
        }
        if (m & GP2X_UP) {
            if (psp_help_current > 0) psp_help_current--;
        } else if (m & GP2X_DOWN) {
            if (psp_help_current + 1 < psp_help_size) psp_help_current++;
        } else if (m & GP2X_LEFT) {
            psp_help_current = psp_help_current > HELP_PAGE_LINES ? psp_help_current - HELP_PAGE_LINES : 0;
        } else if (m & GP2X_RIGHT) {
            // Refused when fewer than two lines would be left to show: with 49 lines the step from
            // 24 to 48 is not taken, and Down goes on from there line by line.
            if (psp_help_current + HELP_PAGE_LINES + 1 < psp_help_size) psp_help_current += HELP_PAGE_LINES;
        }
    }
}
