// Loops that repeat themselves: run() may skip their iterations at once,
// which must leave the machine exactly where running every cycle does.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tests/test_cpu_harness.h"

using namespace cputest;

namespace {

struct Loop {
    const char *what;
    std::vector<u8> code;  // at $2000
    u8 st;
    bool line;          // bit 7 of $FF09
    bool hook = false;  // page 0 off the read map, as with a device on the serial bus
};

// Short backward branches, each at $2000 with what it calls at $2010.
const Loop kLoops[] = {
    {"a raster wait", {0xAD, 0x1D, 0xFF, 0xC9, 0x77, 0xD0, 0xF9}, 0x24, false},
    {"a key wait through a subroutine",
     {0x20, 0x10, 0x20, 0xF0, 0xFB, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xA5, 0xEF, 0x0D, 0x5D, 0x05, 0x60},
     0x24,
     false},
    {"a write that changes memory, the registers repeating",
     {0xE6, 0x20, 0xA9, 0x00, 0xF0, 0xFA},
     0x24,
     false},
    {"a push that changes the stack the first time",
     {0xE8, 0x8A, 0x48, 0x68, 0xA2, 0x00, 0xF0, 0xF8},
     0x24,
     false},
    {"a push and a pull that leave it", {0x48, 0x68, 0x18, 0x90, 0xFB}, 0x24, false},
    {"a timer read", {0xAD, 0x00, 0xFF, 0xA9, 0x00, 0xF0, 0xF9}, 0x24, false},
    {"the interrupt line high under I", {0xAD, 0x1D, 0xFF, 0xC9, 0x77, 0xD0, 0xF9}, 0x24, true},
    {"the interrupt line high, I clear", {0xAD, 0x1D, 0xFF, 0xC9, 0x77, 0xD0, 0xF9}, 0x20, true},
    {"a key wait through a subroutine, the port hooked",
     {0x20, 0x10, 0x20, 0xF0, 0xFB, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xA5, 0xEF, 0x0D, 0x5D, 0x05, 0x60},
     0x24,
     false,
     true},
    {"a read of the hooked port", {0xA5, 0x01, 0xA9, 0x00, 0xF0, 0xFA}, 0x24, false, true},
};

struct LoopMachine : Machine {
    explicit LoopMachine(const Loop &l) {
        poke(0xFFFE, {0x00, 0x30});
        poke(0x3000, {0xAD, 0x09, 0xFF, 0x8D, 0x09, 0xFF, 0x40});  // acknowledge, RTI
        for (size_t i = 0; i < l.code.size(); i++) mem->ram[0x2000 + i] = l.code[i];
        cpu->pc = 0x2000;
        cpu->st = l.st;
        cpu->sp = 0xF0;
        mem->ram[0xFF09] = l.line ? 0x80 : 0x00;
        mem->beamy = 0x42;
        mem->ram[0xEF] = 0;  // what the key wait reads
        mem->ram[0x55D] = 0;
        if (l.hook) mem->set_port_hook(true);
    }
};

void expect_same(const LoopMachine &a, const LoopMachine &b, const char *what, u32 chunk) {
    const CPU &p = *a.cpu, &q = *b.cpu;
    const auto ctx = ::testing::Message() << what << ", runs of " << chunk;
    EXPECT_EQ(p.pc, q.pc) << ctx;
    EXPECT_EQ(p.cycle, q.cycle) << ctx;
    EXPECT_EQ(p.opcode, q.opcode) << ctx;
    EXPECT_EQ(p.oplo, q.oplo) << ctx;
    EXPECT_EQ(p.data, q.data) << ctx;
    EXPECT_EQ(p.ea, q.ea) << ctx;
    EXPECT_EQ(p.ac, q.ac) << ctx;
    EXPECT_EQ(p.xr, q.xr) << ctx;
    EXPECT_EQ(p.yr, q.yr) << ctx;
    EXPECT_EQ(p.sp, q.sp) << ctx;
    EXPECT_EQ(p.st, q.st) << ctx;
    EXPECT_EQ(p.irqpending, q.irqpending) << ctx;
    EXPECT_EQ(p.left, q.left) << ctx;
    EXPECT_EQ(memcmp(a.mem->ram, b.mem->ram, sizeof a.mem->ram), 0) << ctx;
}

TEST(CpuSpin, RunsEndWhereEveryCycleOneByOneEnds) {
    // Run lengths that end on every phase of the loops, a single long run
    // among them.
    for (const Loop &l : kLoops) {
        for (u32 chunk : {1u, 7u, 37u, 114u, 1000u, 4999u}) {
            LoopMachine runs(l), steps(l);
            for (u32 done = 0; done < 5000; done += chunk)
                runs.cpu->run(chunk < 5000 - done ? chunk : 5000 - done);
            for (u32 i = 0; i < 5000; i++) steps.cpu->process();
            expect_same(runs, steps, l.what, chunk);
        }
    }
}

}  // namespace
