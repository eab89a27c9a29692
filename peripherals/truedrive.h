// The true drive as the machine uses it: one 1541 as device 8 on the
// serial bus, switched on in place of the high-level drive (whose port at
// $FEF0 then stops answering, since the KERNAL would find it first).
#pragma once

class MEM;
class Drive1541;
class StateOut;
class StateIn;

// On: the drive on the bus of m, reset; the high-level drive's port off.
// Nothing happens when it is on already.
void k4_true_drive_on(MEM &m);
// Off: the disk written back and taken out, the bus gone, the high-level
// drive back. DRIVE_WRITE_FAILED: the disk could not be written back, and
// the drive stays on with it.
int k4_true_drive_off(MEM &m);
bool k4_true_drive_is_on();
// A D64 into the true drive itself (DRIVE_OK, or a DRIVE_* error; the old
// disk is written back first), and the disk out of it (DRIVE_OK while
// off). The menus and command lines use k4_disk_insert below, which picks
// the drive in use.
int k4_true_drive_insert(const char *path);
int k4_true_drive_eject();
// The machine's reset resets the drive with it.
void k4_true_drive_reset();
// Writes back what the drive changed (before the program ends).
int k4_true_drive_flush();
// The drive, for the tests and the cost figures; nullptr while off.
Drive1541 *k4_true_drive();

// The disk of device 8, in whichever drive is in use: the true drive when
// it is on, else the high-level drive (d64.h). Only that drive holds it.
// Insert: 0, or 1 with a one-line reason in *why (the old disk then stays
// in); the old disk is written back first. Eject: 0, or 1 when the disk
// could not be written back (it stays in). The path: nullptr for none.
int k4_disk_insert(const char *path, const char **why);
int k4_disk_eject();
const char *k4_disk_path();

// Machine states: the drive's section is written only while it is on.
// Its payload: the bus's time against the computer's, then the drive's
// own (Drive1541::save_state).
void k4_true_drive_save_state(StateOut &out);
// in: the section, or nullptr for a state without one (the drive is then
// switched off). Before the state's drive comes in, the disk in the drive
// is written back. False: refused (a damaged section, another drive ROM,
// the disk file gone or written since, or the old disk could not be
// written back); the drive is then as it was.
bool k4_true_drive_restore_state(MEM &m, StateIn *in);
