// The processor test harness: the recording bus instantiates the generated
// cycle handlers a second time, so the tests trace exactly the code that
// process() runs.
#include "tests/test_cpu_harness.h"

#include <cstdlib>
#include <cstring>

#include "cpu_cycles.inc"

namespace cputest {

// Turns trace text into expected accesses, compares them with the recorded log, and drives a CPU
// one instruction at a time. The log and the current cycle number are static, so machines share
// them: constructing a Machine empties the log, and traced steps append to it. A test builds a
// Machine, pokes a program, steps it and passes the log to same_trace().
std::vector<Access> TraceBus::log;
u32 TraceBus::now;

std::vector<Expect> parse_trace(const char *text) {
    std::vector<Expect> out;
    const char *p = text;
    while (*p) {
        while (*p == ' ') p++;
        if (!*p) break;
        Expect e{};
        e.kind = *p++;
        char *end;
        e.cycle = u32(strtoul(p, &end, 10));
        p = end;
        if (*p == '=') p++;
        e.addr = u32(strtoul(p, &end, 16));
        p = end;
        // No byte is negative, so -1 marks an entry whose value same_trace() leaves unchecked:
        // "R1=FFFE" becomes cycle 1, address $FFFE, value -1.
        e.value = -1;
        if (*p == ':') {
            e.value = int(strtoul(p + 1, &end, 16));
            p = end;
        }
        out.push_back(e);
    }
    return out;
}

std::string show(const std::vector<Access> &log) {
    std::string s;
    char buf[32];
    for (const Access &a : log) {
        snprintf(buf, sizeof buf, "%c%u=%04X:%02X ", a.kind, unsigned(a.cycle), unsigned(a.addr),
                 unsigned(a.value));
        s += buf;
    }
    return s;
}

bool same_trace(const std::vector<Access> &log, const char *text) {
    std::vector<Expect> want = parse_trace(text);
    // Makes an extra access fail too, and keeps log[i] in range below.
    if (log.size() != want.size()) return false;
    for (size_t i = 0; i < want.size(); i++) {
        const Access &a = log[i];
        const Expect &e = want[i];
        if (a.cycle != e.cycle || a.kind != e.kind || a.addr != e.addr) return false;
        if (e.value >= 0 && a.value != e.value) return false;
    }
    return true;
}

Machine::Machine() : mem(std::make_unique<MEM>()) {
    cpu = std::make_unique<CPU>(mem.get());
    mem->cpu = cpu.get();
    mem->ram[0xFF09] = 0;
    mem->rammode = 1;
    mem->refresh_readmap();
    TraceBus::log.clear();
}

void Machine::poke(u32 addr, std::initializer_list<u8> bytes) {
    for (u8 b : bytes) mem->ram[addr++ & 0xFFFF] = b;
}

int Machine::step_traced() {
    for (int n = 1; n <= 16; n++) {
        // Read before tick() moves the cycle on, so accesses carry the cycle they happen in.
        TraceBus::now = cpu->cycle;
        cpu->tick<TraceBus>();
        // Cycle 1 is the next instruction's start: a NOP goes 1, 2, 1 and returns 2.
        if (cpu->cycle == 1) return n;
    }
    return 0;
}

int Machine::step() {
    for (int n = 1; n <= 16; n++) {
        cpu->process();
        if (cpu->cycle == 1) return n;
    }
    return 0;
}

void Machine::held_traced() {
    TraceBus::now = cpu->cycle;
    cpu->held<TraceBus>();
}

}  // namespace cputest
