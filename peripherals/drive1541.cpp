// The 1541's board: memory map, VIA wiring, head and mechanics, and the
// scheduler that runs its processor between events (see drive1541.h).
#include "peripherals/drive1541.h"

#include <zlib.h>

#include <cstdio>
#include <cstring>

#include "machine/tedmem.h"
#include "peripherals/iecbus.h"

namespace {

struct DriveBus {
    static Drive1541 *ctx(CPU *c) { return static_cast<DriveCPU *>(c)->drive; }
    static u8 irq(const Drive1541 *d) { return d->irq_line; }
    static u8 read(Drive1541 *d, u32 a) { return d->read(a); }
    // A JMP to itself ends the run, so that the scheduler can let the
    // processor sleep from there on.
    static const u8 *fetch3(Drive1541 *d, u32 a) {
        const u8 *b = d->fetch3(a);
        if (b && b[0] == 0x4C && b[1] == (a & 0xFF) && b[2] == ((a >> 8) & 0xFF)) d->end_run();
        return b;
    }
    static void wrt(Drive1541 *d, u32 a, u8 v) { d->write(a, v); }
    // no short cuts: every access may reach the VIAs, which read the clock
    static const u8 *page(Drive1541 *, u32) { return nullptr; }
    static bool wrt_plain(Drive1541 *, u32, u8) { return false; }
    static constexpr bool kFetchCalls = true;  // end_run
    static constexpr bool kSpin = false;       // the scheduler has its own idle test
    static u32 push_changes(Drive1541 *, u32, u8) { return 1; }
    static bool stable(Drive1541 *, u32) { return false; }
    static void push(Drive1541 *d, u32 a, u8 v) { d->ram[a & 0x7FF] = v; }
    static u8 pull(Drive1541 *d, u32 a) { return d->ram[a & 0x7FF]; }
};

// A run of processor cycles stops at least this often, so that a drive far
// behind catches up in pieces of bounded length.
constexpr u64 kMaxRun = 1u << 16;

}  // namespace

#include "cpu_cycles.inc"

Drive1541::Drive1541() : cpu(this) {
    memcpy(rom, k4_builtin_dos1541, DRIVE_ROM);
    memset(&disk, 0, sizeof disk);
    memset(track, 0, sizeof track);
    reset();
}

int Drive1541::load_rom(const char *name) {
    FILE *f = name && name[0] ? fopen(name, "rb") : nullptr;
    u8 buf[DRIVE_ROM];
    size_t n = 0;
    if (f) {
        n = fread(buf, 1, sizeof buf, f);
        fclose(f);
    }
    if (n == size_t(DRIVE_ROM)) {
        memcpy(rom, buf, DRIVE_ROM);
        return 1;
    }
    memcpy(rom, k4_builtin_dos1541, DRIVE_ROM);
    return 0;
}

void Drive1541::reset() {
    memset(ram, 0, sizeof ram);
    via1.reset();
    via2.reset();
    via1.now = via2.now = clock;
    run_base = clock;
    run_len = 0;
    cpu.left = 0;
    cpu.sp = 0xFF;
    cpu.st = 0x24;
    cpu.ac = cpu.xr = cpu.yr = 0;
    cpu.irqpending = 0;
    cpu.cycle = 1;
    cpu.pc = read(0xFFFC) | (u32(read(0xFFFD)) << 8);
    motor = 0;
    phase = u8(halftrack & 3);  // the stepper rests on the phase of its track
    in_sync = 0;
    via2.pa_pins = 0xFF;
    via2.ca1_level = 1;
    mechanics();
    set_host(host);
    update_irq();
}

// -- the processor's map ------------------------------------------------

u8 Drive1541::read_io(u32 a) {
    VIA6522 &v = a < 0x1C00 ? via1 : via2;
    v.advance_to(now());
    const u8 r = v.read(a);
    update_irq();
    return r;
}

void Drive1541::write_io(u32 a, u8 value) {
    const u64 t = now();
    if (a < 0x1C00) {
        via1.advance_to(t);
        via1.write(a, value);
        // our own pulls show on our own inputs
        set_host(host);
    } else {
        via2.advance_to(t);
        via2.write(a, value);
        mechanics();
    }
    update_irq();
    end_run();
}

