// Interrupts: the latch sampled at the end of every cycle but an
// instruction's last, the I flag tested only at the next instruction start,
// the one-cycle entry, and bits 4 and 5 of the status byte as the stack sees
// them: there is no B flag to keep, only the byte BRK and PHP push.
#include <gtest/gtest.h>

#include "tests/test_cpu_harness.h"

using namespace cputest;

namespace {

constexpr u8 NOP = 0xEA;

// A machine with its interrupt vector at $3000 (NOPs there) and the program
// at $1000; `line` drives bit 7 of $FF09.
struct IrqMachine : Machine {
    explicit IrqMachine(std::initializer_list<u8> program, u8 st, bool line) {
        poke(0xFFFE, {0x00, 0x30});
        poke(0x3000, {NOP, NOP});
        poke(0x1000, program);
        cpu->pc = 0x1000;
        cpu->st = st;
        set_line(line);
    }
    void set_line(bool on) { mem->ram[0xFF09] = on ? 0x80 : 0x00; }
    u16 pushed_pc() const { return u16(mem->ram[0x1FE] | mem->ram[0x1FF] << 8); }
};

TEST(CpuIrq, CliTakesAPendingRequestBeforeTheNextInstruction) {
    IrqMachine mc({0x58, NOP, NOP}, 0x24, true);  // CLI with I set and the line active
    EXPECT_EQ(mc.step(), 2);
    EXPECT_EQ(mc.cpu->irqpending, 1);
    EXPECT_EQ(mc.step(), 1);  // the entry is a single cycle
    EXPECT_EQ(mc.cpu->pc, 0x3000u);
    EXPECT_EQ(mc.pushed_pc(), 0x1001);  // the instruction after CLI
    EXPECT_EQ(mc.mem->ram[0x1FD], 0x20);  // st as it was, B clear
    EXPECT_EQ(mc.cpu->sp, 0xFC);
    EXPECT_NE(mc.cpu->st & 0x04, 0);
}

TEST(CpuIrq, SeiDiscardsTheLatchUntilCliTakesItAgain) {
    IrqMachine mc({0x78, NOP, 0x58, NOP}, 0x20, true);  // SEI NOP CLI NOP
    EXPECT_EQ(mc.step(), 2);   // SEI latches the request ...
    EXPECT_EQ(mc.step(), 2);   // ... which is discarded: NOP runs
    EXPECT_EQ(mc.cpu->sp, 0xFF);
    EXPECT_EQ(mc.step(), 2);   // CLI; the line is still set, so it latches again
    EXPECT_EQ(mc.step(), 1);
    EXPECT_EQ(mc.pushed_pc(), 0x1003);
}

TEST(CpuIrq, RequestInTheLastCycleWaitsForTheNextInstruction) {
    IrqMachine mc({0xAD, 0x34, 0x12, NOP, NOP}, 0x20, false);  // LDA $1234 (4 cycles)
    for (int i = 0; i < 3; i++) mc.cpu->process();
    mc.set_line(true);
    mc.cpu->process();  // the last cycle does not sample
    EXPECT_EQ(mc.cpu->irqpending, 0);
    EXPECT_EQ(mc.step(), 2);  // the NOP after it runs completely
    EXPECT_EQ(mc.cpu->pc, 0x1004u);
    EXPECT_EQ(mc.step(), 1);
    EXPECT_EQ(mc.pushed_pc(), 0x1004);
}

TEST(CpuIrq, TheLatchDecidesEvenAfterTheLineWasAcknowledged) {
    IrqMachine mc({0x8D, 0x09, 0xFF, NOP}, 0x20, true);  // STA $FF09 acknowledges
    mc.cpu->ac = 0xFF;
    EXPECT_EQ(mc.step(), 4);
    EXPECT_EQ(mc.mem->ram[0xFF09] & 0x80, 0);
    EXPECT_EQ(mc.step(), 1);
    EXPECT_EQ(mc.pushed_pc(), 0x1003);
}

TEST(CpuIrq, EntryIsOneCycleOfThreePushesAndTwoVectorReads) {
    IrqMachine mc({NOP}, 0x21, false);
    mc.cpu->irqpending = 1;
    mc.cpu->sp = 0x01;  // the pushes wrap inside page one
    EXPECT_EQ(mc.step_traced(), 1);
    EXPECT_TRUE(same_trace(TraceBus::log, "S1=0101:10 S1=0100:00 S1=01FF:21 R1=FFFE R1=FFFF"))
        << show(TraceBus::log);
    EXPECT_EQ(mc.cpu->sp, 0xFE);
    EXPECT_EQ(mc.cpu->st, 0x25);
    EXPECT_EQ(mc.cpu->irqpending, 0);
    EXPECT_EQ(mc.cpu->cycle, 1u);
    EXPECT_EQ(mc.cpu->pc, 0x3000u);
}

TEST(CpuIrq, BrkAndPhpPushBitFourSetAndAnInterruptClear) {
    IrqMachine mc({0x00, 0x00}, 0x20, false);
    mc.poke(0x3000, {0x08, NOP});  // PHP in the handler
    EXPECT_EQ(mc.step(), 7);
    EXPECT_EQ(mc.mem->ram[0x1FD], 0x30);
    EXPECT_EQ(mc.cpu->st, 0x24);  // I set, nothing kept of B
    EXPECT_EQ(mc.pushed_pc(), 0x1002);
    EXPECT_EQ(mc.step(), 3);
    EXPECT_EQ(mc.mem->ram[0x1FC], 0x34);

    // An interrupt taken inside the BRK handler is seen as an interrupt.
    mc.cpu->st = 0x20;
    mc.cpu->irqpending = 1;
    EXPECT_EQ(mc.step(), 1);
    EXPECT_EQ(mc.mem->ram[0x1F9], 0x20);
    EXPECT_EQ(mc.cpu->sp, 0xF8);
}

TEST(CpuIrq, PushesForceBitsFourAndFiveWhateverStHolds) {
    // st set from outside with bit 5 clear and bit 4 set: PHP shows both,
    // the interrupt entry bit 5 only.
    IrqMachine mc({0x08, NOP}, 0x11, false);
    mc.step();
    EXPECT_EQ(mc.mem->ram[0x1FF], 0x31);
    mc.cpu->irqpending = 1;
    mc.step();
    EXPECT_EQ(mc.mem->ram[0x1FC], 0x21);
}

TEST(CpuIrq, PlpAndRtiDropBitsFourAndFive) {
    struct {
        u8 op;
        u8 pulled;
        u8 st;
    } cases[] = {{0x28, 0xFF, 0xEF}, {0x28, 0x00, 0x20}, {0x28, 0x10, 0x20}, {0x28, 0xCB, 0xEB},
                 {0x40, 0xFF, 0xEF}, {0x40, 0x00, 0x20}, {0x40, 0x30, 0x20}};
    for (auto &c : cases) {
        IrqMachine mc({c.op}, 0x34, false);
        mc.cpu->sp = 0xFC;
        mc.poke(0x1FD, {c.pulled, 0x00, 0x20});
        mc.step();
        EXPECT_EQ(mc.cpu->st, c.st) << int(c.op) << " " << int(c.pulled);
    }
}

TEST(CpuIrq, RtiRestoringIClearTakesTheRequestAtOnce) {
    IrqMachine mc({0x40}, 0x24, true);
    mc.cpu->sp = 0xFC;
    mc.poke(0x1FD, {0x20, 0x00, 0x20});  // st $20, return to $2000
    EXPECT_EQ(mc.step(), 6);
    EXPECT_EQ(mc.cpu->pc, 0x2000u);
    EXPECT_EQ(mc.step(), 1);
    EXPECT_EQ(mc.cpu->pc, 0x3000u);
    EXPECT_EQ(mc.pushed_pc(), 0x2000);
}

TEST(CpuIrq, RequestLatchedDuringBrkIsDiscarded) {
    IrqMachine mc({0x00, 0x00}, 0x20, true);
    EXPECT_EQ(mc.step(), 7);
    EXPECT_EQ(mc.step(), 2);  // the handler's first NOP, no second entry
    EXPECT_EQ(mc.cpu->pc, 0x3001u);
    EXPECT_EQ(mc.cpu->sp, 0xFC);
}

TEST(CpuIrq, ResetKeepsTheLatchButISetDiscardsIt) {
    IrqMachine mc({NOP}, 0x20, false);
    mc.cpu->irqpending = 1;
    mc.cpu->reset();
    EXPECT_EQ(mc.cpu->irqpending, 1);
    mc.mem->ram[0xFF09] = 0;
    mc.cpu->process();
    EXPECT_EQ(mc.cpu->irqpending, 0);
    EXPECT_EQ(mc.cpu->sp, 0xFF);
    EXPECT_EQ(mc.cpu->cycle, 2u);  // an ordinary fetch
}

}  // namespace
