// The emulated drive: a state machine on the parallel port $FEF0-$FEF2
// whose disk is a host directory (the drive directory, archdep.cpp).
//
// Ports: $FEF0 data (write: command or byte to the drive; read: last byte
// sent, or 0x55 after a probe), $FEF1 status (0 ok, 2 not found / not
// written, 3 the byte just read was the last), $FEF2 handshake (reads 0x00
// or 0xFF; writing 0x00 makes it 0xFF, writing 0x40 makes it 0x00). Reads
// have no side effects. The drive answers within the write, so the firmware
// may read the result right after it.
//
// Bytes written to $FEF0, by phase:
//   command:  0x55 probe (data reads 0x55, status 0), 0x81 a bus command
//             follows, 0x82 a secondary address follows (ignored: the
//             address itself is the next command byte), 0x83 a data byte
//             follows, 0x84 send a byte (data and status then read),
//             0x85 send a byte of the status line (the command channel;
//             status 3 on its closing CR, after which it starts again),
//             0x86 the status line from its start again,
//             0xFF the data bytes up to the UNLISTEN are a DOS command,
//             0xF0/0xF1 OPEN 0/1, 0xE0/0xE1 CLOSE 0/1,
//             0xF2-0xFE OPEN channel 2-14 (its name up to the UNLISTEN),
//             0x62-0x6E after TALK or LISTEN: channel 2-14 talks or listens
//             until UNTALK/UNLISTEN, 0xE2-0xEE CLOSE channel 2-14, 0xEF
//             CLOSE every channel 2-14 (diskio_chan.h), anything else ignored
//   bus:      0x20 LISTEN, 0x40 TALK, 0x3F UNLISTEN, 0x5F UNTALK; 0x55 is
//             the probe, answered as in the command phase, which it ends;
//             any other byte is ignored and the drive keeps waiting
//   data:     one byte, then back to the command phase
//
// LOAD:   81 20, F0, (83 c) per name byte, 81 3F -> status 0 or 2;
//         81 40, then 84 and read data+status until the status is 3;
//         81 5F, E0.
// "$":    as LOAD with the name "$": a BASIC program image loading at $1001;
//         "$0:PATTERN" (or "$:PATTERN") lists the matching files only.
// DOS:    81 20, FF, (83 c) per command byte, 81 3F -> the command runs;
//         its result is the status line, read with 85 until status 3.
//         S0:pat[,pat...] scratch, R0:new=old rename, C0:new=old[,old...]
//         copy, V0 validate and I0 initialise (nothing to do on a host
//         directory). N (format) and D (duplicate) have no meaning here and
//         answer 31,SYNTAX ERROR without touching anything; so does any
//         other command. The status line is the classic "nn,TEXT,tt,ss"
//         with a CR; every load, save and command sets it.
// Channel: 81 20, 82 F2+, (83 c) per name byte, 81 3F -> opened (status
//         line says how); 81 40, 82 62+, 84 per byte (status 3 on the last,
//         2 past the end), 81 5F; 81 20, 82 62+, (83 d) per byte, 81 3F;
//         81 20, 82 E2+, 81 3F.
// M-R:    the DOS command "M-R" lo hi [n]: 85 reads its n bytes (status 3
//         on the last), then the status line again.
// SAVE:   81 20, F1, (83 c) per name byte, 81 3F -> status 0 (writing) or 2;
//         81 20, (83 d) per byte (load address first), 81 3F;
//         E1 -> status 0 when the file is on disk, 2 when not.
//
// Choices this drive makes where the classic behaviour is unsafe or lossy:
// - Every file is named by its full path inside the drive directory; the
//   current directory is never changed or used.
// - A name from the emulated program that the host name could not hold as
//   it is, or that would reach another place, is refused with
//   33,SYNTAX ERROR (load: status 2; save: nothing written, status 2): a
//   '/', "..", a zero byte (it would cut the name), any control byte below
//   0x20 (CR, LF, ESC would become part of the host name) and a leading '.'
//   (a hidden host file the listing never shows).
// - A save goes to a temporary file in the drive directory that replaces
//   NAME.PRG only at CLOSE 1, so an interrupted save leaves the old file.
// - The UNLISTEN that ends a save name or a save's data does not execute the
//   bytes as a load command; a load that fails empties the output, so byte
//   requests give 0 with status 3 rather than a previous file.
// - A host file system is case-sensitive where the handheld's card is not:
//   when NAME.PRG does not exist, an entry equal to it in another letter case
//   is loaded (so "GAME" finds game.prg, as the listing shows it).
// - DOS commands reach only the drive's own files, NAME.PRG regular files
//   in the drive directory, under the same name rules as LOAD and SAVE; a
//   rename or copy never replaces an existing file (63,FILE EXISTS).
// - The listing shows only what a load can open: NAME.PRG regular files
//   (symbolic links followed, as a load follows them), readable, under
//   65536 bytes, whose NAME is 1-16 characters and passes the name rules; a
//   '*' in a load name picks among the same entries.
// - Bounds: command 256 bytes (a longer command is refused, a DOS command
//   with 32,SYNTAX ERROR, never cut and run), save name 18
//   bytes (a longer one is refused), files of 65536 bytes or more are neither
//   loaded nor saved, a byte request past the end gives 0 with status 3.
#include "peripherals/diskio.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "machine/state_io.h"
#include "peripherals/archdep.h"
#include "peripherals/d64.h"
#include "peripherals/d64_dos.h"
#include "peripherals/diskio_chan.h"

u8 IEC_Data;
u8 IEC_Status;
u8 IEC_Handshake;
u8 IEC_DriveStatus;
u8 IEC_InputBuffer[IEC_INPUT_SIZE];
i32 IEC_InputBufferPointer;
u8 IEC_OutputBuffer[IEC_OUTPUT_SIZE];
i32 IEC_OutputBufferPointer;
i32 IEC_OutputBufferLength;

