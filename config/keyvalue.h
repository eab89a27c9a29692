// The name=value text files of the front end (settings .set, mappings .kbd):
// a lenient line reader and a writer that never loses the previous file.
//
// Reading: lines of at most 511 characters, cut at the first line feed and
// the first carriage return; lines starting with "#" or without "=" are
// skipped; the name is everything before the first "=", untrimmed; the
// value is read the way strtol base 10 reads it (leading white space, sign,
// digits up to the first non-digit, 0 without digits).
//
// Writing: kv_create opens NAME.tmp next to the target; kv_commit closes it
// and renames it over the target only when every byte was written, so a
// full disk or a failed write leaves the old file as it was.
#pragma once

#include <cstddef>
#include <cstdio>

constexpr int KV_LINE_MAX = 511;

struct kv_line {
    char text[KV_LINE_MAX + 1];
    const char *name;  // points into text, zero-terminated at the "="
    int value;
};

// Next name=value line of f into *out; 1 when one was found, 0 at the end.
int kv_next(FILE *f, kv_line *out);

// strtol base 10 on text, clamped to the int range.
int kv_value(const char *text);

struct kv_writer {
    FILE *file;
    char target[1024];
    char temp[1040];
};

// 0 with w->file open for writing, 1 if the temporary file cannot be made.
int kv_create(kv_writer *w, const char *path);
// 0 when the file is in place under its name, 1 otherwise (the temporary
// file is then removed and the old file is untouched).
int kv_commit(kv_writer *w);
