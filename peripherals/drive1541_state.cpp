// The 1541 in a machine state: its processor, RAM, VIAs, head and motor,
// its clock, and the disk.
//
// The disk goes in by its path, the CRC-32 of the file's bytes the drive
// last read or wrote there, the CRC-32 of the image as the drive holds it,
// and the tracks the drive has changed since (whole, with their error
// bytes): the file holds the rest. A restore reads the file again and
// takes the state only when the file still holds the first bytes (the
// changes then come from the state) or already the second (they were
// written back since, and nothing else was), so the drive's later
// write-back goes into the very disk the user put in, never over another
// file at that path or over what was written to it later. The GCR track under the
// head is kept as it is, half written or not, so that a loader reading or
// writing it goes on to the byte.
//
// The ROM is kept by its CRC-32: a state runs only on the drive ROM it was
// made on (ours, or the user's DOS1541).
#include <zlib.h>

#include <cstring>

#include "machine/state_io.h"
#include "peripherals/drive1541.h"

namespace {

u32 loc_crc(const u8 *p, u32 n) {
    return u32(crc32(0L, p, uInt(n)));
}

void loc_put64(StateOut &out, u64 v) {
    out.put32(u32(v));
    out.put32(u32(v >> 32));
}

u64 loc_get64(StateIn &in) {
    const u64 lo = in.get32();
    return lo | (u64(in.get32()) << 32);
}

void loc_save_via(StateOut &out, const VIA6522 &v) {
    const u8 regs[] = {v.orb,     v.ora,     v.ddrb,     v.ddra,      v.t1ll,    v.t1lh,
                       v.t2ll,    v.sr,      v.acr,      v.pcr,       v.ifr,     v.ier,
                       v.pa_pins, v.pb_pins, v.pa_latch, v.ca1_level, v.t1armed, v.t2armed};
    out.bytes(regs, sizeof regs);
    out.put16(v.t1c);
    out.put16(v.t2c);
    loc_put64(out, v.t1base);
    loc_put64(out, v.t2base);
    loc_put64(out, v.now);
}

void loc_restore_via(StateIn &in, VIA6522 &v) {
    u8 *const regs[] = {&v.orb,     &v.ora,     &v.ddrb,     &v.ddra,      &v.t1ll,    &v.t1lh,
                        &v.t2ll,    &v.sr,      &v.acr,      &v.pcr,       &v.ifr,     &v.ier,
                        &v.pa_pins, &v.pb_pins, &v.pa_latch, &v.ca1_level, &v.t1armed, &v.t2armed};
    for (u8 *r : regs) *r = in.get8();
    v.t1c = in.get16();
    v.t2c = in.get16();
    v.t1base = loc_get64(in);
    v.t2base = loc_get64(in);
    v.now = loc_get64(in);
    in.check(v.ca1_level <= 1 && v.t1armed <= 1 && v.t2armed <= 1 && v.t1base <= v.now + 0x10000 &&
             v.t2base <= v.now + 0x10000);
}

}  // namespace

// The drive's restore works on a copy and takes it only when it is whole.
struct DriveStateIo {
    static bool restore(Drive1541 &d, StateIn &in, u64 near);
};

void Drive1541::save_state(StateOut &out) const {
    cpu.save_state(out);
    out.bytes(ram, sizeof ram);
    out.put32(loc_crc(rom, sizeof rom));
    loc_save_via(out, via1);
    loc_save_via(out, via2);
    out.put8(device);
    loc_put64(out, clock);
    loc_put64(out, run_base);
    out.put32(run_len);
    out.put32(run_done);
    out.put8(irq_line);
    loc_put64(out, slept);
    out.put8(host);
    out.puti32(halftrack);
    out.put8(phase);
    out.put8(motor);
    out.puti32(head_pos);
    loc_put64(out, next_byte_at);
    out.put8(in_sync);
    out.puti32(track_len);
    out.put8(track_dirty);
    out.bytes(track, u32(track_len));

    out.put8(disk.mounted);
    const u32 n = disk.mounted ? u32(strnlen(disk.path, sizeof disk.path - 1)) : 0;
    out.put32(n);
    out.bytes(disk.path, n);
    out.put8(disk.tracks);
    out.put8(disk.has_errors);
    out.put8(disk.write_protected);
    out.put32(file_crc);
    out.put32(disk.mounted ? loc_crc(disk.image, d64_image_bytes(disk)) : 0);
    out.put8(image_dirty);
    loc_put64(out, changed);
    if (!disk.mounted) return;
    const int total = disk.tracks == 40 ? D64_SECTORS_40 : D64_SECTORS_35;
    for (int t = 1; t <= disk.tracks; t++) {
        if (!(changed >> (t - 1) & 1)) continue;
        const int first = d64_first_sector(t), ns = d64_sectors(t);
        out.bytes(disk.image + size_t(first) * D64_SECTOR_SIZE, u32(ns * D64_SECTOR_SIZE));
        if (disk.has_errors) out.bytes(disk.image + size_t(total) * D64_SECTOR_SIZE + first, u32(ns));
    }
}

bool Drive1541::restore_state(StateIn &in, u64 clock_near) {
    return DriveStateIo::restore(*this, in, clock_near);
}

