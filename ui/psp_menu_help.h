// The help viewer: ./help.txt, read once per run, shown 24 lines a page.
#pragma once

constexpr int HELP_MAX_LINES = 4096;
constexpr int HELP_LINE_BUFFER = 512;  // a longer line goes on as the next
constexpr int HELP_PAGE_LINES = 24;
constexpr int HELP_COLUMNS = 53;

// Runs the viewer until SELECT; returns 1.
int psp_help_menu();

// Reads the help text from path once (later calls keep what was read); a
// file that cannot be opened gives the one line "no help file found !".
void psp_help_load(const char *path);
// Drops the text read, so that the next opening reads the file again.
void psp_help_forget();
// The lines read (-1 before the first reading) and the first line shown.
int psp_help_line_count();
const char *psp_help_line(int i);
extern int psp_help_current;
