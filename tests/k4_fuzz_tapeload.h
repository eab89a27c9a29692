// The KERNAL's tape loader on tape images from outside: the image goes
// into the datasette of a freshly booted machine, LOAD"",1 runs, and the
// machine may load, keep searching while the tape runs, or report an
// error, but once the tape has stopped (the image ended) it must be back at
// READY within a few seconds: a bad tape never hangs it.
#pragma once

#include <string>
#include <vector>

#include "k4_fuzz_seeds.h"
#include "k4_fuzz_targets.h"
#include "k4_machine.h"
#include "tools/tap_encode.h"

// Programs as our encoder writes them, short leaders so that a seed plays
// in a few emulated seconds: version 1 and 2, a damaged byte, an image cut
// in the middle of the data, an end-of-tape block.
inline std::vector<K4FuzzSeed> k4_seeds_tapeload() {
    const std::vector<uint8_t> prg = {0x01, 0x10, 0x0B, 0x10, 0x0A, 0x00, 0x99,
                                      0x20, '4',  '2',  0x00, 0x00, 0x00};
    auto image = [&](bool half, bool eot) {
        tapenc::Options o;
        o.header_lead = 80;
        o.data_lead = 80;
        o.copy_lead = 80;
        o.half = half;
        o.eot = eot;
        tapenc::Writer w(o);
        w.program(prg, "F");
        return w.image();
    };
    std::vector<uint8_t> bad = image(false, false);
    bad[bad.size() / 2] = 0x01;
    std::vector<uint8_t> cut = image(false, false);
    cut.resize(cut.size() * 3 / 4);
    return {
        {"whole", image(false, false)},
        {"half", image(true, false)},
        {"eot", image(false, true)},
        {"damaged", bad},
        {"cut", cut},
    };
}

inline int k4_fuzz_tapeload(const std::string &dir, const uint8_t *data, size_t size) {
    const std::string path = dir + "/f.tap";
    if (!k4_write_file(path, data, size)) return 1;
    K4Machine k;
    k.boot();
    TAP &tap = k.m->tap;
    snprintf(tap.tapefilename, sizeof tap.tapefilename, "%s", path.c_str());
    if (!tap.attach_tap()) return 1;
    tap.press_play();
    static const char load[] = "LOAD\"\",1\r";
    for (int i = 0; load[i]; i++) k.m->ram[0x0527 + i] = u8(load[i]);
    k.m->ram[0xEF] = u8(sizeof load - 1);
    // a long image may keep the machine loading past the budget; that is
    // the tape running, not a hang
    int stopped = -1;
    for (int f = 0; f < 3000; f++) {
        k.frames(1);
        if (k.m->tapeplay) continue;
        if (stopped < 0) stopped = f;
        int last = 24;
        while (last > 0 && k.text(last).empty()) last--;
        if (k.text(last) == "READY." || k.text(last).find("?") == 0) {
            tap.detach_tap();
            return 0;
        }
        if (f - stopped > 500) return 1;
    }
    tap.detach_tap();
    return 0;
}