bool DriveStateIo::restore(Drive1541 &d, StateIn &in, u64 near) {
    static Drive1541 s;  // the state as read, taken whole or not at all
    memcpy(s.rom, d.rom, sizeof s.rom);
    s.cpu.restore_state(in);
    in.bytes(s.ram, sizeof s.ram);
    const u32 rom_crc = in.get32();
    loc_restore_via(in, s.via1);
    loc_restore_via(in, s.via2);
    s.device = in.get8();
    s.clock = loc_get64(in);
    s.run_base = loc_get64(in);
    s.run_len = in.get32();
    s.run_done = in.get32();
    s.irq_line = in.get8();
    s.slept = loc_get64(in);
    s.host = in.get8();
    s.halftrack = in.geti32();
    s.phase = in.get8();
    s.motor = in.get8();
    s.head_pos = in.geti32();
    s.next_byte_at = loc_get64(in);
    s.in_sync = in.get8();
    s.track_len = in.geti32();
    s.track_dirty = in.get8();
    if (!in.check(rom_crc == loc_crc(d.rom, sizeof d.rom) && s.device >= 8 && s.device <= 11 &&
                  s.halftrack >= 2 && s.halftrack <= 84 && s.phase <= 3 && s.motor <= 1 && s.in_sync <= 1 &&
                  s.irq_line <= 1 && s.track_len > 0 && s.track_len <= GCR_TRACK_MAX && s.head_pos >= 0 &&
                  s.head_pos < s.track_len && s.host <= 7 && s.via1.now <= s.clock && s.via2.now <= s.clock &&
                  // never days to catch up with the computer
                  s.clock <= near + 40000 && near <= s.clock + 40000 &&
                  // a motor on has its next byte within one byte time
                  (!s.motor || (s.next_byte_at > s.clock && s.next_byte_at <= s.clock + 32))))
        return false;
    in.bytes(s.track, u32(s.track_len));

    D64Drive &k = s.disk;
    const u8 mounted = in.get8();
    const u32 n = in.get32();
    if (!in.check(mounted <= 1 && n < sizeof k.path && (!mounted || n > 0))) return false;
    static char path[AD_PATH_MAX];
    in.bytes(path, n);
    path[n] = 0;
    const u8 tracks = in.get8(), errors = in.get8(), wp = in.get8();
    s.file_crc = in.get32();
    const u32 image_crc = in.get32();
    s.image_dirty = in.get8();
    s.changed = loc_get64(in);
    if (!in.check(!mounted || ((tracks == 35 || tracks == 40) && errors <= 1 && wp <= 1 &&
                               s.image_dirty <= 1 && (s.changed >> tracks) == 0)))
        return false;
    if (!mounted) {
        d64_eject(k);
        s.changed = 0;
        s.file_crc = 0;
    } else {
        if (!in.check(d64_mount(k, path) == D64_OK && k.tracks == tracks && k.has_errors == errors))
            return false;
        const u32 file = loc_crc(k.image, d64_image_bytes(k));
        if (!in.check(file == s.file_crc || file == image_crc)) return false;
        if (wp) k.write_protected = 1;
        const int total = d64_total_sectors(k);
        for (int t = 1; t <= tracks; t++) {
            if (!(s.changed >> (t - 1) & 1)) continue;
            const int first = d64_first_sector(t), ns = d64_sectors(t);
            in.bytes(k.image + size_t(first) * D64_SECTOR_SIZE, u32(ns * D64_SECTOR_SIZE));
            if (errors) in.bytes(k.image + size_t(total) * D64_SECTOR_SIZE + first, u32(ns));
        }
        // the changes must make the image the drive held
        if (!in.check(loc_crc(k.image, d64_image_bytes(k)) == image_crc)) return false;
        if (file == image_crc) {
            // already in the file
            s.file_crc = file;
            s.image_dirty = 0;
            s.changed = 0;
        }
    }
    if (!in.ok()) return false;

    // Taken: the copy becomes the drive (its processor and bus its own).
    d.cpu = s.cpu;
    d.cpu.drive = &d;
    memcpy(d.ram, s.ram, sizeof d.ram);
    d.via1 = s.via1;
    d.via2 = s.via2;
    d.device = s.device;
    d.clock = s.clock;
    d.run_base = s.run_base;
    d.run_len = s.run_len;
    d.run_done = s.run_done;
    d.irq_line = s.irq_line;
    d.slept = s.slept;
    d.host = s.host;
    d.halftrack = s.halftrack;
    d.phase = s.phase;
    d.motor = s.motor;
    d.head_pos = s.head_pos;
    d.next_byte_at = s.next_byte_at;
    d.in_sync = s.in_sync;
    d.track_len = s.track_len;
    d.track_dirty = s.track_dirty;
    memcpy(d.track, s.track, size_t(s.track_len));
    memcpy(&d.disk, &s.disk, sizeof d.disk);
    d.file_crc = s.file_crc;
    d.image_dirty = s.image_dirty;
    d.changed = s.changed;
    // the scheduler's shortcuts start afresh from the state
    d.parked = d.poll_armed = d.loop_found = d.hist_n = 0;
    d.blind_limit = 0;  // until the computer's next frame end names one
    d.via_dirty = 1;
    return true;
}