namespace {

enum Phase : u8 { PHASE_COMMAND = 0, PHASE_DATA = 1, PHASE_BUS = 2 };

// A loadable file and a saved one must fit the 16-bit output length.
constexpr long long MAX_FILE = IEC_OUTPUT_SIZE - 1;

u8 saving;       // collecting a save name (after OPEN 1)
u8 endfilename;  // data bytes go to the output file
// One byte more than a host name may have: "@0:" and 16 characters on an
// image.
constexpr int IMAGE_SAVENAME_SIZE = IEC_SAVENAME_SIZE + 1;
u8 OFName[IMAGE_SAVENAME_SIZE];
int OFNamePtr;
FILE *ofile;
char anyfile[IEC_INPUT_SIZE + 1];

u8 loc_input_overflow;  // the command ran past the buffer
u8 loc_name_refused;    // the save name broke the name rules (33 at CLOSE 1)
u8 loc_name_overflow;   // the save name ran past OFName
u8 loc_save_failed;     // reported at CLOSE 1
u8 loc_save_data;       // the next UNLISTEN ends a save's data, not a command
long long loc_saved_bytes;
char loc_temp_path[AD_PATH_MAX];
char loc_final_path[AD_PATH_MAX];
unsigned loc_temp_serial;

u8 loc_dos_mode;     // the data bytes are a DOS command (after 0xFF)

// Data channels 2-14 (diskio_chan.h) beside the bytes of secondary
// addresses 0 and 1: the channel a TALK or LISTEN chose with $62-$6E (0:
// none), and the channel whose OPEN name ($F2-$FE) is being collected.
u8 loc_chan_sa;
u8 loc_chan_open;
// A TALK puts sa 0's position back to its start; a TALK for a channel
// gives that position back, so an sa 0 file read meanwhile goes on.
u8 loc_talked;
i32 loc_talk_old;
// The bytes of an M-R, served on the command channel before the status
// line; zero bytes do not fit the status text.
u8 loc_mr[256];
int loc_mr_len;
int loc_mr_pos;
char loc_status[48] = "00, OK,00,00\r";
int loc_status_pos;

void loc_set_status(int code, const char *text, int track = 0, int sector = 0) {
    snprintf(loc_status, sizeof loc_status, "%02d,%s,%02d,%02d\r", code, text, track, sector);
    loc_status_pos = 0;
}

// The status line of the image's last operation.
void loc_image_status() {
    loc_set_status(dd_status.code, dd_error_text(dd_status.code), dd_status.track, dd_status.sector);
}

// M-R lo hi [n]: n bytes (1 when n is not sent, 256 for 0) of drive
// memory. This drive has no drive memory, so they are zeros (RAM after
// power-on would hold other values; no program can rely on them).
void loc_memory_read(const u8 *b, int n) {
    int count = n >= 6 ? b[5] : 1;
    if (count == 0) count = 256;
    memset(loc_mr, 0, sizeof loc_mr);
    loc_mr_len = count;
    loc_mr_pos = 0;
    loc_set_status(0, " OK");
}

// A save into the image is collected whole and written at CLOSE 1.
u8 loc_image_save;
char loc_image_name[IMAGE_SAVENAME_SIZE + 1];
u8 loc_image_data[IEC_OUTPUT_SIZE];

void loc_empty_input() {
    IEC_InputBufferPointer = 0;
    memset(IEC_InputBuffer, 0, sizeof IEC_InputBuffer);
    loc_input_overflow = 0;
}

// A name from the emulated program must name a file in the drive
// directory itself: no path separator, nothing that climbs out, no control
// byte, not a hidden file. Zero bytes are caught where the bytes arrive,
// since here the name would already be cut at one.
int loc_name_safe(const char *name) {
    if (name[0] == 0 || name[0] == '.' || strchr(name, '/') || strstr(name, "..")) return 0;
    for (const char *c = name; *c; c++)
        if (u8(*c) < 0x20) return 0;
    return 1;
}

void loc_name_error() {
    loc_set_status(33, "SYNTAX ERROR");
}

int loc_ends_prg(const char *name) {
    size_t n = strlen(name);
    if (n < 4) return 0;
    return ad_name_matches(".prg", name + n - 4);
}

void loc_load_failed() {
    loc_set_status(62, "FILE NOT FOUND");
    IEC_Status = IEC_NOT_FOUND;
    IEC_OutputBufferLength = 0;
    IEC_OutputBufferPointer = 0;
}

void loc_load_refused() {
    loc_load_failed();
    loc_name_error();
}

// Reads the whole file at path into buf (IEC_OUTPUT_SIZE bytes), its length
// into *len; 0 when it is not a regular file, unreadable or too large.
int loc_read_into(const char *path, u8 *buf, i32 *len) {
    // O_NONBLOCK: a FIFO named like a program must not stall the machine.
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return 0;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > MAX_FILE) {
        close(fd);
        return 0;
    }
    // Read to the end rather than trusting the size: the file may grow.
    long long total = 0;
    for (;;) {
        ssize_t n = read(fd, buf + total, size_t(IEC_OUTPUT_SIZE - total));
        if (n < 0) {
            close(fd);
            return 0;
        }
        if (n == 0) break;
        total += n;
        if (total == IEC_OUTPUT_SIZE) break;
    }
    close(fd);
    if (total > MAX_FILE) return 0;
    *len = i32(total);
    return 1;
}

int loc_read_file(const char *path) { return loc_read_into(path, IEC_OutputBuffer, &IEC_OutputBufferLength); }

void loc_load(const char *name) {
    char file[IEC_INPUT_SIZE + 8];
    char path[AD_PATH_MAX];
    if (!loc_name_safe(name)) return loc_load_refused();
    snprintf(file, sizeof file, "%s.PRG", name);
    if (!ad_drive_path(path, sizeof path, file)) return loc_load_failed();
    if (access(path, F_OK) != 0) {
        // The same name in another letter case; a '*' here is not a pattern.
        if (strchr(file, '*') || !ad_find_first_file(file) ||
            !ad_drive_path(path, sizeof path, ad_return_current_filename())) {
            ad_find_close();
            return loc_load_failed();
        }
        ad_find_close();
    }
    if (!loc_read_file(path)) return loc_load_failed();
    loc_set_status(0, " OK");
    IEC_Status = IEC_OK;
}

// The listing is a BASIC program loading at $1001. Its link words stay one
// above the address where the next line begins, as the classic drive left
// them; BASIC relinks a program after loading it.
u8 *loc_out = IEC_OutputBuffer;  // where the listing is built

int loc_put(int at, const char *bytes, int n) {
    memcpy(loc_out + at, bytes, size_t(n));
    return at + n;
}

int loc_put16(int at, unsigned v) {
    loc_out[at] = u8(v);
    loc_out[at + 1] = u8(v >> 8);
    return at + 2;
}

int loc_spaces(int at, int n) {
    memset(loc_out + at, ' ', size_t(n));
    return at + n;
}

constexpr int LINE_MAX_BYTES = 32;

