// Drive1541: a Commodore 1541 stepped cycle by cycle: its 6502 (a second
// instance of our processor core at 1 MHz), 2 KB RAM, 16 KB ROM (our drive
// DOS, or a ROM file the user owns), VIA1 at $1800 (serial bus, device
// number), VIA2 at $1C00 (stepper, motor, LED, write protect, SYNC, byte
// ready, speed zone, read/write, data) and the disk as the byte stream the
// head sees, built from the mounted D64 track by track (gcr.h).
//
// Memory map, with the partial decoding of the board: A15 set selects the
// ROM ($8000-$FFFF shows $C000-$FFFF twice); below, address bits 0-12
// decide: $0000-$17FF RAM (2 KB, mirrored), $1800-$1BFF VIA1, $1C00-$1FFF
// VIA2 (16 registers each, mirrored), repeated every 8 KB.
//
// The head reads whole bytes: one at every byte boundary of the zone that
// PB5-6 select (26/28/30/32 us). At the end of a byte that is not inside a
// sync (two $FF in a row) BYTE READY fires: the byte shows on port A, the
// CA1 flag of VIA2 rises and, with CA2 (SOE) high, the processor's V flag is
// set as the SO pin does. SYNC (PB7 = 0) is low while a byte that follows
// an $FF is $FF too. In write mode (CB2 low) every byte boundary writes
// port A's output to the track instead and fires BYTE READY to pace it.
//
// The processor sleeps while it spins on a JMP to itself (our DOS's idle
// loop) with nothing that could interrupt it due: then time jumps to the
// next timer event or to the computer's cycle, whichever comes first.
//
// Running ahead: the computer can reach the drive only through VIA1 (the
// pins of port B and CA1). Code that leaves VIA1 alone, with an ATN
// interrupt unable to come (I set or CA1 masked), does the same whatever the
// computer does meanwhile, and the lines it pulls stay as they are; so,
// with `lookahead` set, run_until goes on past its target up to the fetch of
// the next instruction that may touch VIA1 (or clear I), at most lookahead
// cycles. The computer's polls of $0001 in the meantime find the drive
// already there and cost nothing. Each instruction's addresses are known at
// its fetch (absolute, indexed, indirect through RAM), so the stop comes
// before the access. Known gap: code fetched from VIA1's own registers.
//
// Parking: a loop that polls VIA1's port B and finds the same value, with
// every register as at the read before, no write and no other I/O in
// between and no instruction that looks at V (which BYTE READY sets), will
// go round the same way until the computer changes a line or an interrupt
// comes. The drive then stands parked: time passes in whole rounds, and the
// rounds are run only when the computer writes a line (run_until exact).
#pragma once

#include "machine/cpu.h"
#include "peripherals/d64.h"
#include "peripherals/gcr.h"
#include "peripherals/via6522.h"

class Drive1541;
class SerialBus;
class StateOut;
class StateIn;

class DriveCPU : public CPU {
   public:
    Drive1541 *drive;
    explicit DriveCPU(Drive1541 *d) : CPU(CPU::Detached{}), drive(d) {}
};

constexpr int DRIVE_RAM = 2048;
constexpr int DRIVE_ROM = 16384;
// Results of Drive1541::insert.
constexpr int DRIVE_OK = 0;
constexpr int DRIVE_NO_FILE = 1;    // cannot be opened
constexpr int DRIVE_BAD_IMAGE = 2;  // not one of the D64 sizes
constexpr int DRIVE_WRITE_FAILED = 3;

extern const unsigned char k4_builtin_dos1541[DRIVE_ROM];

class Drive1541 {
   public:
    DriveCPU cpu;
    u8 ram[DRIVE_RAM];
    u8 rom[DRIVE_ROM];
    VIA6522 via1, via2;
    SerialBus *bus = nullptr;
    u8 device = 8;  // 8-11, the jumpers on PB5-6