u8 Drive1541::read_plain(u32 addr) const {
    addr &= 0xFFFF;
    if (addr & 0x8000) return rom[addr & 0x3FFF];
    const u32 a = addr & 0x1FFF;
    return a < 0x1800 ? ram[a & 0x7FF] : 0;
}

const u8 *Drive1541::fetch3(u32 addr) const {
    const u32 o = addr & 0xFF;
    if (o >= 0xFE) return nullptr;
    if (addr & 0x8000) return rom + (addr & 0x3FFF);
    const u32 a = addr & 0x1FFF;
    return a < 0x1800 ? ram + (a & 0x7FF) : nullptr;
}

// A write may change what the run was planned with (a timer, the motor, the
// zone): the run ends after this cycle and the scheduler plans again.
void Drive1541::end_run() {
    if (cpu.left > 1 && !run_done) {
        run_done = run_len - cpu.left + 1;
        cpu.left = 1;
    }
}

// -- the bus ---------------------------------------------------------------

u8 Drive1541::pulls(u8 atn_low) const {
    const u8 pb = via1.port_b_out();
    u8 l = 0;
    if (pb & 0x08) l |= IEC_CLK;
    // PB4 is the ATN acknowledge: DATA is held while ATN differs from it
    if ((pb & 0x02) || (u8(atn_low ? 1 : 0) ^ ((pb >> 4) & 1))) l |= IEC_DATA;
    return l;
}

void Drive1541::set_host(u8 lines) {
    host = lines;
    bus_changed(u8(lines | pulls(lines & IEC_ATN)));
}

void Drive1541::bus_changed(u8 lines) {
    u8 pins = u8(0x1A | (((device - 8) & 3) << 5));
    if (lines & IEC_DATA) pins |= 0x01;
    if (lines & IEC_CLK) pins |= 0x04;
    if (lines & IEC_ATN) pins |= 0x80;
    via1.pb_pins = pins;
    via1.ca1(lines & IEC_ATN ? 1 : 0);
    update_irq();
}

// -- head and mechanics ----------------------------------------------------

void Drive1541::mechanics() {
    const u8 pb = via2.port_b_out();
    // stepper lines that are not outputs keep the coils as they are
    const u8 ph = (via2.ddrb & 3) == 3 ? (pb & 3) : phase;
    int ht = halftrack;
    if (ph == ((phase + 1) & 3) && ht < 84) ht++;
    if (ph == ((phase + 3) & 3) && ht > 2) ht--;
    phase = ph;
    if (ht != halftrack) {
        store_track();
        const int old_len = track_len;
        halftrack = ht;
        load_track();
        // the disk turns on under the head: keep its angle
        head_pos = int(i32(head_pos) * track_len / (old_len ? old_len : track_len)) % track_len;
    }
    const u8 on = (via2.orb & via2.ddrb & 0x04) ? 1 : 0;
    if (on && !motor) next_byte_at = now() + u64(byte_time());
    motor = on;
    if (!motor) in_sync = 0;
    // write protect (0 = protected) and SYNC (0 = in a sync); the stepper
    // pins show the phase the coils hold, so a DOS can keep it at reset
    via2.pb_pins = u8(0x6C | phase | (disk.write_protected ? 0 : 0x10) | (in_sync ? 0 : 0x80));
}

void Drive1541::byte_boundary() {
    next_byte_at += u64(byte_time());
    if (!disk.mounted) return;  // no disk: no flux, no bytes
    head_pos = (head_pos + 1) % track_len;
    bool ready;
    if (!via2.cb2_high()) {
        if (!disk.write_protected) {
            track[head_pos] = via2.port_a_out();
            track_dirty = 1;
        }
        in_sync = 0;
        ready = true;
    } else {
        const u8 b = track[head_pos];
        const u8 prev = track[(head_pos + track_len - 1) % track_len];
        const u8 nxt = track[(head_pos + 1) % track_len];
        ready = !(prev == 0xFF && b == 0xFF);
        if (ready) via2.pa_pins = b;
        in_sync = (b == 0xFF && nxt == 0xFF) ? 1 : 0;
    }
    via2.pb_pins = u8((via2.pb_pins & 0x7F) | (in_sync ? 0 : 0x80));
    if (ready) {
        via2.ca1(0);
        via2.ca1(1);
        if (via2.ca2_high()) cpu.st |= 0x40;  // SO
    }
}