// The current directory entry as a program a load could open: its name
// without ".prg" into base (17 bytes), its size into *size.
int loc_openable_entry(char *base, long long *size) {
    const char *name = ad_return_current_filename();
    size_t len = strlen(name);
    if (len < 5 || len > 20 || !loc_ends_prg(name)) return 0;
    memcpy(base, name, len - 4);
    base[len - 4] = 0;
    return loc_name_safe(base) && ad_return_current_filesize(size) && *size <= MAX_FILE;
}

void loc_listing_to(const char *pattern_and_type, u8 *buf, i32 *len) {
    loc_out = buf;
    // "PATTERN=T" lists files of type T only; every host file is a PRG.
    char pattern[IEC_INPUT_SIZE + 1];
    snprintf(pattern, sizeof pattern, "%s", pattern_and_type);
    char *eq = strchr(pattern, '=');
    bool none = false;
    if (eq) {
        none = eq[1] != 'P';
        *eq = 0;
    }
    int at = 0;
    at = loc_put16(at, 0x1001);
    unsigned link = 0x101F;
    at = loc_put16(at, link);
    at = loc_put16(at, 0);
    at = loc_put(at, "\x12\"ZEFT EMULATOR  \" 00 2A", 24);
    loc_out[at++] = 0;

    for (int more = !none && ad_find_first_file("*"); more; more = ad_find_next_file()) {
        char shown_name[24];
        long long size;
        if (!loc_openable_entry(shown_name, &size)) continue;
        if (pattern[0] && !ad_name_matches(pattern, shown_name)) continue;
        // Room for this line and the closing line, within a 16-bit length.
        if (at + 2 * LINE_MAX_BYTES > MAX_FILE) break;
        long long blocks = size / 256 + 1;
        if (blocks > 0xFFFF) blocks = 0xFFFF;
        link += 32;
        at = loc_put16(at, link);
        at = loc_put16(at, unsigned(blocks));
        at = loc_spaces(at, blocks < 10 ? 3 : blocks < 100 ? 2 : blocks < 1000 ? 1 : 0);
        loc_out[at++] = '"';
        int shown = int(strlen(shown_name));
        for (int i = 0; i < shown; i++) {
            char c = shown_name[i];
            loc_out[at++] = u8((c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c);
        }
        loc_out[at++] = '"';
        at = loc_spaces(at, 17 - shown);
        at = loc_put(at, "PRG  ", 5);
        at = loc_spaces(at, blocks < 10 ? 0 : blocks < 100 ? 1 : 2);
        loc_out[at++] = 0;
    }
    ad_find_close();

    at = loc_put16(at, link + 30);
    at = loc_put16(at, 0);
    at = loc_put(at, "BLOCKS FREE", 11);
    at = loc_spaces(at, 14);
    at = loc_put(at, "\0\0\0", 3);
    *len = at;
    loc_out = IEC_OutputBuffer;
    loc_set_status(0, " OK");
    IEC_Status = IEC_OK;
}

void loc_listing(const char *pattern_and_type) {
    loc_listing_to(pattern_and_type, IEC_OutputBuffer, &IEC_OutputBufferLength);
}

void loc_discard_save() {
    if (ofile) {
        fclose(ofile);
        unlink(loc_temp_path);
    }
    ofile = nullptr;
    loc_temp_path[0] = 0;
    loc_final_path[0] = 0;
}

// At the UNLISTEN that ends a save name: opens a temporary file beside the
// target. The temporary name is longer than 20 characters, so the listing
// never shows it.
void loc_begin_save() {
    saving = 0;
    char name[IMAGE_SAVENAME_SIZE + 1];
    memcpy(name, OFName, size_t(OFNamePtr));
    name[OFNamePtr] = 0;
    int n = OFNamePtr;
    OFNamePtr = 0;
    const char *base = (n >= 2 && name[1] == ':') ? name + 2 : name;
    loc_name_refused = !loc_name_overflow && (memchr(name, 0, size_t(n)) || !loc_name_safe(base));
    char file[IEC_SAVENAME_SIZE + 8];
    snprintf(file, sizeof file, "%s.PRG", base);

    loc_discard_save();
    loc_save_data = 1;
    if (d64_mounted()) {
        loc_image_save = !loc_name_overflow && !memchr(name, 0, size_t(n));
        memcpy(loc_image_name, name, sizeof loc_image_name);
        loc_saved_bytes = 0;
        loc_save_failed = !loc_image_save;
        endfilename = loc_image_save;
        IEC_Status = loc_image_save ? IEC_OK : IEC_NOT_FOUND;
        return;
    }
    int ok = !loc_name_overflow && !loc_name_refused && n <= IEC_SAVENAME_SIZE && ad_make_drive_dir() &&
             ad_drive_path(loc_final_path, sizeof loc_final_path, file);
    // The rename at CLOSE would replace a link, directory or FIFO of the
    // name: only a regular file is replaced (25,WRITE ERROR otherwise).
    struct stat st;
    if (ok && lstat(loc_final_path, &st) == 0 && !S_ISREG(st.st_mode)) ok = 0;
    int fd = -1;
    for (int tries = 0; ok && fd < 0 && tries < 100; tries++) {
        char temp[64];
        snprintf(temp, sizeof temp, ".kesto4-save-in-progress-%d-%u", int(getpid()), loc_temp_serial++);
        if (!ad_drive_path(loc_temp_path, sizeof loc_temp_path, temp)) break;
        fd = open(loc_temp_path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    }
    if (fd >= 0) {
        ofile = fdopen(fd, "wb");
        if (!ofile) {
            close(fd);
            unlink(loc_temp_path);
        }
    }
    if (!ofile) {
        loc_temp_path[0] = loc_final_path[0] = 0;
        loc_save_failed = 1;
        IEC_Status = IEC_NOT_FOUND;
        return;
    }
    loc_saved_bytes = 0;
    endfilename = 1;
    IEC_Status = IEC_OK;
}

void loc_save_byte(u8 b) {
    if (loc_image_save && !loc_save_failed) {
        if (loc_saved_bytes >= MAX_FILE)
            loc_save_failed = 1;
        else
            loc_image_data[loc_saved_bytes++] = b;
        return;
    }
    if (!ofile || loc_save_failed) return;
    if (loc_saved_bytes >= MAX_FILE || fputc(b, ofile) == EOF) {
        loc_save_failed = 1;
        return;
    }
    loc_saved_bytes++;
}

// CLOSE 1: the temporary file replaces NAME.PRG only when every byte of it
// reached the disk.
void loc_finish_save() {
    if (loc_image_save) {
        loc_image_save = 0;
        int ok = !loc_save_failed && dd_save_file(loc_image_name, loc_image_data, long(loc_saved_bytes));
        if (loc_save_failed) dd_status = {52, 0, 0};
        loc_save_failed = 0;
        IEC_Status = ok ? IEC_OK : IEC_NOT_FOUND;
        return loc_image_status();
    }
    if (ofile) {
        int ok = !loc_save_failed && fflush(ofile) == 0 && fsync(fileno(ofile)) == 0;
        ok = (fclose(ofile) == 0) && ok;
        ofile = nullptr;
        ok = ok && rename(loc_temp_path, loc_final_path) == 0;
        if (!ok) {
            unlink(loc_temp_path);
            loc_save_failed = 1;
        }
        loc_temp_path[0] = loc_final_path[0] = 0;
    }
    IEC_Status = loc_save_failed ? IEC_NOT_FOUND : IEC_OK;
    if (loc_save_failed && loc_name_refused)
        loc_name_error();
    else if (loc_save_failed)
        loc_set_status(25, "WRITE ERROR");
    else
        loc_set_status(0, " OK");
    loc_save_failed = 0;
    loc_name_refused = 0;
}

// ---- DOS commands on the drive's own files

// The file NAME.PRG of the drive directory (in any letter case) into path:
// 1 when it exists as a regular file.
int loc_find_prg(const char *name, char *path, size_t size) {
    char file[IEC_INPUT_SIZE + 8];
    snprintf(file, sizeof file, "%s.PRG", name);
    int found = 0;
    for (int more = ad_find_first_file(file); more && !found; more = ad_find_next_file()) {
        struct stat st;
        found = ad_drive_path(path, size, ad_return_current_filename()) && lstat(path, &st) == 0 &&
                S_ISREG(st.st_mode);
    }
    ad_find_close();
    return found;
}

// Whether any directory entry is named NAME.PRG in any letter case,
// whatever its kind (a symbolic link, even a dangling one, a directory, a
// FIFO): a rename or copy must not replace or write through it.
int loc_entry_exists(const char *name) {
    char file[IEC_INPUT_SIZE + 8];
    snprintf(file, sizeof file, "%s.PRG", name);
    int found = ad_find_first_file(file);
    ad_find_close();
    return found;
}

// A name of a rename or copy: safe, 1-16 characters, no pattern.
int loc_plain_name(const char *name) {
    return loc_name_safe(name) && strlen(name) <= 16 && !strpbrk(name, "*?=:,");
}

const char *loc_skip_drive(const char *s) {
    if (s[0] >= '0' && s[0] <= '9' && s[1] == ':') return s + 2;
    if (s[0] == ':') return s + 1;
    return s;
}

void loc_scratch(char *arg) {
    int count = 0;
    for (char *pat = strtok(arg, ","); pat; pat = strtok(nullptr, ",")) {
        pat = const_cast<char *>(loc_skip_drive(pat));
        if (!loc_name_safe(pat) || strlen(pat) > 16) return loc_set_status(30, "SYNTAX ERROR");
        // The walk is finished before anything is removed.
        char victims[64][24];
        int n = 0;
        for (int more = ad_find_first_file("*"); more && n < 64; more = ad_find_next_file()) {
            const char *e = ad_return_current_filename();
            size_t len = strlen(e);
            if (len <= 4 || len > 20 || !loc_ends_prg(e)) continue;
            char base[24];
            memcpy(base, e, len - 4);
            base[len - 4] = 0;
            if (ad_name_matches(pat, base)) memcpy(victims[n++], e, len + 1);
        }
        ad_find_close();
        for (int i = 0; i < n; i++) {
            char path[AD_PATH_MAX];
            struct stat st;
            if (ad_drive_path(path, sizeof path, victims[i]) && lstat(path, &st) == 0 && S_ISREG(st.st_mode) &&
                unlink(path) == 0)
                count++;
        }
    }
    loc_set_status(1, " FILES SCRATCHED", count > 99 ? 99 : count);
}

// "new=old": the two names, or 0 (status set) when the command is wrong.
int loc_two_names(char *arg, char **dst, char **src) {
    char *eq = strchr(arg, '=');
    if (!eq) {
        loc_set_status(30, "SYNTAX ERROR");
        return 0;
    }
    *eq = 0;
    *dst = const_cast<char *>(loc_skip_drive(arg));
    *src = eq + 1;
    return 1;
}

void loc_rename(char *arg) {
    char *dst, *src;
    if (!loc_two_names(arg, &dst, &src)) return;
    src = const_cast<char *>(loc_skip_drive(src));
    if (!loc_plain_name(dst) || !loc_plain_name(src)) return loc_set_status(30, "SYNTAX ERROR");
    char from[AD_PATH_MAX], to[AD_PATH_MAX], file[32];
    if (!loc_find_prg(src, from, sizeof from)) return loc_set_status(62, "FILE NOT FOUND");
    if (loc_entry_exists(dst)) return loc_set_status(63, "FILE EXISTS");
    snprintf(file, sizeof file, "%s.PRG", dst);
    if (!ad_drive_path(to, sizeof to, file) || rename(from, to) != 0) return loc_set_status(25, "WRITE ERROR");
    loc_set_status(0, " OK");
}

void loc_copy(char *arg) {
    char *dst, *srcs;
    if (!loc_two_names(arg, &dst, &srcs)) return;
    if (!loc_plain_name(dst)) return loc_set_status(30, "SYNTAX ERROR");
    char to[AD_PATH_MAX], file[32];
    if (loc_entry_exists(dst)) return loc_set_status(63, "FILE EXISTS");
    // The sources one after another, in a buffer of their own: a file
    // being read meanwhile keeps its bytes in the output buffer.
    static u8 data[IEC_OUTPUT_SIZE];
    static u8 one[IEC_OUTPUT_SIZE];
    long long total = 0;
    for (char *src = strtok(srcs, ","); src; src = strtok(nullptr, ",")) {
        src = const_cast<char *>(loc_skip_drive(src));
        char from[AD_PATH_MAX];
        if (!loc_plain_name(src)) return loc_set_status(30, "SYNTAX ERROR");
        i32 n = 0;
        if (!loc_find_prg(src, from, sizeof from) || !loc_read_into(from, one, &n))
            return loc_set_status(62, "FILE NOT FOUND");
        if (total + n > MAX_FILE) return loc_set_status(52, "FILE TOO LARGE");
        memcpy(data + total, one, size_t(n));
        total += n;
    }
    snprintf(file, sizeof file, "%s.PRG", dst);
    char temp[64], tpath[AD_PATH_MAX];
    snprintf(temp, sizeof temp, ".kesto4-copy-in-progress-%d-%u", int(getpid()), loc_temp_serial++);
    if (!ad_drive_path(to, sizeof to, file) || !ad_drive_path(tpath, sizeof tpath, temp))
        return loc_set_status(25, "WRITE ERROR");
    int fd = open(tpath, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return loc_set_status(25, "WRITE ERROR");
    ssize_t w = write(fd, data, size_t(total));
    int ok = w == ssize_t(total) && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    // link() never replaces an existing name, unlike rename()
    int exists = 0;
    if (ok && link(tpath, to) != 0) {
        exists = errno == EEXIST;
        ok = 0;
    }
    unlink(tpath);
    if (exists) return loc_set_status(63, "FILE EXISTS");
    if (!ok) return loc_set_status(25, "WRITE ERROR");
    loc_set_status(0, " OK");
}

void loc_dos_command() {
    char cmd[IEC_INPUT_SIZE + 1];
    int n = IEC_InputBufferPointer;
    loc_mr_len = 0;
    // M-R's address and count are bytes, zeros and CRs among them; only
    // the CR (and LF) that PRINT# adds after them is dropped.
    if (n >= 5 && !loc_input_overflow && !memcmp(IEC_InputBuffer, "M-R", 3)) {
        int raw = n;
        if (raw > 5 && IEC_InputBuffer[raw - 1] == '\n') raw--;
        if (raw > 5 && IEC_InputBuffer[raw - 1] == '\r') raw--;
        loc_memory_read(IEC_InputBuffer, raw);
        loc_empty_input();
        return;
    }
    memcpy(cmd, IEC_InputBuffer, size_t(n));
    cmd[n] = 0;
    int overlong = loc_input_overflow;
    while (n > 0 && (cmd[n - 1] == '\r' || cmd[n - 1] == ' ')) cmd[--n] = 0;
    loc_empty_input();
    // Cut short, the command could name other files than the ones it names.
    if (overlong) return loc_set_status(32, "SYNTAX ERROR");
    if (n == 0) return;  // nothing sent: the status stays
    // A zero byte would cut a name here, as the rest is read as a string.
    if (memchr(cmd, 0, size_t(n)) && strchr("SRC", cmd[0])) return loc_set_status(30, "SYNTAX ERROR");
    if (d64_mounted()) {
        // The block commands fill and position the "#" channel when one is
        // open (its bytes are the block buffer), else the sa 0 output.
        if (DcChannel *c = dc_direct())
            dd_command(cmd, c->data, &c->len, &c->pos);
        else
            dd_command(cmd, IEC_OutputBuffer, &IEC_OutputBufferLength, &IEC_OutputBufferPointer);
        return loc_image_status();
    }
    char *arg = strchr(cmd, ':');
    arg = arg ? arg + 1 : cmd + n;
    switch (cmd[0]) {
        case 'S': return loc_scratch(arg);
        case 'R': return loc_rename(arg);
        case 'C': return loc_copy(arg);
        case 'V':
        case 'I': return loc_set_status(0, " OK");
        default: return loc_set_status(31, "SYNTAX ERROR");
    }
}

void loc_command_byte(u8 v) {
    switch (v) {
        case 0x55:
            IEC_Data = 0x55;
            loc_empty_input();
            IEC_Status = IEC_OK;
            break;
        case 0x81:
            IEC_Handshake = 0;
            IEC_DriveStatus = PHASE_BUS;
            break;
        case 0x82: IEC_Handshake = 0; break;
        case 0x83:
            IEC_Handshake = 0;
            IEC_DriveStatus = PHASE_DATA;
            break;
        case 0x84:
            if (loc_chan_sa) {
                dc_send(loc_chan_sa);
            } else if (IEC_OutputBufferPointer < IEC_OutputBufferLength) {
                IEC_Data = IEC_OutputBuffer[IEC_OutputBufferPointer++];
                IEC_Status = IEC_OutputBufferPointer == IEC_OutputBufferLength ? IEC_LAST_BYTE : IEC_OK;
            } else {
                IEC_Data = 0;
                IEC_Status = IEC_LAST_BYTE;
            }
            IEC_Handshake = 0;
            break;
        case 0x85:
            if (loc_mr_pos < loc_mr_len) {
                IEC_Data = loc_mr[loc_mr_pos++];
                IEC_Status = loc_mr_pos == loc_mr_len ? IEC_LAST_BYTE : IEC_OK;
                if (loc_mr_pos == loc_mr_len) loc_mr_len = loc_mr_pos = 0;
                IEC_Handshake = 0;
                break;
            }
            IEC_Data = u8(loc_status[loc_status_pos]);
            if (loc_status[loc_status_pos + 1] == 0) {
                IEC_Status = IEC_LAST_BYTE;
                loc_status_pos = 0;
            } else {
                IEC_Status = IEC_OK;
                loc_status_pos++;
            }
            IEC_Handshake = 0;
            break;
        case 0x86:
            loc_status_pos = 0;
            loc_mr_pos = 0;
            break;
        case 0xFF:
            IEC_Handshake = 0xFF;
            loc_dos_mode = 1;
            loc_empty_input();
            break;
        case 0xE0:
            IEC_Status = IEC_OK;
            IEC_Handshake = 0xFF;
            break;
        case 0xE1:
            IEC_Handshake = 0xFF;
            loc_finish_save();
            endfilename = 0;
            saving = 0;
            loc_save_data = 0;
            break;
        case 0xF0:
            IEC_Handshake = 0xFF;
            saving = 0;
            loc_save_data = 0;
            // An OPEN starts a file name, never a DOS command: a stray 0xFF
            // before it must not turn the name into one.
            loc_dos_mode = 0;
            break;
        case 0xF1:
            IEC_Handshake = 0xFF;
            loc_dos_mode = 0;
            // A save that never reached CLOSE is abandoned, not committed.
            loc_discard_save();
            saving = 1;
            endfilename = 0;
            OFNamePtr = 0;
            loc_name_overflow = 0;
            loc_save_failed = 0;
            loc_save_data = 0;
            break;
        case 0xEF:
            IEC_Handshake = 0xFF;
            IEC_Status = IEC_OK;
            dc_close_all();
            loc_chan_sa = 15;  // the UNLISTEN after it is no sa 0 command
            break;
        default:
            if (v >= 0x62 && v <= 0x6E) {
                loc_chan_sa = v & 0x0F;
                if (loc_talked) IEC_OutputBufferPointer = loc_talk_old;
            } else if (v >= 0xF2 && v <= 0xFE) {
                IEC_Handshake = 0xFF;
                loc_dos_mode = 0;
                loc_chan_open = v & 0x0F;
            } else if (v >= 0xE2 && v <= 0xEE) {
                IEC_Handshake = 0xFF;
                IEC_Status = IEC_OK;
                dc_close(v & 0x0F);
                // The UNLISTEN after a channel's CLOSE must not run the
                // empty command buffer, which would drop sa 0's file.
                loc_chan_sa = v & 0x0F;
            }
            loc_talked = 0;
            break;
    }
}

void loc_data_byte(u8 v) {
    if (loc_chan_open) {
        if (IEC_InputBufferPointer < IEC_INPUT_SIZE)
            IEC_InputBuffer[IEC_InputBufferPointer++] = v;
        else
            loc_input_overflow = 1;
        IEC_DriveStatus = PHASE_COMMAND;
        return;
    }
    if (loc_chan_sa) {
        dc_receive(loc_chan_sa, v);
        IEC_DriveStatus = PHASE_COMMAND;
        return;
    }
    if (loc_dos_mode) {
        if (IEC_InputBufferPointer < IEC_INPUT_SIZE)
            IEC_InputBuffer[IEC_InputBufferPointer++] = v;
        else
            loc_input_overflow = 1;
        IEC_DriveStatus = PHASE_COMMAND;
        return;
    }
    if (saving) {
        if (OFNamePtr < IMAGE_SAVENAME_SIZE)
            OFName[OFNamePtr++] = v;
        else
            loc_name_overflow = 1;
    }
    if (endfilename) loc_save_byte(v);
    if (IEC_InputBufferPointer < IEC_INPUT_SIZE)
        IEC_InputBuffer[IEC_InputBufferPointer++] = v;
    else
        loc_input_overflow = 1;
    IEC_DriveStatus = PHASE_COMMAND;
}

void loc_bus_byte(u8 v) {
    switch (v) {
        case 0x20:
            IEC_Handshake = 0xFF;
            loc_empty_input();
            IEC_DriveStatus = PHASE_COMMAND;
            loc_chan_sa = loc_chan_open = loc_talked = 0;
            break;
        case 0x40:
            IEC_Handshake = 0xFF;
            IEC_DriveStatus = PHASE_COMMAND;
            loc_chan_sa = loc_chan_open = 0;
            loc_talked = 1;
            loc_talk_old = IEC_OutputBufferPointer;
            IEC_OutputBufferPointer = 0;
            break;
        case 0x3F:
            IEC_Handshake = 0xFF;
            IEC_DriveStatus = PHASE_COMMAND;
            if (loc_chan_open) {
                const u8 sa = loc_chan_open;
                loc_chan_open = 0;
                if (loc_input_overflow)
                    loc_set_status(33, "SYNTAX ERROR");
                else
                    dc_open(sa, IEC_InputBuffer, IEC_InputBufferPointer);
                loc_empty_input();
            } else if (loc_chan_sa) {
                loc_chan_sa = 0;  // the channel's bytes end; it stays open
            } else if (loc_dos_mode) {
                loc_dos_mode = 0;
                loc_dos_command();
                IEC_Status = IEC_OK;
            } else if (saving) {
                loc_begin_save();
            } else if (loc_save_data) {
                // The data of a save ends; the file stays open until CLOSE 1.
                loc_save_data = 0;
                endfilename = 0;
            } else {
                InterpretInputBuffer_PCDir();
                endfilename = 0;
            }
            break;
        case 0x5F:
            IEC_Handshake = 0xFF;
            IEC_DriveStatus = PHASE_COMMAND;
            IEC_Status = IEC_OK;
            loc_chan_sa = 0;
            break;
        case 0x55:
            // The firmware probes before every command and gives up when the
            // probe is not answered; were it ignored here, a stray $81 from a
            // program would leave the drive deaf until the emulator restarts.
            IEC_DriveStatus = PHASE_COMMAND;
            loc_command_byte(v);
            break;
        default: break;
    }
}

}  // namespace

void InterpretInputBuffer_PCDir() {
    if (IEC_InputBufferPointer == 0) {
        IEC_OutputBufferPointer = 0;
        IEC_OutputBufferLength = 0;
        return;
    }
    if (loc_input_overflow) return loc_load_failed();
    if (memchr(IEC_InputBuffer, 0, size_t(IEC_InputBufferPointer))) return loc_load_refused();
    char command[IEC_INPUT_SIZE + 1];
    memcpy(command, IEC_InputBuffer, size_t(IEC_InputBufferPointer));
    command[IEC_InputBufferPointer] = 0;
    const char *name = command;
    if (IEC_InputBufferPointer > 2 && command[1] == ':') name += 2;

    if (d64_mounted()) {
        IEC_Status = IEC_OK;
        if (name[0] == '$') {
            IEC_OutputBufferLength = dd_listing(loc_skip_drive(name + 1), IEC_OutputBuffer, int(MAX_FILE));
        } else if (name[0] == '#') {
            dd_open_buffer(IEC_OutputBuffer, &IEC_OutputBufferLength, &IEC_OutputBufferPointer);
        } else if (!dd_read_file(name, IEC_OutputBuffer, int(MAX_FILE), &IEC_OutputBufferLength)) {
            IEC_Status = IEC_NOT_FOUND;
            IEC_OutputBufferLength = IEC_OutputBufferPointer = 0;
        }
        return loc_image_status();
    }

    // A '*' ends the part of the name that must match; the first program
    // entry that matches is loaded.
    snprintf(anyfile, sizeof anyfile, "%s", name);
    char found[256];
    if (char *star = strchr(anyfile, '*')) {
        star[1] = 0;
        for (int more = ad_find_first_file(anyfile); more; more = ad_find_next_file()) {
            long long size;
            if (loc_openable_entry(found, &size)) {
                name = found;
                break;
            }
        }
        ad_find_close();
    }

    if (name[0] == '$') return loc_listing(loc_skip_drive(name + 1));
    loc_load(name);
}

// ---- for the data channels (diskio_chan.cpp)

void iec_status(int code, const char *text, int track, int sector) { loc_set_status(code, text, track, sector); }

void iec_image_status() { loc_image_status(); }

int iec_host_read(const char *name, u8 *buf, i32 *len) {
    if (!loc_name_safe(name)) return loc_name_error(), 0;
    char path[AD_PATH_MAX];
    int found = 0;
    if (strpbrk(name, "*?")) {
        char base[24];
        long long size;
        for (int more = ad_find_first_file("*"); more && !found; more = ad_find_next_file())
            found = loc_openable_entry(base, &size) && ad_name_matches(name, base) &&
                    ad_drive_path(path, sizeof path, ad_return_current_filename());
        ad_find_close();
    } else {
        found = strlen(name) <= 16 && loc_find_prg(name, path, sizeof path);
    }
    if (!found || !loc_read_into(path, buf, len)) return loc_set_status(62, "FILE NOT FOUND"), 0;
    loc_set_status(0, " OK");
    return 1;
}

int iec_host_write(const char *name, const u8 *data, i32 n) {
    char file[32], to[AD_PATH_MAX], temp[64], tpath[AD_PATH_MAX];
    if (!loc_plain_name(name)) return loc_name_error(), 0;
    snprintf(file, sizeof file, "%s.PRG", name);
    // Only a regular file is replaced: a link, directory or FIFO of that
    // name stays as it is, and nothing is written through it.
    struct stat st;
    if (ad_drive_path(to, sizeof to, file) && lstat(to, &st) == 0 && !S_ISREG(st.st_mode))
        return loc_set_status(63, "FILE EXISTS"), 0;
    snprintf(temp, sizeof temp, ".kesto4-save-in-progress-%d-%u", int(getpid()), loc_temp_serial++);
    int fd = -1;
    if (ad_make_drive_dir() && ad_drive_path(to, sizeof to, file) && ad_drive_path(tpath, sizeof tpath, temp))
        fd = open(tpath, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return loc_set_status(25, "WRITE ERROR"), 0;
    int ok = write(fd, data, size_t(n)) == ssize_t(n) && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    // Replaces the file as SAVE does, and only once every byte is written.
    ok = ok && rename(tpath, to) == 0;
    if (!ok) {
        unlink(tpath);
        return loc_set_status(25, "WRITE ERROR"), 0;
    }
    loc_set_status(0, " OK");
    return 1;
}

void iec_listing_into(const char *name, u8 *buf, i32 *len) {
    if (d64_mounted()) {
        *len = dd_listing(loc_skip_drive(name + 1), buf, int(MAX_FILE));
        return loc_image_status();
    }
    loc_listing_to(loc_skip_drive(name + 1), buf, len);
}
u8 IEC_PortOn = 1;

u8 ReadParallelIEC(u32 addr) {
    // Switched off, the port keeps nothing written to it, so the KERNAL's
    // probe finds no drive there and goes to the serial bus.
    if (!IEC_PortOn) return 0;
    switch (addr & 0xFFFF) {
        case 0xFEF0: return IEC_Data;
        case 0xFEF1: return IEC_Status;
        case 0xFEF2: return IEC_Handshake;
        default: return 0;
    }
}

void WriteParallelIEC(u32 addr, u8 value) {
    if (!IEC_PortOn) return;
    switch (addr & 0xFFFF) {
        case 0xFEF0:
            switch (IEC_DriveStatus) {
                case PHASE_DATA: loc_data_byte(value); break;
                case PHASE_BUS: loc_bus_byte(value); break;
                default: loc_command_byte(value); break;
            }
            break;
        case 0xFEF2:
            if (value == 0x00)
                IEC_Handshake = 0xFF;
            else if (value == 0x40)
                IEC_Handshake = 0x00;
            break;
        default: break;
    }
}

void IEC_Reset() {
    loc_discard_save();
    IEC_Data = IEC_Status = IEC_Handshake = 0;
    IEC_DriveStatus = PHASE_COMMAND;
    loc_empty_input();
    memset(IEC_OutputBuffer, 0, sizeof IEC_OutputBuffer);
    IEC_OutputBufferPointer = IEC_OutputBufferLength = 0;
    saving = endfilename = 0;
    memset(OFName, 0, sizeof OFName);
    OFNamePtr = 0;
    anyfile[0] = 0;
    loc_name_overflow = loc_save_failed = loc_save_data = loc_name_refused = 0;
    loc_image_save = 0;
    loc_saved_bytes = 0;
    loc_dos_mode = 0;
    loc_chan_sa = loc_chan_open = loc_talked = 0;
    loc_talk_old = 0;
    loc_mr_len = loc_mr_pos = 0;
    dc_reset();
    loc_set_status(0, " OK");
}

// ---- machine states

namespace {

void loc_put_text(StateOut &out, const char *s, u32 max) {
    const u32 n = u32(strnlen(s, max));
    out.put32(n);
    out.bytes(s, n);
}

// A text of fewer than size bytes into out, terminated; false if longer.
bool loc_get_text(StateIn &in, char *out, u32 size) {
    const u32 n = in.get32();
    if (!in.check(n < size)) return false;
    in.bytes(out, n);
    out[n] = 0;
    return in.ok();
}

// A save taken up again from a state: a new temporary file holding the
// bytes written so far, to be renamed to final (a name in the drive
// directory) at CLOSE 1.
void loc_resume_save(const char *final, const u8 *bytes, u32 n) {
    int fd = -1;
    if (ad_make_drive_dir() && loc_name_safe(final) && ad_drive_path(loc_final_path, sizeof loc_final_path, final)) {
        for (int tries = 0; fd < 0 && tries < 100; tries++) {
            char temp[64];
            snprintf(temp, sizeof temp, ".kesto4-save-in-progress-%d-%u", int(getpid()), loc_temp_serial++);
            if (!ad_drive_path(loc_temp_path, sizeof loc_temp_path, temp)) break;
            fd = open(loc_temp_path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        }
    }
    if (fd >= 0 && !(ofile = fdopen(fd, "wb"))) {
        close(fd);
        unlink(loc_temp_path);
    }
    if (ofile && fwrite(bytes, 1, n, ofile) != n) {
        fclose(ofile);
        unlink(loc_temp_path);
        ofile = nullptr;
    }
    if (!ofile) {
        loc_temp_path[0] = loc_final_path[0] = 0;
        loc_save_failed = 1;
    }
}

}  // namespace

void IEC_SaveState(StateOut &out) {
    out.put8(IEC_Data);
    out.put8(IEC_Status);
    out.put8(IEC_Handshake);
    out.put8(IEC_DriveStatus);
    out.puti32(IEC_InputBufferPointer);
    out.bytes(IEC_InputBuffer, sizeof IEC_InputBuffer);
    out.puti32(IEC_OutputBufferPointer);
    out.puti32(IEC_OutputBufferLength);
    out.bytes(IEC_OutputBuffer, u32(IEC_OutputBufferLength));
    out.put8(saving);
    out.put8(endfilename);
    out.bytes(OFName, sizeof OFName);
    out.puti32(OFNamePtr);
    out.put8(loc_input_overflow);
    out.put8(loc_name_overflow);
    out.put8(loc_save_failed);
    out.put8(loc_save_data);
    out.put8(loc_dos_mode);
    loc_put_text(out, loc_status, sizeof loc_status - 1);
    out.puti32(loc_status_pos);
    loc_put_text(out, ad_get_drive_dir(), AD_PATH_MAX - 1);
    // The save in progress: its file name in the drive directory and what
    // it has written (at most MAX_FILE bytes), read back from its file.
    static u8 written[IEC_OUTPUT_SIZE];
    u32 n = 0;
    const char *slash = strrchr(loc_final_path, '/');
    const bool open_save = ofile && slash && fflush(ofile) == 0;
    if (open_save) {
        FILE *f = fopen(loc_temp_path, "rb");
        n = f ? u32(fread(written, 1, size_t(loc_saved_bytes), f)) : 0;
        if (f) fclose(f);
    }
    out.put8(open_save ? 1 : 0);
    loc_put_text(out, open_save ? slash + 1 : "", 255);
    out.put32(n);
    out.bytes(written, n);
    // A save onto the mounted image collects its bytes here until CLOSE 1.
    out.put8(loc_name_refused);
    out.put8(loc_image_save);
    out.bytes(loc_image_name, sizeof loc_image_name);
    const u32 image_bytes = loc_image_save ? u32(loc_saved_bytes) : 0;
    out.put32(image_bytes);
    out.bytes(loc_image_data, image_bytes);
    // The data channels; M-R's bytes are always zeros, so their count and
    // position say it all.
    out.put8(loc_chan_sa);
    out.put8(loc_chan_open);
    out.put8(loc_talked);
    out.puti32(loc_talk_old);
    out.puti32(loc_mr_len);
    out.puti32(loc_mr_pos);
    dc_save_state(out);
}

void IEC_RestoreState(StateIn &in) {
    const u8 data = in.get8(), status = in.get8(), handshake = in.get8(), phase = in.get8();
    const i32 inptr = in.geti32();
    const u8 *input = in.take(IEC_INPUT_SIZE);
    const i32 outptr = in.geti32(), outlen = in.geti32();
    if (!in.check(inptr >= 0 && inptr <= IEC_INPUT_SIZE && outlen >= 0 && outlen <= MAX_FILE && outptr >= 0 &&
                  outptr <= IEC_OUTPUT_SIZE))
        return;
    const u8 *output = in.take(u32(outlen));
    const u8 sv = in.get8(), endname = in.get8();
    const u8 *name = in.take(sizeof OFName);
    const i32 nameptr = in.geti32();
    const u8 in_over = in.get8(), name_over = in.get8(), failed = in.get8(), save_data = in.get8(),
             dos = in.get8();
    char status_line[sizeof loc_status];
    static char dir[AD_PATH_MAX];
    char final[256];
    if (!loc_get_text(in, status_line, sizeof status_line)) return;
    const i32 status_pos = in.geti32();
    if (!loc_get_text(in, dir, sizeof dir)) return;
    const u8 open_save = in.get8();
    if (!loc_get_text(in, final, sizeof final)) return;
    const u32 n = in.get32();
    if (!in.check(n <= MAX_FILE)) return;
    const u8 *written = in.take(n);
    const u8 refused = in.get8(), image_save = in.get8();
    const u8 *image_name = in.take(sizeof loc_image_name);
    const u32 image_bytes = in.get32();
    if (!in.check(image_bytes <= MAX_FILE && !(image_save && open_save))) return;
    const u8 *image_data = in.take(image_bytes);
    const u8 chan_sa = in.get8(), chan_open = in.get8(), talked = in.get8();
    const i32 talk_old = in.geti32(), mr_len = in.geti32(), mr_pos = in.geti32();
    if (!in.check(chan_sa <= 15 && chan_open <= 14 && talk_old >= 0 && talk_old <= IEC_OUTPUT_SIZE &&
                  mr_len >= 0 && mr_len <= 256 && mr_pos >= 0 && mr_pos <= mr_len))
        return;
    if (!in.check(phase <= PHASE_BUS && nameptr >= 0 && nameptr <= IMAGE_SAVENAME_SIZE && status_pos >= 0 &&
                  (status_pos == 0 || size_t(status_pos) < strlen(status_line))))
        return;
    if (!dc_restore_state(in)) return;

    loc_discard_save();
    IEC_Data = data;
    IEC_Status = status;
    IEC_Handshake = handshake;
    IEC_DriveStatus = phase;
    IEC_InputBufferPointer = inptr;
    memcpy(IEC_InputBuffer, input, IEC_INPUT_SIZE);
    IEC_OutputBufferPointer = outptr;
    IEC_OutputBufferLength = outlen;
    memcpy(IEC_OutputBuffer, output, size_t(outlen));
    memset(IEC_OutputBuffer + outlen, 0, size_t(IEC_OUTPUT_SIZE - outlen));
    saving = sv;
    endfilename = endname;
    memcpy(OFName, name, sizeof OFName);
    OFNamePtr = nameptr;
    loc_input_overflow = in_over;
    loc_name_overflow = name_over;
    loc_save_failed = failed;
    loc_save_data = save_data;
    loc_dos_mode = dos;
    memcpy(loc_status, status_line, sizeof loc_status);
    loc_status_pos = status_pos;
    // The drive directory the state was made with is on record only: the
    // one in use stays. A state file may come from anywhere, and taking its
    // directory would let it choose where on this host the emulated
    // program's saves land.
    loc_name_refused = refused;
    loc_image_save = image_save;
    memcpy(loc_image_name, image_name, sizeof loc_image_name);
    loc_image_name[sizeof loc_image_name - 1] = 0;
    memcpy(loc_image_data, image_data, image_bytes);
    loc_saved_bytes = image_save ? image_bytes : n;
    loc_chan_sa = chan_sa;
    loc_chan_open = chan_open;
    loc_talked = talked;
    loc_talk_old = talk_old;
    memset(loc_mr, 0, sizeof loc_mr);
    loc_mr_len = mr_len;
    loc_mr_pos = mr_pos;
    if (open_save) loc_resume_save(final, written, n);
}
