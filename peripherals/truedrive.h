// The true drive as the machine uses it: one 1541 as device 8 on the
// serial bus, switched on in place of the high-level drive (whose port at
// $FEF0 then stops answering, since the KERNAL would find it first).
#pragma once

class MEM;
class Drive1541;

// On: the drive on the bus of m, reset; the high-level drive's port off.
void k4_true_drive_on(MEM &m);
// Off: the disk written back, the bus gone, the high-level drive back.
void k4_true_drive_off(MEM &m);
bool k4_true_drive_is_on();
// A D64 into the true drive (DRIVE_OK, or a DRIVE_* error).
int k4_true_drive_insert(const char *path);
// The disk out of the true drive, written back first (DRIVE_OK while off).
int k4_true_drive_eject();
// The machine's reset resets the drive with it.
void k4_true_drive_reset();
// Writes back what the drive changed (before the program ends).
int k4_true_drive_flush();
// The drive, for the tests and the cost figures; nullptr while off.
Drive1541 *k4_true_drive();