    u64 clock = 0;  // cycles run since power-on
    // the run of processor cycles in progress (see run_until)
    u64 run_base = 0;
    u32 run_len = 0;
    u32 run_done = 0;  // set when a VIA write ends the run early
    u8 irq_line = 0;
    u64 slept = 0;  // cycles slept since power-on (for the cost figures)
    // running ahead (see above): how far past a target run_until may go; 0
    // keeps the drive in step with its caller (tests that play the computer)
    u32 lookahead = 0;
    u8 blind = 0;       // the run in progress is past the target
    u8 blind_end = 0;   // an instruction that may see the computer is next
    u64 ran_ahead = 0;  // cycles run so since power-on (for the cost figures)
    u64 skipped = 0;    // cycles of delay loops skipped (see skip_delay)
    // delay loops skipped and polls parked; 0 runs every cycle (the
    // reference the tests compare with)
    u8 shortcuts = 1;
    // parking (see above): the last read of port B, and the loop found
    u8 poll_armed = 0;
    // what the fetch looks at in the run in progress (kModes bits), and
    // whether bytes under the head wait to be taken (step_to)
    u8 look_mask = 0x80;
    u8 so_lazy = 0;
    u8 loop_found = 0;  // the shape of the loop the processor stands in
    // the next timer event of either VIA, to be asked again when dirty
    u64 via_next = 0;
    u8 via_dirty = 1;
    u8 parked = 0;
    struct PollSeen {
        u32 pc, ea, cycle;
        u8 opcode, oplo, data, ac, xr, yr, sp, st, value;
    } poll_seen = {};
    u64 poll_at = 0;
    u64 park_period = 0;
    u64 park_wake = 0;  // parked rounds end before this (an interrupt)
    u64 parked_cycles = 0;
    u64 blind_missed = 0;  // VIA1 accesses made blind: never, if the look is right
    // Port B of VIA1 as written while running ahead: hist_base before the
    // first write, then each write's cycle and value, for the computer's
    // reads of the lines up to there (pulls_at). Only plain stores to port B
    // and its direction go on blind; blind_limit (the computer's next frame
    // end, from the bus) keeps them from crossing into the next frame, so
    // that a machine state, taken between frames, never has any pending.
    static constexpr int kHist = 32;
    u64 hist_at[kHist] = {};
    u8 hist_pb[kHist] = {};
    u8 hist_n = 0;
    u8 hist_head = 0;  // the oldest (a ring of kHist, a power of two)
    u8 hist_base = 0;
    u64 blind_limit = ~u64(0);

    // the disk: its image as d64.h mounts it (sizes, error bytes, the
    // atomic write-back are that file's); image_dirty: the image holds
    // what the file does not yet; changed: the tracks of which (bit t - 1),
    // for a machine state
    D64Drive disk;
    u8 image_dirty = 0;
    u64 changed = 0;
    bool has_disk() const { return disk.mounted != 0; }
    // the track under the head
    u8 track[GCR_TRACK_MAX];
    int track_len = GCR_TRACK_MAX;
    u8 track_dirty = 0;
    int halftrack = 36;  // 2 = track 1; the head rests on track 18 at power-on
    u8 phase = 0;
    u8 motor = 0;
    int head_pos = 0;      // the byte under the head
    u64 next_byte_at = 0;  // cycle at which it has passed
    u8 in_sync = 0;

    Drive1541();
    // Power-on: RAM cleared, VIAs reset, processor at the reset vector.
    void reset();
    // The ROM: the file `name` when it holds 16384 bytes, else ours.
    // Returns 1 when the file was taken.
    int load_rom(const char *name);

    // Mounts a D64 (174,848 or 196,608 bytes, with or without 683/768
    // error bytes). The drive writes back to it. The disk in the drive is
    // written back first; when that fails it stays in (DRIVE_WRITE_FAILED).
    int insert(const char *path);
    int eject();  // writes back what the drive changed; DRIVE_OK or DRIVE_WRITE_FAILED
    int flush();  // the same without taking the disk out

