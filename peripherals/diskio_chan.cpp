// Data channels 2-14 (diskio_chan.h).
//
// Names are "[@][d:]NAME[,TYPE][,MODE]": TYPE S, P, U (L or R for a
// relative file, refused: 64,FILE TYPE MISMATCH), MODE R (the default),
// W or A (append: the file's bytes are read at OPEN, the new ones follow,
// and the whole is written at CLOSE). A write without a type makes a SEQ
// file, as on the 1541. A lone "R" is a mode; "R" followed by another
// parameter is the relative type.
//
// On the host directory every file is NAME.PRG, the one kind of file the
// drive touches there: a SEQ or USR write is stored as NAME.PRG, and a
// type asked for in a read is not checked.
#include "peripherals/diskio_chan.h"

#include <cstdio>
#include <cstring>

#include "machine/state_io.h"
#include "peripherals/d64.h"
#include "peripherals/d64_dos.h"

DcChannel dc_chan[DC_SLOTS];

namespace {

constexpr int MAX_FILE = IEC_OUTPUT_SIZE - 1;
constexpr int T_SEQ = 1, T_PRG = 2, T_USR = 3, T_REL = 4;

DcChannel *loc_find(u8 sa) {
    for (DcChannel &c : dc_chan)
        if (c.kind != DC_FREE && c.sa == sa) return &c;
    return nullptr;
}

void loc_free(DcChannel &c) {
    c.kind = DC_FREE;
    c.pos = c.len = 0;
}

void loc_image_fail(int code) {
    dd_status = {code, 0, 0};
    iec_image_status();
}

// The parameters after the name: type (0 none) and mode ('R', 'W', 'A').
int loc_params(char *name, int *type, char *mode) {
    *type = 0;
    *mode = 'R';
    char *p = strchr(name, ',');
    if (!p) return 1;
    *p++ = 0;
    while (p) {
        char *next = strchr(p, ',');
        if (next) *next++ = 0;
        switch (p[0]) {
            case 'S': *type = T_SEQ; break;
            case 'P': *type = T_PRG; break;
            case 'U': *type = T_USR; break;
            case 'L': *type = T_REL; break;
            case 'R':
                if (next)
                    *type = T_REL;
                else
                    *mode = 'R';
                break;
            case 'W':
            case 'A': *mode = p[0]; break;
            case 'M':  // read an unclosed file: ours are never left unclosed
            case 0: break;
            default: return 0;
        }
        p = next;
    }
    return 1;
}

const char *loc_skip_drive(const char *s) {
    if (s[0] >= '0' && s[0] <= '9' && s[1] == ':') return s + 2;
    if (s[0] == ':') return s + 1;
    return s;
}

// Reads the file into c (its type into *type). 1 when read; the status
// line is set either way.
int loc_read(DcChannel &c, const char *name, int *type) {
    if (d64_mounted()) {
        int ok = dd_read_file(name, c.data, MAX_FILE, &c.len, type);
        iec_image_status();
        return ok;
    }
    *type = T_PRG;
    return iec_host_read(name, c.data, &c.len);
}

void loc_open(DcChannel &c, u8 sa, char *text) {
    c.kind = DC_FREE;
    c.sa = sa;
    c.type = c.replace = c.failed = 0;
    c.name[0] = 0;
    c.pos = c.len = 0;
    if (text[0] == '#') {
        if (!d64_mounted()) return iec_status(74, "DRIVE NOT READY");
        DcChannel *other = dc_direct();
        if (other) loc_free(*other);  // one block buffer serves every "#"
        c.kind = DC_DIRECT;
        c.len = 256;
        return iec_status(0, " OK");
    }
    if (text[0] == '$') {
        iec_listing_into(text, c.data, &c.len);
        c.kind = DC_READ;
        return;
    }
    int type;
    char mode;
    bool replace = text[0] == '@';
    const char *body = replace ? text + 1 : text;
    char name[IEC_INPUT_SIZE + 1];
    snprintf(name, sizeof name, "%s", loc_skip_drive(body));
    if (!loc_params(name, &type, &mode)) return iec_status(30, "SYNTAX ERROR");
    if (type == T_REL) return iec_status(64, "FILE TYPE MISMATCH");
    if (mode == 'R') {
        int found;
        if (!loc_read(c, name, &found)) return;
        if (type && found != type) return iec_status(64, "FILE TYPE MISMATCH");
        c.kind = DC_READ;
        return;
    }
    if (strlen(name) > 16 || !name[0] || strpbrk(name, "*?=:")) return iec_status(33, "SYNTAX ERROR");
    memcpy(c.name, name, strlen(name) + 1);  // at most 16 characters, checked above
    if (mode == 'A') {
        int found;
        if (!loc_read(c, name, &found)) return;
        if (type && found != type) return iec_status(64, "FILE TYPE MISMATCH");
        c.type = u8(found);
        c.replace = 1;
    } else {
        c.type = u8(type ? type : T_SEQ);
        c.replace = replace;
        c.len = 0;
        if (d64_mounted()) {
            if (d64_drive.write_protected) return loc_image_fail(26);
            int found;
            if (!replace && dd_read_file(name, c.data, MAX_FILE, &c.len, &found)) return loc_image_fail(63);
            c.len = 0;
        }
    }
    c.kind = DC_WRITE;
    iec_status(0, " OK");
}

}  // namespace

