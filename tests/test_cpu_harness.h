// Test harness for the processor: a real MEM, a CPU on it, and a recording
// bus policy that runs the generated cycles while logging every access with
// the number of the cycle in which it happened.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "machine/cpu.h"
#include "machine/tedmem.h"

namespace cputest {

struct Access {
    u32 cycle;
    char kind;  // R read, W write (through MEM), S push, U pull (stack page in ram)
    u32 addr;
    u8 value;
};

struct TraceBus : MachineBusBase {
    static std::vector<Access> log;
    static u32 now;
    static u8 read(MEM *m, u32 a) {
        u8 v = m->read(a);
        log.push_back({now, 'R', a & 0xFFFF, v});
        return v;
    }
    // no short cut: the fetch's three reads are logged one by one
    static const u8 *fetch3(MEM *, u32) { return nullptr; }
    static void wrt(MEM *m, u32 a, u8 v) {
        log.push_back({now, 'W', a & 0xFFFF, v});
        m->wrt(a, v);
    }
    static void push(MEM *m, u32 a, u8 v) {
        log.push_back({now, 'S', a, v});
        m->ram[a] = v;
    }
    static u8 pull(MEM *m, u32 a) {
        log.push_back({now, 'U', a, m->ram[a]});
        return m->ram[a];
    }
};

// "R4=1310 W5=1310:41 S3=01FF" -> accesses; a value after ':' is checked too.
struct Expect {
    u32 cycle;
    char kind;
    u32 addr;
    int value;  // -1: any
};
std::vector<Expect> parse_trace(const char *text);
std::string show(const std::vector<Access> &log);
// The log matches the expected text entry by entry.
bool same_trace(const std::vector<Access> &log, const char *want);

// A machine with the interrupt line quiet and RAM visible at the vectors,
// so that tests can place handlers and vectors where they like.
class Machine {
public:
    std::unique_ptr<MEM> mem;
    std::unique_ptr<CPU> cpu;

    Machine();
    void poke(u32 addr, std::initializer_list<u8> bytes);
    // Runs one instruction (or interrupt entry) from cycle 1 over the
    // recording bus; returns the number of cycles it took (0: did not end).
    int step_traced();
    // The same over the plain bus (process()).
    int step();
    // One stopcycle() over the recording bus.
    void held_traced();
};

}  // namespace cputest
