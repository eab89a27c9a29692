// The whole machine on the built-in firmware, for tests that type BASIC
// and read the result back: typing goes through the firmware's keyboard
// buffer, ten characters at a time as the firmware takes them, and the
// text screen reads back as the runner's --text shows it.
#pragma once

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "machine/cpu.h"
#include "machine/tedmem.h"

struct K4Machine {
    std::unique_ptr<MEM> m;
    std::unique_ptr<CPU> c;

    // Names that never exist, so no ROM file of the working directory
    // takes the built-in images' place; eight frames bring up READY.
    // prepare(mem) runs before the processor's reset, for a test that
    // names other ROM files or holds a key at power-on.
    void boot() {
        boot([](MEM &) {});
    }
    template <typename Prepare>
    void boot(Prepare prepare) {
        m.reset(new MEM);
        strcpy(m->romloname[0], "/nonexistent-k4/BASIC");
        strcpy(m->romhiname[0], "/nonexistent-k4/KERNAL");
        prepare(*m);
        c.reset(new CPU(m.get()));
        m->cpu = c.get();
        frames(8);
    }
    void frames(int n) {
        for (int i = 0; i < n; i++) m->ted_process();
    }
    // PETSCII text, '\r' is RETURN; then `settle` frames once the buffer
    // has been taken.
    void type(const std::string &s, int settle = 30) {
        for (size_t i = 0; i < s.size();) {
            for (int w = 0; w < 500 && m->ram[0xEF] != 0; w++) frames(1);
            size_t n = std::min<size_t>(10, s.size() - i);
            for (size_t k = 0; k < n; k++) m->ram[0x0527 + k] = u8(s[i + k]);
            m->ram[0xEF] = u8(n);
            i += n;
            frames(2);
        }
        for (int w = 0; w < 500 && m->ram[0xEF] != 0; w++) frames(1);
        frames(settle);
    }
    // One row of the text screen at $0C00, trailing spaces dropped.
    std::string text(int row) const {
        std::string s;
        for (int col = 0; col < 40; col++) {
            u8 c = m->ram[0x0C00 + 40 * row + col] & 0x7F;
            s += c < 32 ? char(c + 64) : c < 64 ? char(c) : c < 96 ? char(c + 32) : '#';
        }
        return s.substr(0, s.find_last_not_of(' ') + 1);
    }
};