void Drive1541::load_track() {
    const int t = halftrack / 2;
    int len = 0;
    if (disk.mounted && !(halftrack & 1)) {
        // the ID of every header: the one the BAM names
        const u8 *bam = d64_sector_data(disk, 18, 0);
        len = gcr_build_track(disk.image, d64_total_sectors(disk), t, bam[0xA2], bam[0xA3], track,
                              d64_error_bytes(disk));
    }
    if (!len) {
        len = gcr_track_len(d64_zone(t));
        memset(track, 0, size_t(len));
    }
    track_len = len;
    track_dirty = 0;
}

void Drive1541::store_track() {
    if (!track_dirty) return;
    track_dirty = 0;
    if (!disk.mounted || (halftrack & 1)) return;
    const int t = halftrack / 2;
    if (gcr_decode_track(track, track_len, t, disk.image, d64_total_sectors(disk), d64_error_bytes(disk))) {
        image_dirty = 1;
        changed |= u64(1) << (t - 1);
    }
}

// -- the disk image -----------------------------------------------------------

int Drive1541::insert(const char *path) {
    // nothing the drive wrote is lost: the old disk goes back to its file
    // first, and stays in when it cannot
    if (flush() != DRIVE_OK) return DRIVE_WRITE_FAILED;
    const int rc = d64_mount(disk, path);
    if (rc == D64_ERR_SIZE) return DRIVE_BAD_IMAGE;
    if (rc != D64_OK) return DRIVE_NO_FILE;
    image_dirty = 0;
    changed = 0;
    file_crc = u32(crc32(0L, disk.image, uInt(d64_image_bytes(disk))));
    load_track();
    mechanics();
    return DRIVE_OK;
}

int Drive1541::flush() {
    store_track();
    if (!image_dirty || !disk.mounted) return DRIVE_OK;
    // A failed write leaves the old file whole and the image in memory as
    // it is, to be written at the next chance.
    if (d64_write_back(disk)) return DRIVE_WRITE_FAILED;
    image_dirty = 0;
    changed = 0;
    file_crc = u32(crc32(0L, disk.image, uInt(d64_image_bytes(disk))));
    return DRIVE_OK;
}

int Drive1541::eject() {
    const int r = flush();
    if (r != DRIVE_OK) return r;
    d64_eject(disk);
    image_dirty = 0;
    changed = 0;
    file_crc = 0;
    load_track();
    mechanics();
    return r;
}

// -- the scheduler ---------------------------------------------------------

// A JMP to itself, at its start or within its three cycles: its state
// repeats every three cycles, so skipping time shifts only the phase (an
// interrupt is taken up to two cycles earlier or later than stepped).
bool Drive1541::idle_loop() const {
    if (cpu.irqpending || (irq_line && !(cpu.st & 0x04))) return false;
    const u32 pc = cpu.pc;
    if (cpu.cycle != 1) return cpu.opcode == 0x4C && cpu.cycle <= 3 && cpu.ea == ((pc - 1) & 0xFFFF);
    return read_plain(pc) == 0x4C && (u32(read_plain(pc + 1)) | (u32(read_plain(pc + 2)) << 8)) == pc;
}

void Drive1541::run_until(u64 t) {
    while (clock < t) {
        u64 next = t;
        if (next - clock > kMaxRun) next = clock + kMaxRun;
        if (motor && next_byte_at < next) next = next_byte_at;
        const u64 e1 = via1.next_event(), e2 = via2.next_event();
        if (e1 < next) next = e1;
        if (e2 < next) next = e2;
        if (next <= clock) next = clock + 1;
        if (idle_loop()) {
            slept += next - clock;
            clock = next;
        } else {
            run_base = clock;
            run_len = u32(next - clock);
            run_done = 0;
            cpu.left = run_len;
            cpu.run_cycles<DriveBus>();
            clock += run_done ? run_done : run_len;
            run_len = 0;
            run_base = clock;
        }
        via1.advance_to(clock);
        via2.advance_to(clock);
        while (motor && next_byte_at <= clock) byte_boundary();
        update_irq();
    }
}
