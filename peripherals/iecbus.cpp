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
}  // namespace

u8 SerialBus::host_pulls(u8 ddr, u8 port) {
    return u8((~ddr | port) & 7);
}

u64 SerialBus::host_now() {
    if (ted::batch_active) ted::catch_up(*mem);
    u64 ht = ht_ref + u64(u32(k4_raster_lines - lc_ref)) * 114 + mem->beamx / 4;
    if (ht < ht_last) ht = ht_last;
    ht_last = ht;
    return drive_time(ht);
}

u64 SerialBus::drive_time(u64 ht) {
    return ht * kDriveNum / kHalfTickDen;
}

void SerialBus::sync() {
    if (drive) drive->run_until(host_now());
}

u8 SerialBus::lines() {
    sync();
    const u8 h = host_pulls(mem->ram[0], mem->ram[1]);
    return drive ? u8(h | drive->pulls(h & IEC_ATN)) : h;
}

u8 SerialBus::port_read() {
    const u8 l = lines();
    const u8 p = mem->ram[1];
    return u8((p & 0x1F) | (l & IEC_CLK ? 0 : 0x40) | (l & IEC_DATA ? 0 : 0x80));
}

void SerialBus::port_written() {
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
        }
    }
    m.set_port_hook(bus != nullptr);
    if (bus) bus->port_written();
}

u8 iec_port_read(MEM &m) {
    if (g_serialbus) return g_serialbus->port_read();
    return m.ram[1];
}

void iec_port_write(MEM &m, u32 addr, u8 value) {
    if (g_serialbus) {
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
    b->sync();
    b->ht_ref += u64(u32(k4_raster_lines - b->lc_ref)) * 114;
    b->lc_ref = k4_raster_lines;
}
