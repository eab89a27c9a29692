// SerialBus: the serial bus on the processor port ($0000/$0001) and the
// true drive on it.
//
// Port bits (outputs through inverters: 1 pulls the line low): 0 DATA out,
// 1 CLK out, 2 ATN out, 3 cassette motor; inputs 6 CLK in, 7 DATA in (1 =
// line high), 4 cassette read, 5 reads 0. A bit switched to input pulls its
// line like an output at 1 (the 7501's undriven pin reads high at the
// inverter). The lines are open collector: a line is high only if nobody
// pulls it (wired-AND over the computer and every drive).
//
// One time base: the drive runs behind the computer and is brought up to
// the computer's exact cycle (1 drive cycle = 1 us; the computer's time is
// its raster position, 114 half-ticks a line at 1,773,447.5 half-ticks a
// second on PAL) before every access the computer makes to $0001, and at
// the end of every frame. The drive's own accesses to its VIA then see
// the computer's port as it stood at that moment, and the computer sees
// the drive's pulls as of its own cycle.
//
// Without a drive on the bus MEM keeps the port in ram[1] and puts the
// line levels the computer alone makes into bits 6 and 7 at each write, so
// nothing answers a LISTEN there; with one, page 0 leaves MEM's fast read
// map and every read of $0001 asks the bus.
#pragma once

#include "machine/types.h"

typedef unsigned long long u64;

class MEM;
class Drive1541;

// Lines pulled low, as bits: these are the bus's own names for them.
constexpr u8 IEC_DATA = 0x01;
constexpr u8 IEC_CLK = 0x02;
constexpr u8 IEC_ATN = 0x04;

class SerialBus {
   public:
    MEM *mem = nullptr;
    Drive1541 *drive = nullptr;
    // The computer's time: k4_raster_lines as last seen and the half-ticks it
    // stood for, so that the 32-bit line count may wrap.
    u32 lc_ref = 0;
    u64 ht_ref = 0;
    u64 ht_last = 0;  // never runs backwards (a program moving the raster)

    // Reads before half-tick quiet_ht find the lines as in `quiet_lines`
    // without asking the drive (it is ahead of them, or parked); 0 after
    // anything that may change them.
    u64 quiet_ht = 0;
    u8 quiet_lines = 0;
    u8 quiet_bits = 0;  // the same as bits 6 and 7 of the port

    // Lines the computer pulls, from its DDR and port latch.
    static u8 host_pulls(u8 ddr, u8 port);
    // The computer's present half-tick.
    u64 host_ht();
    // Lines pulled by anyone, as of now (the drive brought up first).
    u8 lines();
    // The drive's time that the computer's present cycle stands for.
    u64 host_now();
    // The drive's time that ht half-ticks of the computer stand for.
    static u64 drive_time(u64 ht);
    // Brings the drive up to the computer's present cycle.
    void sync();
    // The computer's reads and writes of $0000/$0001 (MEM calls these).
    u8 port_read();
    void port_written();
};

// Attaches bus to m (or detaches with nullptr): the port's reads go through
// it from then on.
void iec_attach(MEM &m, SerialBus *bus);
extern SerialBus *g_serialbus;

// MEM's halves of the port, in iecbus.cpp so that MEM needs no drive.
u8 iec_port_read(MEM &m);
void iec_port_write(MEM &m, u32 addr, u8 value);
void iec_end_frame(MEM &m);