    // Runs the drive up to cycle t (and beyond, within lookahead, where
    // nothing the computer does can change what it does). Not exact: a
    // parked drive may stay a part of a round short of t, which only the
    // computer's reads may allow (the lines the drive pulls are as at t).
    void run_until(u64 t, bool exact = true);
    // The last cycle up to which run_until(t, false) has nothing to do.
    u64 quiet_until() const {
        if (hist_n) return hist_at[hist_head] < clock ? hist_at[hist_head] : clock;
        if (!parked) return clock;
        if (park_wake == ~u64(0)) return park_wake;
        return park_wake > clock + park_period ? park_wake - park_period - 1 : clock;
    }
    // The instruction at pc (b: its three bytes, or nullptr) may read or
    // write VIA1, fetch from it or let an interrupt in.
    bool may_see_host(u32 pc, const u8 *b) const;
    // The loop at p that the scheduler runs in whole rounds (0: none).
    u8 loop_shape(u32 p) const;
    // Machine states (drive1541_state.cpp): everything above but the ROM
    // (by its CRC-32) and the disk (its path, the CRC-32 of the file's
    // bytes it was made on, and the tracks changed since).
    void save_state(StateOut &out) const;
    // Reads and checks the whole state first: false (nothing changed) when
    // it is damaged, its clock is not within a frame or two of clock_near
    // (the computer's time), or the disk file is gone or not the one it
    // was made on.
    bool restore_state(StateIn &in, u64 clock_near);
    u32 file_crc = 0;  // CRC-32 of the disk file as last read or written

    // The bus lines this drive pulls (IEC_DATA, IEC_CLK), given ATN.
    u8 pulls(u8 atn_low) const { return pulls_of(via1.port_b_out(), atn_low); }
    static u8 pulls_of(u8 pb, u8 atn_low);
    // The same as the computer sees them at cycle t: a drive ahead of it
    // may have written port B since (see hist_*). Forgets what is older.
    u8 pulls_at(u64 t, u8 atn_low);
    void hist_fold(u64 t);
    // The lines the others on the bus pull (IEC_* bits): new pins for VIA1.
    void set_host(u8 lines);
    u8 host = 0;

    // The processor's accesses (DriveBus in drive1541.cpp): RAM and ROM
    // here, the VIAs out of line.
    u8 read(u32 addr) {
        if (addr & 0x8000) return rom[addr & 0x3FFF];
        const u32 a = addr & 0x1FFF;
        return a < 0x1800 ? ram[a & 0x7FF] : read_io(a);
    }
    void write(u32 addr, u8 v) {
        if (addr & 0x8000) return;
        const u32 a = addr & 0x1FFF;
        if (a < 0x1800)
            ram[a & 0x7FF] = v;
        else
            write_io(a, v);
    }
    u8 read_io(u32 a);  // a: address bits 0-12, $1800-$1FFF
    void write_io(u32 a, u8 v);
    const u8 *fetch3(u32 addr) const;
    // RAM and ROM without side effects (0 for the VIAs): for tests and the
    // idle test.
    u8 read_plain(u32 addr) const;

    u64 now() const { return run_base + (run_len - cpu.left); }

    // Ends the run of processor cycles after the one in progress.
    void end_run();

   private:
    void bus_changed(u8 lines);  // all lines pulled, ours included
    void update_irq() { irq_line = u8(via1.irq() || via2.irq()); }
    void mechanics();  // VIA2 port B or PCR written
    void byte_boundary();
    void load_track();
    void store_track();
    friend struct DriveStateIo;
    int byte_time() const { return gcr_byte_time((via2.port_b_out() >> 5) & 3); }
    bool idle_loop() const;
    void step_to(u64 t);
    void run_for(u64 t, bool exact);
    void watch_poll(u8 value);
    void park_jump(u64 t);
    void after_jump();
    void bytes_to(u64 c);
    bool bytes_lazy() const;
    u32 skip_delay(u64 t);
    bool can_run_blind() const;
};