void dc_open(u8 sa, const u8 *bytes, int n) {
    // An OPEN of a channel in use closes the old file first, so its bytes
    // are kept.
    dc_close(sa);
    char text[IEC_INPUT_SIZE + 1];
    if (n > IEC_INPUT_SIZE || memchr(bytes, 0, size_t(n))) return iec_status(33, "SYNTAX ERROR");
    memcpy(text, bytes, size_t(n));
    text[n] = 0;
    DcChannel *slot = nullptr;
    for (DcChannel &c : dc_chan)
        if (c.kind == DC_FREE && !slot) slot = &c;
    if (!slot && text[0] == '#') slot = dc_direct();
    if (!slot) return iec_status(70, "NO CHANNEL");
    loc_open(*slot, sa, text);
    IEC_Status = slot->kind == DC_FREE ? IEC_NOT_FOUND : IEC_OK;
}

void dc_close(u8 sa) {
    DcChannel *c = loc_find(sa);
    if (!c) return;
    if (c->kind == DC_WRITE) {
        if (c->failed) {
            iec_status(52, "FILE TOO LARGE");
        } else if (d64_mounted()) {
            dd_write_file(c->name, c->type, c->data, c->len, c->replace);
            iec_image_status();
        } else {
            iec_host_write(c->name, c->data, c->len);
        }
    }
    loc_free(*c);
}

void dc_close_all() {
    for (DcChannel &c : dc_chan)
        if (c.kind != DC_FREE) dc_close(c.sa);
}

void dc_send(u8 sa) {
    DcChannel *c = loc_find(sa);
    const u8 *from = nullptr;
    if (c && c->kind == DC_READ) from = c->data;
    if (c && c->kind == DC_DIRECT) from = dd_block_buffer;
    if (!from || c->pos >= c->len) {
        // Past the end, or no file: CR with "no more", as the KERNAL
        // reports a read past the end of a file.
        IEC_Data = 0x0D;
        IEC_Status = IEC_NOT_FOUND;
        return;
    }
    IEC_Data = from[c->pos++];
    IEC_Status = c->pos == c->len ? IEC_LAST_BYTE : IEC_OK;
}

void dc_receive(u8 sa, u8 b) {
    DcChannel *c = loc_find(sa);
    if (!c) return;
    if (c->kind == DC_DIRECT) {
        if (c->pos < 256) dd_block_buffer[c->pos++] = b;
    } else if (c->kind == DC_WRITE) {
        if (c->len < MAX_FILE)
            c->data[c->len++] = b;
        else
            c->failed = 1;
    }
}

DcChannel *dc_direct() {
    for (DcChannel &c : dc_chan)
        if (c.kind == DC_DIRECT) return &c;
    return nullptr;
}

void dc_reset() {
    for (DcChannel &c : dc_chan) {
        loc_free(c);
        c.sa = 0;
    }
}

void dc_save_state(StateOut &out) {
    for (const DcChannel &c : dc_chan) {
        out.put8(c.kind);
        out.put8(c.sa);
        out.put8(c.type);
        out.put8(c.replace);
        out.put8(c.failed);
        out.bytes(c.name, sizeof c.name);
        out.puti32(c.pos);
        out.puti32(c.kind == DC_FREE ? 0 : c.len);
        if (c.kind != DC_FREE) out.bytes(c.data, u32(c.len));
    }
}

bool dc_restore_state(StateIn &in) {
    static DcChannel got[DC_SLOTS];
    for (DcChannel &c : got) {
        c.kind = in.get8();
        c.sa = in.get8();
        c.type = in.get8();
        c.replace = in.get8();
        c.failed = in.get8();
        in.bytes(c.name, sizeof c.name);
        c.pos = in.geti32();
        c.len = in.geti32();
        if (!in.check(c.kind <= DC_DIRECT && (c.kind == DC_FREE || (c.sa >= 2 && c.sa <= 14)) && c.len >= 0 &&
                      c.len <= MAX_FILE && c.pos >= 0 && c.pos <= IEC_OUTPUT_SIZE &&
                      memchr(c.name, 0, sizeof c.name)))
            return false;
        in.bytes(c.data, u32(c.kind == DC_FREE ? 0 : c.len));
    }
    if (!in.ok()) return false;
    memcpy(dc_chan, got, sizeof dc_chan);
    return true;
}
