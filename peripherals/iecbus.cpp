// The serial bus's lines and its one time base (see iecbus.h).
#include "peripherals/iecbus.h"

#include "machine/ted_raster.h"
#include "machine/tedmem.h"
#include "peripherals/drive1541.h"

SerialBus *g_serialbus = nullptr;

namespace {
// PAL: 17,734,475 Hz / 10 half-ticks a second; the drive's 1 MHz over it.
constexpr u64 kDriveNum = 2000000;
constexpr u64 kHalfTickDen = 3546895;
// How far the drive may run ahead of the computer where it cannot see it
// (drive1541.h): the computer brings it up before every access to the port,
// so any length is exact; a bound keeps a reset's moment near the
// computer's.
constexpr u32 kLookahead = 2000;
}  // namespace

u8 SerialBus::host_pulls(u8 ddr, u8 port) {
    return u8((~ddr | port) & 7);
}

u64 SerialBus::host_ht() {
    u64 ht = ht_ref + u64(u32(k4_raster_lines - lc_ref)) * 114 + ted::beam_now(*mem) / 4;
    if (ht < ht_last) ht = ht_last;
    ht_last = ht;
    return ht;
}

u64 SerialBus::host_now() {
    return drive_time(host_ht());
}

u64 SerialBus::drive_time(u64 ht) {
    return ht * kDriveNum / kHalfTickDen;
}

void SerialBus::sync() {
    if (drive) drive->run_until(host_now());
    quiet_ht = 0;
}

u8 SerialBus::lines() {
    if (!drive) return host_pulls(mem->ram[0], mem->ram[1]);
    // The computer polls the port in loops of a few cycles: while the
    // drive is ahead of it (or parked) nothing needs asking.
    const u64 ht = host_ht();
    if (ht < quiet_ht) return quiet_lines;
    // a read: a parked drive's lines are as they will be at our cycle
    const u64 t = drive_time(ht);
    drive->run_until(t, false);
    const u8 h = host_pulls(mem->ram[0], mem->ram[1]);
    quiet_lines = u8(h | drive->pulls_at(t, h & IEC_ATN));
    quiet_bits = u8((quiet_lines & IEC_CLK ? 0 : 0x40) | (quiet_lines & IEC_DATA ? 0 : 0x80));
    // drive cycles up to q need nothing: half-ticks below (q + 1) den / num
    const u64 q = drive->quiet_until();
    quiet_ht = q == ~u64(0) ? q : ((q + 1) * kHalfTickDen + kDriveNum - 1) / kDriveNum;
    return quiet_lines;
}

u8 SerialBus::port_read() {
    const u8 l = lines();
    const u8 p = mem->ram[1];
    return u8((p & 0x1F) | (l & IEC_CLK ? 0 : 0x40) | (l & IEC_DATA ? 0 : 0x80));
}

void SerialBus::port_written() {
    quiet_ht = 0;
    if (!drive) return;
    drive->set_host(host_pulls(mem->ram[0], mem->ram[1]));
}

void iec_attach(MEM &m, SerialBus *bus) {
    g_serialbus = bus;
    if (bus) {
        bus->mem = &m;
        bus->lc_ref = k4_raster_lines;
        bus->ht_ref = bus->ht_last = 0;
        if (bus->drive) {
            // the drive's clock and ours start together
            bus->ht_ref = bus->ht_last = (bus->drive->clock * kHalfTickDen + kDriveNum - 1) / kDriveNum;
            bus->drive->bus = bus;
            bus->drive->lookahead = kLookahead;
            bus->drive->blind_limit = 0;  // named at the first frame end
        }
    }
    m.set_port_hook(bus != nullptr);
    if (bus) bus->port_written();
}

u8 iec_port_read(MEM &m) {
    SerialBus *b = g_serialbus;
    if (!b) return m.ram[1];
    if (!b->drive) return b->port_read();
    // the poll the computer makes every few cycles, in one piece
    if (b->host_ht() >= b->quiet_ht) b->lines();
    return u8((m.ram[1] & 0x1F) | b->quiet_bits);
}

void iec_port_write(MEM &m, u32 addr, u8 value) {
    if (g_serialbus) {
        // the drive sees only the lines: a write that keeps them (the
        // cassette motor, bit 4) needs nothing of it
        Drive1541 *d = g_serialbus->drive;
        m.ram[addr] = value;
        if (d && SerialBus::host_pulls(m.ram[0], m.ram[1]) == d->host) return;
        g_serialbus->sync();
        m.ram[addr] = value;
        g_serialbus->port_written();
        return;
    }
    m.ram[addr] = value;
    // Nobody else on the bus: bits 6 and 7 show the computer's own pulls.
    const u8 l = SerialBus::host_pulls(m.ram[0], m.ram[1]);
    m.ram[1] = u8((m.ram[1] & 0x3F) | (l & IEC_CLK ? 0 : 0x40) | (l & IEC_DATA ? 0 : 0x80));
}

void iec_end_frame(MEM &m) {
    SerialBus *b = g_serialbus;
    if (!b || b->mem != &m) return;
    if (b->drive && b->host_ht() >= b->quiet_ht) b->drive->run_until(b->host_now(), false);
    b->ht_ref += u64(u32(k4_raster_lines - b->lc_ref)) * 114;
    b->lc_ref = k4_raster_lines;
    // the drive writes nothing ahead across the next frame's end (a frame
    // of 312 lines, unless a program moves the raster)
    if (b->drive) b->drive->blind_limit = SerialBus::drive_time(b->ht_ref + 312 * 114);
}
