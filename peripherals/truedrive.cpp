// One 1541 on the serial bus as device 8 (see truedrive.h).
#include "peripherals/truedrive.h"

#include "machine/state_io.h"
#include "machine/ted_raster.h"
#include "machine/tedmem.h"
#include "peripherals/d64.h"
#include "peripherals/diskio.h"
#include "peripherals/drive1541.h"
#include "peripherals/iecbus.h"

namespace {
// Made once, on first use: the drive holds a whole disk image.
Drive1541 &drive() {
    static Drive1541 d;
    return d;
}
SerialBus bus;
bool on = false;
}  // namespace

namespace {
void loc_attach(MEM &m) {
    bus.drive = &drive();
    iec_attach(m, &bus);
    IEC_PortOn = 0;
    on = true;
}
}  // namespace

void k4_true_drive_on(MEM &m) {
    if (on) return;
    Drive1541 &d = drive();
    d.load_rom("DOS1541");
    d.reset();
    loc_attach(m);
}

int k4_true_drive_off(MEM &m) {
    if (!on) return DRIVE_OK;
    if (drive().eject() != DRIVE_OK) return DRIVE_WRITE_FAILED;
    iec_attach(m, nullptr);
    bus.drive = nullptr;
    drive().bus = nullptr;
    drive().lookahead = 0;
    IEC_PortOn = 1;
    on = false;
    return DRIVE_OK;
}

bool k4_true_drive_is_on() {
    return on;
}

int k4_true_drive_insert(const char *path) {
    return drive().insert(path);
}

int k4_true_drive_eject() {
    return on ? drive().eject() : DRIVE_OK;
}

void k4_true_drive_reset() {
    if (!on) return;
    bus.sync();
    drive().reset();
}

int k4_true_drive_flush() {
    return on ? drive().flush() : DRIVE_OK;
}

Drive1541 *k4_true_drive() {
    return on ? &drive() : nullptr;
}

int k4_disk_insert(const char *path, const char **why) {
    static const char *unused;
    if (!why) why = &unused;
    if (d64_check(path, why) != D64_OK) return 1;
    if (!on) {
        if (d64_mount(path) == D64_OK) return 0;
        *why = "cannot be read";
        return 1;
    }
    d64_eject();  // the high-level drive holds no disk while it is not in use
    switch (drive().insert(path)) {
        case DRIVE_OK: return 0;
        case DRIVE_WRITE_FAILED: *why = "the disk in the drive could not be written back"; return 1;
        default: *why = "cannot be read"; return 1;
    }
}

int k4_disk_eject() {
    if (!on) {
        // the high-level drive commits every command's writes at once
        d64_eject();
        return 0;
    }
    d64_eject();
    return drive().eject() == DRIVE_OK ? 0 : 1;
}

const char *k4_disk_path() {
    if (on) return drive().has_disk() ? drive().disk.path : nullptr;
    return d64_mounted() ? d64_drive.path : nullptr;
}

namespace {
void loc_put64(StateOut &out, u64 v) {
    out.put32(u32(v));
    out.put32(u32(v >> 32));
}
u64 loc_get64(StateIn &in) {
    const u64 lo = in.get32();
    return lo | (u64(in.get32()) << 32);
}
}  // namespace

void k4_true_drive_save_state(StateOut &out) {
    // the bus's time as of the start of the computer's present line (the
    // line counter itself is not part of a state)
    loc_put64(out, bus.ht_ref + u64(u32(k4_raster_lines - bus.lc_ref)) * 114);
    loc_put64(out, bus.ht_last);
    drive().save_state(out);
}

bool k4_true_drive_restore_state(MEM &m, StateIn *in) {
    if (!in) return k4_true_drive_off(m) == DRIVE_OK;
    const u64 ht_line = loc_get64(*in), ht_last = loc_get64(*in);
    // times a run makes (57 days of half-ticks at most, so that the
    // conversion cannot overflow); the drive's clock is checked against
    // them below, so that it never has days to catch up
    constexpr u64 kMaxHt = u64(1) << 43;
    if (!in->check(ht_line < kMaxHt && ht_last < kMaxHt && ht_line <= ht_last + 2 * 17784 &&
                   ht_last <= ht_line + 2 * 17784))
        return false;
    Drive1541 &d = drive();
    if (on) {
        if (d.flush() != DRIVE_OK) return false;
    } else {
        // the ROM it would be switched on with, for the state's check
        d.load_rom("DOS1541");
    }
    if (!d.restore_state(*in, SerialBus::drive_time(ht_last))) return false;
    if (!on) loc_attach(m);
    bus.lc_ref = k4_raster_lines;
    bus.ht_ref = ht_line;
    bus.ht_last = ht_last;
    bus.quiet_ht = 0;
    return true;
}
