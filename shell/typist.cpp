// Typing a text on the emulated keyboard (see typist.h).
//
// Holding each key three frames makes sure the firmware's once-a-frame scan
// sees it; the two-frame gap lets it see the release, so that a doubled
// letter comes out twice. Both stay well below the firmware's key repeat.
#include "shell/typist.h"

#include "config/kbd_map.h"

int k4_key_for_char(char c) {
    if (c == '\n') return ZEFT_ID_RETURN;
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    // Below 32 the layout holds the on-screen keyboard's private codes for
    // named keys; a control character in the text is not one of those.
    if (c < 32 || c > 126) return -1;
    return zeft_get_key_from_ascii(c);
}

int k4_typist_set(k4_typist *t, const char *text, int *bad) {
    t->count = 0;
    t->pos = 0;
    t->frame = 0;
    t->held = -1;
    for (int i = 0; text[i]; i++) {
        int id;
        if (text[i] == '\\' && text[i + 1] == 'n') {
            id = ZEFT_ID_RETURN;
        } else {
            id = text[i] == '\\' ? -1 : k4_key_for_char(text[i]);
        }
        if (id < 0 || t->count == K4_TYPE_MAX) {
            if (bad) *bad = i;
            t->count = 0;
            return 1;
        }
        t->ids[t->count++] = id;
        if (text[i] == '\\') i++;
    }
    return 0;
}

int k4_typist_step(k4_typist *t, bool may_press) {
    if (t->held < 0 && t->pos >= t->count) return 0;
    if (t->frame == 0) {
        if (!may_press) return 1;
        t->held = t->ids[t->pos++];
        zeft_key_event(t->held, 1);
    } else if (t->frame == K4_TYPE_HOLD) {
        zeft_key_event(t->held, 0);
        t->held = -1;
    }
    if (++t->frame == K4_TYPE_HOLD + K4_TYPE_GAP) t->frame = 0;
    return (t->held >= 0 || t->pos < t->count || t->frame != 0) ? 1 : 0;
}
