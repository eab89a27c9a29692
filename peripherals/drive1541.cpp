// The 1541's board: memory map, VIA wiring, head and mechanics, and the
// scheduler that runs its processor between events (see drive1541.h).
#include "peripherals/drive1541.h"

#include <zlib.h>

#include <cstdio>
#include <cstring>

#include "machine/tedmem.h"
#include "peripherals/iecbus.h"

namespace {

// A run of processor cycles stops at least this often, so that a drive far
// behind catches up in pieces of bounded length.
constexpr u64 kMaxRun = 1u << 16;

// How an instruction finds the address of its data (or of its jump), for
// may_see_host: none (implied, immediate, relative, zero page, stack),
// absolute (JMP and JSR too: their target is fetched next), indexed by X or
// Y, indirect through the zero page, JMP indirect; CLI, PLP and RTI may
// clear I and so let the ATN interrupt in.
enum : u8 { M_NONE, M_ABS, M_ABX, M_ABY, M_IZX, M_IZY, M_IND, M_OPENS_I };

constexpr u8 addr_mode(unsigned op) {
    if (op == 0x58 || op == 0x28 || op == 0x40) return M_OPENS_I;
    if (op == 0x6C) return M_IND;
    if (op == 0x20) return M_ABS;
    const unsigned cc = op & 3, bbb = (op >> 2) & 7, aaa = op >> 5;
    // SHA, LAX ($9F, $BF) and SHX, LDX ($9E, $BE) index by Y
    const bool by_y = (aaa == 4 || aaa == 5) && cc >= 2;
    if (cc & 1) {
        switch (bbb) {
            case 0: return M_IZX;
            case 3: return M_ABS;
            case 4: return M_IZY;
            case 6: return M_ABY;
            case 7: return by_y ? M_ABY : M_ABX;
            default: return M_NONE;
        }
    }
    if (bbb == 3) return M_ABS;
    if (bbb == 7) return by_y ? M_ABY : M_ABX;
    return M_NONE;
}

// The table the fetch looks at (through look_mask): the mode, M_LOOK on the
// opcodes that may begin a loop the scheduler takes over (JMP, DEY, DEX,
// BVC), M_V on those that read or set V.
constexpr u8 M_MODE = 0x0F, M_ZP = 0x20, M_V = 0x40, M_LOOK = 0x80;
struct ModeTable {
    u8 m[256];
    constexpr ModeTable() : m() {
        for (unsigned i = 0; i < 256; i++) m[i] = addr_mode(i);
        m[0x4C] |= M_LOOK;
        m[0x88] |= M_LOOK;
        m[0xCA] |= M_LOOK;
        m[0x50] |= M_LOOK;
        m[0xEA] |= M_LOOK;
        m[0x2C] |= M_LOOK;
        // LDA zp: looked at only with I clear (a wait for a job's result)
        m[0xA5] |= M_ZP;
        // what reads or sets V: CLV, PLP, RTI, BVC, BVS, BIT, ARR, PHP, BRK,
        // and the adds and subtracts (ADC, SBC, RRA, ISC in all their modes)
        const unsigned v_ops[] = {0xB8, 0x28, 0x40, 0x50, 0x70, 0x24, 0x2C, 0x6B, 0xEB, 0x08, 0x00};
        for (unsigned op : v_ops) m[op] |= M_V;
        for (unsigned i = 0; i < 256; i++)
            if ((i & 0xE0) == 0x60 || (i & 0xE0) == 0xE0)
                if ((i & 1) && (i & 0x1F) != 0x0B) m[i] |= M_V;
    }
};
constexpr ModeTable kModes;

// $1800-$1BFF and its mirrors below $8000
inline bool is_via1(u32 a) {
    return (a & 0x9C00) == 0x1800;
}
// An indexed access, with the read of the uncarried address the chip makes
// first when the index crosses a page.
inline bool indexed_via1(u32 base, u8 i) {
    return is_via1((base + i) & 0xFFFF) || is_via1((base & 0xFF00) | ((base + i) & 0xFF));
}

struct DriveBus {
    static Drive1541 *ctx(CPU *c) { return static_cast<DriveCPU *>(c)->drive; }
    static u8 irq(const Drive1541 *d) { return d->irq_line; }
    static u8 read(Drive1541 *d, u32 a) { return d->read(a); }
    // A JMP to itself ends the run, so that the scheduler can let the
    // processor sleep from there on; so does, while the drive runs ahead of
    // the computer, an instruction that may see it.
    static K4_ALWAYS_INLINE const u8 *fetch3(Drive1541 *d, u32 a) {
        const u8 *b = d->fetch3(a);
        if (!b) {
            if (d->blind) stop_blind(d);
            return b;
        }
        const u8 f = kModes.m[b[0]];
        if (f & d->look_mask) look(d, a, b, f);
        return b;
    }
    static void stop_blind(Drive1541 *d) {
        d->blind_end = 1;
        d->end_run();
    }
    static __attribute__((noinline)) void look(Drive1541 *d, u32 a, const u8 *b, u8 f) {
        if (f & M_V) {
            d->poll_armed = 0;  // it looks at V or changes it: no parking
            // bytes passed under the head meanwhile set V when they are
            // taken (see step_to): before this one may look
            if (d->so_lazy) d->end_run();
        }
        if ((f & (M_LOOK | M_ZP)) & d->look_mask) {
            // a JMP to itself, or a loop skip_delay takes over
            if (b[0] == 0x4C) {
                if (b[1] == (a & 0xFF) && b[2] == ((a >> 8) & 0xFF)) d->end_run();
            } else if (const u8 shape = d->loop_shape(a)) {
                d->loop_found = shape;
                d->end_run();
            }
        }
        if (d->blind && (f & M_MODE) && d->may_see_host(a, b)) stop_blind(d);
    }
    static void wrt(Drive1541 *d, u32 a, u8 v) {
        d->poll_armed = 0;
        d->write(a, v);
    }
    static void push(Drive1541 *d, u32 a, u8 v) {
        d->poll_armed = 0;
        d->ram[a & 0x7FF] = v;
    }
    static u8 pull(Drive1541 *d, u32 a) { return d->ram[a & 0x7FF]; }
};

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
    parked = poll_armed = loop_found = 0;
    hist_n = 0;
    via_dirty = 1;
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

bool Drive1541::may_see_host(u32 pc, const u8 *b) const {
    (void)pc;
    if (!b) return true;  // across a page end, or from I/O: not looked into
    const u32 ea = b[1] | (u32(b[2]) << 8);
    switch (kModes.m[b[0]] & M_MODE) {
        case M_NONE: return false;
        case M_ABS:
            // STA, STX, STY to port B or its direction: kept for the
            // computer's reads (hist_*), while there is room
            if (is_via1(ea) && (b[0] == 0x8D || b[0] == 0x8E || b[0] == 0x8C) && (ea & 13) == 0)
                return hist_n >= kHist;
            return is_via1(ea);
        case M_ABX: return indexed_via1(ea, cpu.xr);
        case M_ABY: return indexed_via1(ea, cpu.yr);
        case M_IZX: {
            const u8 z = u8(b[1] + cpu.xr);
            return is_via1(ram[z] | (u32(ram[u8(z + 1)]) << 8));
        }
        case M_IZY: return indexed_via1(ram[b[1]] | (u32(ram[u8(b[1] + 1)]) << 8), cpu.yr);
        case M_IND: {
            const u32 hi = (ea & 0xFF00) | ((ea + 1) & 0xFF);
            return is_via1(ea) || is_via1(hi) || is_via1(read_plain(ea) | (u32(read_plain(hi)) << 8));
        }
        default: return true;
    }
}

u8 Drive1541::read_io(u32 a) {
    if (blind && a < 0x1C00) blind_missed++;
    VIA6522 &v = a < 0x1C00 ? via1 : via2;
    if (a >= 0x1C00) bytes_to(now());
    v.advance_to(now());
    const u8 r = v.read(a);
    update_irq();
    if (a < 0x1C00 && (a & 15) == 0 && shortcuts)
        watch_poll(r);
    else
        poll_armed = 0;
    return r;
}

// A read of VIA1's port B: the same as the last one, in every register and
// in the value, with nothing written nor looked at in between, means a
// round of a loop whose next rounds are the same (see drive1541.h).
void Drive1541::watch_poll(u8 value) {
    const PollSeen p = {cpu.pc, cpu.ea, cpu.cycle, cpu.opcode, cpu.oplo, cpu.data,
                        cpu.ac, cpu.xr, cpu.yr,    cpu.sp,     cpu.st,   value};
    const u64 t = now();
    const bool i_set = (cpu.st & 0x04) != 0;
    if (poll_armed && !memcmp(&p, &poll_seen, sizeof p) && t > poll_at &&
        (i_set || (!cpu.irqpending && !irq_line && !(via2.ier & 0x02)))) {
        park_period = t - poll_at;
        park_wake = ~u64(0);
        if (!i_set) {
            const u64 e1 = via1.next_irq_event(), e2 = via2.next_irq_event();
            park_wake = e1 < e2 ? e1 : e2;
        }
        parked = 1;
        poll_armed = 0;
        end_run();
        return;
    }
    poll_seen = p;
    poll_at = t;
    poll_armed = 1;
    look_mask |= M_V;
}

void Drive1541::write_io(u32 a, u8 value) {
    if (blind && a < 0x1C00 && (a & 13) != 0) blind_missed++;
    const u64 t = now();
    if (a < 0x1C00) {
        via1.advance_to(t);
        const u8 before = via1.port_b_out();
        via1.write(a, value);
        if (blind) {
            // (may_see_host let only port B and its direction through)
            if (!hist_n) hist_base = before;
            const int i = (hist_head + hist_n++) & (kHist - 1);
            hist_at[i] = t;
            hist_pb[i] = via1.port_b_out();
        }
        // our own pulls show on our own inputs
        set_host(host);
    } else {
        bytes_to(t);
        via2.advance_to(t);
        via2.write(a, value);
        mechanics();
    }
    update_irq();
    // The ports' data and directions leave the run's plan as it is (the
    // interrupt line is sampled every cycle); VIA2's port B moves the head
    // and the motor, and the other registers the timers and interrupts.
    const u32 r = a & 15;
    if (r == 1 || r == 3 || r == 15 || (a < 0x1C00 && (r == 0 || r == 2))) return;
    via_dirty = 1;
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

// The writes the computer has seen by cycle t go into hist_base: a write
// in cycle c shows from cycle c + 1 on.
void Drive1541::hist_fold(u64 t) {
    while (hist_n && hist_at[hist_head] < t) {
        hist_base = hist_pb[hist_head];
        hist_head = u8((hist_head + 1) & (kHist - 1));
        hist_n--;
    }
}

u8 Drive1541::pulls_at(u64 t, u8 atn_low) {
    if (hist_n) hist_fold(t);
    return pulls_of(hist_n ? hist_base : via1.port_b_out(), atn_low);
}

u8 Drive1541::pulls_of(u8 pb, u8 atn_low) {
    u8 l = 0;
    if (pb & 0x08) l |= IEC_CLK;
    // PB4 is the ATN acknowledge: DATA is held while ATN differs from it
    if ((pb & 0x02) || (u8(atn_low ? 1 : 0) ^ ((pb >> 4) & 1))) l |= IEC_DATA;
    return l;
}

void Drive1541::set_host(u8 lines) {
    if (lines != host) parked = poll_armed = 0;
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
    if (++head_pos == track_len) head_pos = 0;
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
        const u8 prev = track[head_pos ? head_pos - 1 : track_len - 1];
        const u8 nxt = track[head_pos + 1 < track_len ? head_pos + 1 : 0];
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

// The stop comes at the fetch of an instruction that may see the computer;
// the instruction in progress may be finished blind only when it has no
// address of its own (a DEY, a branch).
bool Drive1541::can_run_blind() const {
    if (cpu.cycle != 1 && (kModes.m[cpu.opcode] & M_MODE) != M_NONE) return false;
    return (cpu.st & 0x04) || !(via1.ier & 0x02);
}

// (the bytes passed meanwhile wait for the next run that needs them)
void Drive1541::after_jump() {
    via1.advance_to(clock);
    via2.advance_to(clock);
    via_dirty = 1;
    update_irq();
}

// Parked: whole rounds up to t, none reaching the interrupt.
void Drive1541::park_jump(u64 t) {
    if (park_wake != ~u64(0)) {
        const u64 w = park_wake > park_period ? park_wake - park_period : 0;
        if (t > w) t = w;
    }
    if (t <= clock) return;
    const u64 d = (t - clock) / park_period * park_period;
    clock += d;
    parked_cycles += d;
    after_jump();
}

void Drive1541::run_until(u64 t, bool exact) {
    run_for(t, exact);
    // bytes left waiting by lazy runs and skips are taken before anyone
    // looks (a machine state has none waiting)
    bytes_to(clock);
    update_irq();
}

void Drive1541::run_for(u64 t, bool exact) {
    if (hist_n) hist_fold(t);
    for (;;) {
        if (parked) {
            park_jump(t);
            if (clock >= t || (!exact && t + park_period < park_wake)) return;
            parked = 0;
        }
        if (clock >= t) return;
        step_to(t);
        if (!parked) break;
    }
    if (!lookahead || !can_run_blind()) return;
    const u64 c0 = clock;
    u64 end = t + lookahead;
    if (end > blind_limit) end = blind_limit;
    if (end <= clock) return;
    blind = 1;
    blind_end = 0;
    step_to(end);
    blind = blind_end = 0;
    ran_ahead += clock - c0;
}

// The loops the scheduler runs in whole rounds (skip_delay), by their
// bytes at p: the DOS's and loaders' delays and waits.
//   DEY (DEX), BNE to it                     5 cycles a round, counts down
//   NOP, NOP, DEY (DEX), BNE to the first    9 cycles a round, counts down
//   BVC to itself                            3, until BYTE READY sets V
//   BIT $1C00, BMI back                      7, until SYNC (PB7 low)
//   BIT $1C00, BPL out, DEX, BNE back       11, counts down, until SYNC
//   LDA zp, BMI (BPL) back                   6, until the byte changes: code
//                                            waiting for a job's result
// look() ends the run at the fetch of the first instruction; there every
// round stands in the same state but for the counter.
enum : u8 { L_NONE, L_COUNT, L_COUNT_NOPS, L_BVC, L_SYNC, L_SYNC_COUNT, L_ZP_WAIT };

u8 Drive1541::loop_shape(u32 p) const {
    const u8 b0 = read_plain(p), b1 = read_plain(p + 1), b2 = read_plain(p + 2);
    const u32 off = p & 0xFF;  // the loop within its page: no crossing cycles
    switch (b0) {
        case 0x88:
        case 0xCA: return b1 == 0xD0 && b2 == 0xFD && off <= 0xFC ? L_COUNT : L_NONE;
        case 0xEA:
            return b1 == 0xEA && (b2 == 0x88 || b2 == 0xCA) && read_plain(p + 3) == 0xD0 &&
                           read_plain(p + 4) == 0xFB && off <= 0xFA
                       ? L_COUNT_NOPS
                       : L_NONE;
        case 0x50: return b1 == 0xFE && off <= 0xFD ? L_BVC : L_NONE;
        case 0xA5:
            return (b2 == 0x30 || b2 == 0x10) && read_plain(p + 3) == 0xFC && off <= 0xFB ? L_ZP_WAIT
                                                                                          : L_NONE;
        case 0x2C: {
            if (b1 != 0x00 || b2 != 0x1C) return L_NONE;
            const u8 b3 = read_plain(p + 3), b4 = read_plain(p + 4);
            if (b3 == 0x30 && b4 == 0xFB && off <= 0xFA) return L_SYNC;
            if (b3 == 0x10 && read_plain(p + 5) == 0xCA && read_plain(p + 6) == 0xD0 &&
                read_plain(p + 7) == 0xF8 && off <= 0xF8)
                return L_SYNC_COUNT;
            return L_NONE;
        }
        default: return L_NONE;
    }
}

// Whole rounds of the loop the processor stands in (just after the fetch
// of its first instruction), up to t, so that the last is run as ever.
// Nothing they do depends on the bus; the waits for the disk end before
// the byte that may end them. With I clear an interrupt could come in
// between: then not past the next timer flag, nor at all with one pending
// or the byte-ready interrupt on. Returns the cycles skipped.
// x / period for the loops' periods, each by its constant: the handheld's
// processor has no divide instruction, and this is a multiply there.
static inline u32 rounds_in(u32 x, u32 period) {
    switch (period) {
        case 3: return x / 3;
        case 5: return x / 5;
        case 6: return x / 6;
        case 7: return x / 7;
        case 9: return x / 9;
        case 11: return x / 11;
        default: return x / period;
    }
}

u32 Drive1541::skip_delay(u64 t) {
    // (look() found the loop at the fetch that ended the last run; it stays
    // found while whole rounds are skipped, and goes once the loop runs)
    const u8 shape = loop_found;
    if (shape == L_NONE || cpu.cycle != 2) return loop_found = 0;
    const u32 p = (cpu.pc - 1) & 0xFFFF;
    if (t > clock + kMaxRun) t = clock + kMaxRun;
    if (!(cpu.st & 0x04)) {
        if (cpu.irqpending || irq_line || (via2.ier & 0x02)) return 0;
        const u64 e1 = via1.next_irq_event(), e2 = via2.next_irq_event();
        if (e1 < t) t = e1;
        if (e2 < t) t = e2;
    }
    if (t <= clock) return 0;
    const bool disk = motor && has_disk();
    switch (shape) {
        case L_BVC: {
            if (cpu.st & 0x40) return 0;
            if (disk && via2.ca2_high() && next_byte_at < t) t = next_byte_at;
            return t > clock ? rounds_in(u32(t - clock), 3) * 3 : 0;
        }
        case L_ZP_WAIT: {
            // the byte is RAM, written only by the code that an interrupt
            // (bounded above) runs; each round loads it again
            const u8 v = ram[cpu.oplo];
            const bool round_again = (read_plain(p + 2) == 0x30) == ((v & 0x80) != 0);
            if (!round_again) return 0;
            const u64 m = rounds_in(u32(t - clock), 6);
            if (!m) return 0;
            cpu.ac = v;
            cpu.st = u8((cpu.st & 0x7D) | k4_nz[v]);
            return u32(m * 6);
        }
        case L_SYNC:
        case L_SYNC_COUNT: {
            bytes_to(clock);
            const u8 pb = u8((via2.orb & via2.ddrb) | (via2.pb_pins & ~via2.ddrb));
            if (!(pb & 0x80)) return 0;  // in a sync: this round leaves
            const u32 period = shape == L_SYNC ? 7 : 11;
            // each round's BIT reads at 2 cycles from here: before the byte
            u64 m = rounds_in(u32(t - clock), period);
            if (disk && next_byte_at < clock + 2 + m * period) {
                if (next_byte_at <= clock + 2) return 0;
                m = rounds_in(u32(next_byte_at - clock - 3), period) + 1;
                if (m * period > t - clock) m = rounds_in(u32(t - clock), period);
            }
            if (shape == L_SYNC_COUNT) {
                const u32 rounds = cpu.xr ? cpu.xr : 256;
                if (m > rounds - 1) m = rounds - 1;
            }
            if (!m) return 0;
            via2.ifr &= u8(~0x18);  // what a read of port B clears
            poll_armed = 0;
            u8 nz = (cpu.ac & pb) ? 0 : 0x02;
            if (shape == L_SYNC_COUNT) {
                cpu.xr = u8(cpu.xr - m);
                nz = u8(cpu.xr & 0x80);  // from the DEX
            } else {
                nz |= 0x80;
            }
            cpu.st = u8((cpu.st & 0x3D) | nz | (pb & 0x40));
            return u32(m * period);
        }
        default: {
            const u32 period = shape == L_COUNT ? 5 : 9;
            u8 &r = (shape == L_COUNT ? cpu.opcode : read_plain(p + 2)) == 0x88 ? cpu.yr : cpu.xr;
            const u32 rounds = r ? r : 256;
            u64 m = rounds_in(u32(t - clock), period);
            if (m > rounds - 1) m = rounds - 1;
            if (!m) return 0;
            r = u8(r - m);
            cpu.st = u8((cpu.st & 0x7D) | (r & 0x80));
            return u32(m * period);
        }
    }
}

// The bytes that have passed under the head by cycle c (see step_to). Of
// many read at once all but the last two only move the head on: what they
// leave (port A, the CA1 flag, V) is that of the last one ready among them.
void Drive1541::bytes_to(u64 c) {
    if (!motor || next_byte_at > c) return;
    const u64 bt = u64(byte_time());
    const u64 span = c - next_byte_at;
    if (span >= 2 * bt && disk.mounted && via2.cb2_high()) {
        // (by the zone's constant, and no wider than it needs: see rounds_in)
        u64 n;
        if (span >> 31)
            n = span / bt + 1;
        else if (bt == 26)
            n = u32(span) / 26 + 1;
        else if (bt == 28)
            n = u32(span) / 28 + 1;
        else if (bt == 30)
            n = u32(span) / 30 + 1;
        else
            n = u32(span) / 32 + 1;
        const u64 k = n - 2;
        const int len = track_len;
        u64 qq = u64(head_pos) + k;
        while (qq >= u64(len)) qq -= u64(len);
        int q = int(qq);
        const int end = q;
        // the last one ready: a byte that does not follow an $FF with $FF
        u64 back = 0;
        for (; back < k; back++) {
            const int pq = q ? q - 1 : len - 1;
            if (!(track[q] == 0xFF && track[pq] == 0xFF)) break;
            q = pq;
        }
        if (back < k) {
            via2.pa_pins = track[q];
            via2.ca1(0);
            via2.ca1(1);
            if (via2.ca2_high()) cpu.st |= 0x40;  // SO
        }
        head_pos = end;
        next_byte_at += k * bt;
    }
    while (next_byte_at <= c) byte_boundary();
}

// Bytes need not end a run where the processor can tell their moment only
// by reading VIA2 (which takes the bytes up to its cycle first): with V
// set already (or SOE off) BYTE READY changes nothing else in it, and an
// instruction that looks at V or may clear it ends the run at its fetch.
bool Drive1541::bytes_lazy() const {
    if (!shortcuts || (via2.ier & 0x02)) return false;
    if (cpu.cycle != 1 && (kModes.m[cpu.opcode] & M_V)) return false;
    return (cpu.st & 0x40) || !via2.ca2_high();
}

void Drive1541::step_to(u64 t) {
    while (clock < t && !blind_end && !parked) {
        if (const u32 d = loop_found && shortcuts ? skip_delay(t) : 0) {
            clock += d;
            skipped += d;
            after_jump();
            continue;
        }
        loop_found = 0;
        u64 next = t;
        if (next - clock > kMaxRun) next = clock + kMaxRun;
        so_lazy = u8(motor && bytes_lazy());
        if (!so_lazy) bytes_to(clock);  // what lazy runs left, before this one
        if (motor && next_byte_at < next && !so_lazy) next = next_byte_at;
        look_mask = u8(M_LOOK | (blind ? M_MODE : 0) | (poll_armed || so_lazy ? M_V : 0) |
                       (cpu.st & 0x04 ? 0 : M_ZP));
        if (via_dirty) {
            const u64 e1 = via1.next_event(), e2 = via2.next_event();
            via_next = e1 < e2 ? e1 : e2;
            via_dirty = 0;
        }
        if (via_next < next) next = via_next;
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
        // the timers are brought up only when one of them is due (an
        // access brings its VIA up itself)
        if (clock >= via_next) {
            via1.advance_to(clock);
            via2.advance_to(clock);
            via_dirty = 1;
        }
        if (!so_lazy) bytes_to(clock);
        update_irq();
    }
}
