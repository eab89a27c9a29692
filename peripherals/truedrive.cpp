// One 1541 on the serial bus as device 8 (see truedrive.h).
#include "peripherals/truedrive.h"

#include "machine/tedmem.h"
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

void k4_true_drive_on(MEM &m) {
    Drive1541 &d = drive();
    d.load_rom("DOS1541");
    d.reset();
    bus.drive = &d;
    iec_attach(m, &bus);
    IEC_PortOn = 0;
    on = true;
}

void k4_true_drive_off(MEM &m) {
    if (!on) return;
    drive().flush();
    iec_attach(m, nullptr);
    bus.drive = nullptr;
    drive().bus = nullptr;
    drive().lookahead = 0;
    IEC_PortOn = 1;
    on = false;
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
