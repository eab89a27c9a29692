// name=value file reading and writing (see keyvalue.h).
#include "config/keyvalue.h"

#include <climits>
#include <cstdlib>
#include <cstring>

int kv_value(const char *text) {
    long v = strtol(text, nullptr, 10);
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return int(v);
}

// One physical line, at most KV_LINE_MAX characters kept. The rest of a
// longer line is dropped: read in 511-character pieces, the tail of a long
// comment would otherwise come back as a line of its own and could set a
// value.
static bool read_line(FILE *f, char *buf) {
    if (!fgets(buf, KV_LINE_MAX + 1, f)) return false;
    size_t n = strlen(buf);
    if (n == size_t(KV_LINE_MAX) && buf[n - 1] != '\n') {
        int c;
        while ((c = fgetc(f)) != EOF && c != '\n') {
        }
    }
    return true;
}

int kv_next(FILE *f, kv_line *out) {
    while (read_line(f, out->text)) {
        char *t = out->text;
        // A zero byte inside a line ends its text there.
        t[strcspn(t, "\n")] = 0;
        t[strcspn(t, "\r")] = 0;
        if (t[0] == '#') continue;
        char *eq = strchr(t, '=');
        if (!eq) continue;
        *eq = 0;
        out->name = t;
        out->value = kv_value(eq + 1);
        return 1;
    }
    return 0;
}

int kv_create(kv_writer *w, const char *path) {
    w->file = nullptr;
    size_t n = strlen(path);
    if (n == 0 || n >= sizeof w->target) return 1;
    memcpy(w->target, path, n + 1);
    snprintf(w->temp, sizeof w->temp, "%s.tmp", path);
    w->file = fopen(w->temp, "w");
    return w->file ? 0 : 1;
}

int kv_commit(kv_writer *w) {
    if (!w->file) return 1;
    bool ok = !ferror(w->file);
    ok = fflush(w->file) == 0 && ok;
    ok = fclose(w->file) == 0 && ok;
    w->file = nullptr;
    if (ok && rename(w->temp, w->target) == 0) return 0;
    remove(w->temp);
    return 1;
}
