// Fuzz entry point and seeds for the machine state reader (machine/state.h),
// in the manner of k4_fuzz_targets.h and k4_fuzz_seeds.h.
//
// Each input is read twice into the process's machine: as it is (the
// header, length and checksum checks), and with its length field and
// checksum made right, so that damage inside the sections reaches the
// restores' value checks instead of stopping at the checksum. A refused
// input must leave the machine exactly as it was; a taken one must run.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "k4_fuzz_seeds.h"
#include "machine/cpu.h"
#include "machine/state.h"
#include "machine/tedmem.h"
#include "peripherals/diskio.h"
#include "peripherals/truedrive.h"

inline void k4_state_fix_up(std::vector<uint8_t> &s) {
    if (s.size() < 20 || memcmp(s.data(), "KESTO4ST", 8)) return;
    const uint32_t n = uint32_t(s.size());
    for (int i = 0; i < 4; i++) s[12 + size_t(i)] = uint8_t(n >> (8 * i));
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i + 4 < s.size(); i++) {
        c ^= s[i];
        for (int k = 0; k < 8; k++) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
    }
    c = ~c;
    for (int i = 0; i < 4; i++) s[n - 4 + size_t(i)] = uint8_t(c >> (8 * i));
}

inline int k4_fuzz_state(const std::string &, const uint8_t *data, size_t size) {
    static uint8_t before[K4_STATE_MAX], after[K4_STATE_MAX];
    MEM &m = *ted8360;
    m.cpu = machine;
    // Every input starts from the same machine, so that what an input does
    // does not hang on the inputs before it (and a crash replays alone).
    static uint8_t start[K4_STATE_MAX];
    static uint32_t start_size;
    char msg[256];
    if (!start_size) {
        machine->reset();
        for (int i = 0; i < 12; i++) m.ted_process();
        start_size = k4_state_write(m, *machine, start, sizeof start);
    }
    if (k4_state_read(m, *machine, start, start_size, msg, sizeof msg) != K4_STATE_OK) return 1;
    std::vector<uint8_t> fixed(data, data + size);
    k4_state_fix_up(fixed);
    int bad = 0;
    std::vector<uint8_t> raw(data, data + size);
    for (std::vector<uint8_t> *in : {&raw, &fixed}) {
        const uint32_t n0 = k4_state_write(m, *machine, before, sizeof before);
        const int rc = k4_state_read(m, *machine, in->data(), uint32_t(in->size()), msg, sizeof msg);
        if (rc == K4_STATE_OK) {
            // the restored machine runs, and its own state is taken again
            m.ted_process();
            const uint32_t n2 = k4_state_write(m, *machine, after, sizeof after);
            // ... and reads back as itself
            static uint8_t again[K4_STATE_MAX];
            if (!n2 || k4_state_read(m, *machine, after, n2, msg, sizeof msg) != K4_STATE_OK) {
                fprintf(stderr, "a running machine's own state refused: %s\n", msg);
                bad = 1;
            } else if (k4_state_write(m, *machine, again, sizeof again) != n2 || memcmp(again, after, n2)) {
                fprintf(stderr, "a running machine's own state does not read back as itself\n");
                bad = 1;
            }
            continue;
        }
        const uint32_t n1 = k4_state_write(m, *machine, after, sizeof after);
        if (n0 != n1 || memcmp(before, after, n0) || !msg[0]) {
            uint32_t at = 0;
            while (at < n0 && at < n1 && before[at] == after[at]) at++;
            fprintf(stderr, "refused (%s) but the state changed at byte %u of %u/%u\n", msg, at, n0, n1);
            bad = 1;
        }
    }
    // a save in progress taken up from the input ends with it
    IEC_Reset();
    return bad;
}

// A state of the machine after a few frames, one in the middle of a drive
// save, one of a machine left inside an instruction, and one with the true
// drive (without a disk) on the bus.
inline std::vector<K4FuzzSeed> k4_seeds_state() {
    static uint8_t buf[K4_STATE_MAX];
    std::vector<K4FuzzSeed> out;
    MEM &m = *ted8360;
    m.cpu = machine;
    auto take = [&](const char *name) {
        const uint32_t n = k4_state_write(m, *machine, buf, sizeof buf);
        out.push_back({name, std::vector<uint8_t>(buf, buf + n)});
    };
    machine->reset();
    for (int i = 0; i < 12; i++) m.ted_process();
    take("ready");
    for (int b :
         {0x81, 0x20, 0xF1, 0x83, int('S'), 0x83, int('E'), 0x81, 0x3F, 0x81, 0x20, 0x83, 0x01, 0x83, 0x10})
        WriteParallelIEC(0xFEF0, uint8_t(b));
    take("saving");
    IEC_Reset();
    for (int i = 0; i < 50 && machine->cycle == 1; i++) m.ted_process();
    take("inside");
    machine->reset();
    k4_true_drive_on(m);
    for (int i = 0; i < 12; i++) m.ted_process();
    take("true drive");
    k4_true_drive_off(m);
    machine->reset();
    return out;
}
