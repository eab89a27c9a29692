// The processor's timing: bus traces per addressing family, for the read
// before an indexed read-modify-write's page fix-up and for the undocumented
// opcodes, cycle counts and lengths of all 256 opcodes, the held cycles of
// stopcycle(), halting opcodes and reset.
#include <gtest/gtest.h>

#include <vector>

#include "tests/test_cpu_harness.h"

using namespace cputest;

namespace {

// A byte stored straight into ram before the instruction runs, such as a pointer, a vector or an
// operand's old value.
struct Poke {
    u16 addr;
    u8 value;
};

// One instruction with its starting state and expected bus activity. A trace entry is a kind
// letter, the cycle, the address in hex and, where the row fixes the data too, a colon and the
// byte. R is a read, W a write, S a stack push and U a stack pull, so "W5=1234:FF" is a write of
// $FF to $1234 in cycle 5.
struct TraceCase {
    const char *what;
    u16 at;
    std::vector<u8> code;
    // The accumulator and status register have no column and keep the values Machine gives them.
    // Rows depend on that: PHP pushes $34, which is the starting status $24 with bit 4 set, and
    // the BNE rows branch because Z is clear in $24.
    u8 x, y, sp;
    std::vector<Poke> pokes;
    int cycles;
    const char *trace;  // accesses after the fetch cycle, in order
    // For straight-line code this is the start address plus the instruction's length; for jumps,
    // returns and taken branches it is the target. The branch at $20F0 with offset $0E gives $20F2
    // + $0E = $2100, which is another page and costs the fourth cycle.
    u16 pc_after;
};

// Program at $1000 unless the case needs a page edge. sp $FF unless stated.
const TraceCase kTraces[] = {
    // implied / immediate
    {"LDA #", 0x1000, {0xA9, 0x41}, 0, 0, 0xFF, {}, 2, "", 0x1002},
    {"INX", 0x1000, {0xE8}, 0, 0, 0xFF, {}, 2, "", 0x1001},
    // zero page
    {"ORA zp", 0x1000, {0x05, 0x10}, 0, 0, 0xFF, {}, 3, "R3=0010", 0x1002},
    {"STA zp", 0x1000, {0x85, 0x10}, 0, 0, 0xFF, {}, 3, "W3=0010", 0x1002},
    {"ASL zp", 0x1000, {0x06, 0x10}, 0, 0, 0xFF, {{0x10, 0x41}}, 5,
     "R3=0010:41 W4=0010:41 W5=0010:82", 0x1002},
    {"BIT zp reads in its last cycle", 0x1000, {0x24, 0x10}, 0, 0, 0xFF, {}, 3, "R3=0010", 0x1002},
    {"CMP zp", 0x1000, {0xC5, 0x10}, 0, 0, 0xFF, {}, 3, "R3=0010", 0x1002},
    {"CPX zp", 0x1000, {0xE4, 0x10}, 0, 0, 0xFF, {}, 3, "R3=0010", 0x1002},
    {"CPY zp", 0x1000, {0xC4, 0x10}, 0, 0, 0xFF, {}, 3, "R3=0010", 0x1002},
    // absolute
    {"LDA abs", 0x1000, {0xAD, 0x34, 0x12}, 0, 0, 0xFF, {}, 4, "R4=1234", 0x1003},
    {"STA abs", 0x1000, {0x8D, 0x34, 0x12}, 0, 0, 0xFF, {}, 4, "W4=1234", 0x1003},
    {"INC abs", 0x1000, {0xEE, 0x34, 0x12}, 0, 0, 0xFF, {{0x1234, 0xFF}}, 6,
     "R4=1234:FF W5=1234:FF W6=1234:00", 0x1003},
    {"DEC of a TED register writes it twice", 0x1000, {0xCE, 0x15, 0xFF}, 0, 0, 0xFF, {}, 6,
     "R4=FF15 W5=FF15 W6=FF15", 0x1003},
    {"BIT abs reads in its last cycle", 0x1000, {0x2C, 0x34, 0x12}, 0, 0, 0xFF, {}, 4, "R4=1234", 0x1003},
    {"CPX abs", 0x1000, {0xEC, 0x34, 0x12}, 0, 0, 0xFF, {}, 4, "R4=1234", 0x1003},
    {"CPY abs", 0x1000, {0xCC, 0x34, 0x12}, 0, 0, 0xFF, {}, 4, "R4=1234", 0x1003},
    // zero page,X / ,Y: the sum wraps inside page zero
    {"LDA zp,X", 0x1000, {0xB5, 0xF0}, 0x20, 0, 0xFF, {}, 4, "R4=0010", 0x1002},
    {"EOR zp,X", 0x1000, {0x55, 0xF0}, 0x20, 0, 0xFF, {}, 4, "R4=0010", 0x1002},
    {"CMP zp,X", 0x1000, {0xD5, 0xF0}, 0x20, 0, 0xFF, {}, 4, "R4=0010", 0x1002},
    {"ORA zp,X", 0x1000, {0x15, 0x10}, 1, 0, 0xFF, {}, 4, "R4=0011", 0x1002},
    {"AND zp,X", 0x1000, {0x35, 0x10}, 1, 0, 0xFF, {}, 4, "R4=0011", 0x1002},
    {"SBC zp,X", 0x1000, {0xF5, 0x10}, 1, 0, 0xFF, {}, 4, "R4=0011", 0x1002},
    {"STA zp,X", 0x1000, {0x95, 0x10}, 5, 0, 0xFF, {}, 4, "W4=0015", 0x1002},
    {"INC zp,X", 0x1000, {0xF6, 0x10}, 5, 0, 0xFF, {}, 6, "R4=0015 W5=0015 W6=0015", 0x1002},
    {"LDX zp,Y", 0x1000, {0xB6, 0xF0}, 0, 0x20, 0xFF, {}, 4, "R4=0010", 0x1002},
    {"STX zp,Y", 0x1000, {0x96, 0xF0}, 0, 0x20, 0xFF, {}, 4, "W4=0010", 0x1002},
    // absolute,X / ,Y
    {"LDA abs,X same page", 0x1000, {0xBD, 0xF0, 0x12}, 0x0F, 0, 0xFF, {}, 4, "R4=12FF", 0x1003},
    {"LDA abs,X page crossed", 0x1000, {0xBD, 0xF0, 0x12}, 0x20, 0, 0xFF, {}, 5, "R5=1310", 0x1003},
    {"LDA abs,X wraps at $FFFF", 0x1000, {0xBD, 0xF0, 0xFF}, 0x20, 0, 0xFF, {}, 5, "R5=0010", 0x1003},
    {"LDA abs,Y page crossed", 0x1000, {0xB9, 0xF0, 0x12}, 0, 0x20, 0xFF, {}, 5, "R5=1310", 0x1003},
    {"CMP abs,X same page", 0x1000, {0xDD, 0xF0, 0x12}, 0x0F, 0, 0xFF, {}, 4, "R4=12FF", 0x1003},
    {"CMP abs,X page crossed", 0x1000, {0xDD, 0xF0, 0x12}, 0x20, 0, 0xFF, {}, 5, "R5=1310", 0x1003},
    {"CMP abs,Y same page", 0x1000, {0xD9, 0xF0, 0x12}, 0, 0x0F, 0xFF, {}, 4, "R4=12FF", 0x1003},
    {"CMP abs,Y page crossed", 0x1000, {0xD9, 0xF0, 0x12}, 0, 0x20, 0xFF, {}, 5, "R5=1310", 0x1003},
    {"STA abs,X same page", 0x1000, {0x9D, 0xF0, 0x12}, 0x0F, 0, 0xFF, {}, 5, "W5=12FF", 0x1003},
    {"STA abs,X page crossed", 0x1000, {0x9D, 0xF0, 0x12}, 0x20, 0, 0xFF, {}, 5, "W5=1310", 0x1003},
    {"STA abs,Y page crossed", 0x1000, {0x99, 0xF0, 0x12}, 0, 0x20, 0xFF, {}, 5, "W5=1310", 0x1003},
    // read-modify-write abs,X: a read while the index is added (at the
    // address before the page fix-up), the real read, then both writes
    {"INC abs,X same page", 0x1000, {0xFE, 0xF0, 0x12}, 0x0F, 0, 0xFF, {{0x12FF, 0x41}}, 7,
     "R4=12FF R5=12FF:41 W6=12FF:41 W7=12FF:42", 0x1003},
    {"INC abs,X page crossed", 0x1000, {0xFE, 0xF0, 0x12}, 0x20, 0, 0xFF, {}, 7,
     "R4=1210 R5=1310 W6=1310 W7=1310", 0x1003},
    {"ROR abs,X wraps at $FFFF", 0x1000, {0x7E, 0xF0, 0xFF}, 0x20, 0, 0xFF, {}, 7,
     "R4=FF10 R5=0010 W6=0010 W7=0010", 0x1003},
    // (zero page,X): pointer bytes at p and p + 1, both in page zero
    {"LDA (zp,X)", 0x1000, {0xA1, 0x10}, 2, 0, 0xFF, {{0x12, 0x34}, {0x13, 0x12}}, 6,
     "R4=0012 R5=0013 R6=1234", 0x1002},
    {"LDA (zp,X) pointer at $FF", 0x1000, {0xA1, 0xF0}, 0x0F, 0, 0xFF,
     {{0xFF, 0x34}, {0x00, 0x12}, {0x100, 0x56}}, 6, "R4=00FF R5=0000 R6=1234", 0x1002},
    {"STA (zp,X)", 0x1000, {0x81, 0x10}, 2, 0, 0xFF, {{0x12, 0x34}, {0x13, 0x12}}, 6,
     "R4=0012 R5=0013 W6=1234", 0x1002},
    // (zero page),Y
    {"LDA (zp),Y pointer at $FF", 0x1000, {0xB1, 0xFF}, 0, 1, 0xFF,
     {{0xFF, 0x34}, {0x00, 0x12}, {0x100, 0x56}}, 5, "R3=00FF R4=0000 R5=1235", 0x1002},
    {"STA (zp),Y pointer at $FF", 0x1000, {0x91, 0xFF}, 0, 1, 0xFF,
     {{0xFF, 0x34}, {0x00, 0x12}, {0x100, 0x56}}, 6, "R3=00FF R4=0000 W6=1235", 0x1002},
    {"LDA (zp),Y page crossed", 0x1000, {0xB1, 0x10}, 0, 0xD0, 0xFF, {{0x10, 0x34}, {0x11, 0x12}}, 6,
     "R3=0010 R4=0011 R6=1304", 0x1002},
    {"STA (zp),Y same page", 0x1000, {0x91, 0x10}, 0, 1, 0xFF, {{0x10, 0x34}, {0x11, 0x12}}, 6,
     "R3=0010 R4=0011 W6=1235", 0x1002},
    {"STA (zp),Y page crossed", 0x1000, {0x91, 0x10}, 0, 0xD0, 0xFF, {{0x10, 0x34}, {0x11, 0x12}}, 6,
     "R3=0010 R4=0011 W6=1304", 0x1002},
    // stack
    {"PHA", 0x1000, {0x48}, 0, 0, 0xFF, {}, 3, "S3=01FF", 0x1001},
    {"PHP pushes bit 4 set", 0x1000, {0x08}, 0, 0, 0xFF, {}, 3, "S3=01FF:34", 0x1001},
    {"PLA", 0x1000, {0x68}, 0, 0, 0xFF, {}, 4, "U4=0100", 0x1001},
    {"PLP", 0x1000, {0x28}, 0, 0, 0xFF, {}, 4, "U4=0100", 0x1001},
    // control flow
    {"JSR pushes the address of its last byte", 0x1000, {0x20, 0x00, 0x30}, 0, 0, 0xFF, {}, 6,
     "S4=01FF:10 S5=01FE:02", 0x3000},
    {"RTS returns to the pulled address + 1", 0x1000, {0x60}, 0, 0, 0xFD, {{0x1FE, 0x02}, {0x1FF, 0x30}},
     6, "U4=01FE:02 U5=01FF:30", 0x3003},
    {"RTI", 0x1000, {0x40}, 0, 0, 0xFC, {{0x1FD, 0x00}, {0x1FE, 0x34}, {0x1FF, 0x12}}, 6,
     "U4=01FD U5=01FE U6=01FF", 0x1234},
    {"BRK", 0x1000, {0x00}, 0, 0, 0xFF, {{0xFFFE, 0x00}, {0xFFFF, 0x30}}, 7,
     "S3=01FF:10 S4=01FE:02 S5=01FD:34 R6=FFFE R7=FFFF", 0x3000},
    {"JMP abs", 0x1000, {0x4C, 0x00, 0x30}, 0, 0, 0xFF, {}, 3, "", 0x3000},
    {"JMP (ind) wraps inside the page", 0x1000, {0x6C, 0xFF, 0x12}, 0, 0, 0xFF,
     {{0x12FF, 0x00}, {0x1200, 0x30}, {0x1300, 0x40}}, 5, "R4=12FF R5=1200", 0x3000},
    {"branch taken to another page", 0x20F0, {0xD0, 0x0E}, 0, 0, 0xFF, {}, 4, "", 0x2100},
    {"branch taken, same page", 0x20F0, {0xD0, 0x00}, 0, 0, 0xFF, {}, 3, "", 0x20F2},
    {"branch taken backwards over a page", 0x2000, {0xD0, 0xFC}, 0, 0, 0xFF, {}, 4, "", 0x1FFE},
    {"branch not taken", 0x20F0, {0xF0, 0x0E}, 0, 0, 0xFF, {}, 2, "", 0x20F2},
    // undocumented opcodes with their own access patterns
    // undocumented read-modify-writes: the cycles of the documented ones,
    // and the same fixed count whether the page is crossed or not
    {"SLO zp", 0x1000, {0x07, 0x10}, 0, 0, 0xFF, {}, 5, "R3=0010 W4=0010 W5=0010", 0x1002},
    {"ISB zp", 0x1000, {0xE7, 0x10}, 0, 0, 0xFF, {}, 5, "R3=0010 W4=0010 W5=0010", 0x1002},
    {"DCP zp,X indexes by X", 0x1000, {0xD7, 0x10}, 3, 7, 0xFF, {}, 6, "R4=0013 W5=0013 W6=0013",
     0x1002},
    {"SLO abs", 0x1000, {0x0F, 0x34, 0x12}, 0, 0, 0xFF, {}, 6, "R4=1234 W5=1234 W6=1234", 0x1003},
    {"RLA abs", 0x1000, {0x2F, 0x34, 0x12}, 0, 0, 0xFF, {}, 6, "R4=1234 W5=1234 W6=1234", 0x1003},
    {"SLO abs,X crossed", 0x1000, {0x1F, 0xF0, 0x12}, 0x20, 0, 0xFF, {}, 7,
     "R4=1210 R5=1310 W6=1310 W7=1310", 0x1003},
    {"RLA abs,X same page", 0x1000, {0x3F, 0xF0, 0x12}, 0x0F, 0, 0xFF, {}, 7,
     "R4=12FF R5=12FF W6=12FF W7=12FF", 0x1003},
    {"DCP abs,Y crossed", 0x1000, {0xDB, 0xF0, 0x12}, 0, 0x20, 0xFF, {}, 7,
     "R4=1210 R5=1310 W6=1310 W7=1310", 0x1003},
    {"RLA (zp,X)", 0x1000, {0x23, 0x10}, 2, 0, 0xFF, {{0x12, 0x34}, {0x13, 0x12}}, 8,
     "R4=0012 R5=0013 R6=1234 W7=1234 W8=1234", 0x1002},
    {"DCP (zp,X)", 0x1000, {0xC3, 0x10}, 2, 0, 0xFF, {{0x12, 0x34}, {0x13, 0x12}}, 8,
     "R4=0012 R5=0013 R6=1234 W7=1234 W8=1234", 0x1002},
    {"ISB (zp),Y crossed", 0x1000, {0xF3, 0x10}, 0, 0xD0, 0xFF, {{0x10, 0x34}, {0x11, 0x12}}, 8,
     "R3=0010 R4=0011 R5=1204 R6=1304 W7=1304 W8=1304", 0x1002},
    {"SRE (zp),Y same page", 0x1000, {0x53, 0x10}, 0, 1, 0xFF, {{0x10, 0x34}, {0x11, 0x12}}, 8,
     "R3=0010 R4=0011 R5=1235 R6=1235 W7=1235 W8=1235", 0x1002},
    {"LAX zp,Y indexes by Y", 0x1000, {0xB7, 0x10}, 7, 3, 0xFF, {}, 4, "R4=0013", 0x1002},
    {"LAX zp", 0x1000, {0xA7, 0x10}, 0, 0, 0xFF, {}, 3, "R3=0010", 0x1002},
    {"SAX (zp,X)", 0x1000, {0x83, 0x10}, 2, 0, 0xFF, {{0x12, 0x34}, {0x13, 0x12}}, 6,
     "R4=0012 R5=0013 W6=1234", 0x1002},
    {"SHA (zp),Y crossed", 0x1000, {0x93, 0x10}, 0, 0xD0, 0xFF, {{0x10, 0x34}, {0x11, 0x12}}, 7,
     "R3=0010 R4=0011 R7=1305 W7=1304", 0x1002},
    {"TAS abs,Y same page", 0x1000, {0x9B, 0xF0, 0x12}, 0, 0x0F, 0xFF, {}, 5, "R5=1300 W5=12FF",
     0x1003},
    {"TAS abs,Y crossed", 0x1000, {0x9B, 0xF0, 0x12}, 0, 0x20, 0xFF, {}, 6, "R6=1311 W6=1310", 0x1003},
    {"SHA abs,Y", 0x1000, {0x9F, 0xF0, 0x12}, 0, 0x0F, 0xFF, {}, 5, "W5=12FF", 0x1003},
    {"SHY abs,X", 0x1000, {0x9C, 0xF0, 0x12}, 0x0F, 0, 0xFF, {}, 5, "W5=12FF", 0x1003},
    {"SHX abs,Y", 0x1000, {0x9E, 0xF0, 0x12}, 0, 0x0F, 0xFF, {}, 5, "W5=12FF", 0x1003},
    {"NOP abs,X makes no access", 0x1000, {0x1C, 0xF0, 0x12}, 0x20, 0, 0xFF, {}, 5, "", 0x1003},
    {"NOP zp makes no access", 0x1000, {0x04, 0x10}, 0, 0, 0xFF, {}, 3, "", 0x1002},
};

TEST(CpuTiming, BusTraces) {
    for (const TraceCase &c : kTraces) {
        SCOPED_TRACE(c.what);
        // A new machine for each row keeps memory and registers changed by one instruction from
        // reaching the next.
        Machine mc;
        CPU &cpu = *mc.cpu;
        for (size_t i = 0; i < c.code.size(); i++) mc.mem->ram[c.at + i] = c.code[i];
        // The pokes go in after the code, so a poke to the same address would win. Both bypass the
        // bus and therefore the memory map.
        for (const Poke &p : c.pokes) mc.mem->ram[p.addr] = p.value;
        cpu.pc = c.at;
        cpu.xr = c.x;
        cpu.yr = c.y;
        cpu.sp = c.sp;
        int n = mc.step_traced();
        EXPECT_EQ(n, c.cycles);
        EXPECT_EQ(cpu.pc, c.pc_after);

        // The fetch cycle reads the opcode and the two bytes after it.
        const auto &log = TraceBus::log;
        // This has to be an ASSERT, because the loop below indexes the first three entries and the
        // copy after it starts at the fourth.
        ASSERT_GE(log.size(), 3u);
        // The three reads happen whatever the instruction's length, so even the one-byte INX is
        // expected to read $1000, $1001 and $1002 in cycle 1. No row starts close enough to $FFFF
        // for c.at + i to need wrapping; the next test covers that.
        for (int i = 0; i < 3; i++) {
            EXPECT_EQ(log[i].cycle, 1u);
            EXPECT_EQ(log[i].kind, 'R');
            EXPECT_EQ(log[i].addr, u32(c.at + i));
        }
        std::vector<Access> rest(log.begin() + 3, log.end());
        // As an example, INC $12F0,X with X = $20 adds $F0 + $20 = $110. The low byte $10 with the
        // old high byte gives the early read R4=1210; the carry then makes $1310, the address of
        // the real read in cycle 5 and the writes in cycles 6 and 7.
        EXPECT_TRUE(same_trace(rest, c.trace)) << "want " << c.trace << "\n got " << show(rest);
    }
}

TEST(CpuTiming, FetchAtFFFFWrapsToZero) {
    Machine mc;
    // LDA # uses one operand byte, so the $99 at $0001 is fetched but not used. The program
    // counter moves from $FFFF by two and must be kept to 16 bits, giving $0001 and not $10001.
    mc.poke(0xFFFF, {0xA9});  // LDA #$42 with its operand at $0000
    mc.poke(0x0000, {0x42, 0x99});
    mc.cpu->pc = 0xFFFF;
    EXPECT_EQ(mc.step_traced(), 2);
    EXPECT_EQ(mc.cpu->ac, 0x42);
    EXPECT_EQ(mc.cpu->pc, 0x0001u);
    // show() puts a space after each access, hence the one at the end of the string.
    EXPECT_EQ(show(TraceBus::log), "R1=FFFF:A9 R1=0000:42 R1=0001:99 ");
}

// Cycle counts without page crossing (X = Y = 0, operands $10 $00) with
// st = $24, so BPL, BVC, BCC and BNE branch (to the same page) and the
// others do not; 0 marks the halting opcodes.
const u8 kCycles[256] = {
    7, 6, 0, 8, 3, 3, 5, 5, 3, 2, 2, 2, 4, 4, 6, 6,  // $00
    3, 5, 0, 8, 4, 4, 6, 6, 2, 4, 2, 7, 4, 4, 7, 7,  // $10
    6, 6, 0, 8, 3, 3, 5, 5, 4, 2, 2, 2, 4, 4, 6, 6,  // $20
    2, 5, 0, 8, 4, 4, 6, 6, 2, 4, 2, 7, 4, 4, 7, 7,  // $30
    6, 6, 0, 8, 3, 3, 5, 5, 3, 2, 2, 2, 3, 4, 6, 6,  // $40
    3, 5, 0, 8, 4, 4, 6, 6, 2, 4, 2, 7, 4, 4, 7, 7,  // $50
    6, 6, 0, 8, 3, 3, 5, 5, 4, 2, 2, 2, 5, 4, 6, 6,  // $60
    2, 5, 0, 8, 4, 4, 6, 6, 2, 4, 2, 7, 4, 4, 7, 7,  // $70
    2, 6, 2, 6, 3, 3, 3, 3, 2, 2, 2, 2, 4, 4, 4, 4,  // $80
    3, 6, 0, 6, 4, 4, 4, 4, 2, 5, 2, 5, 5, 5, 5, 5,  // $90
    2, 6, 2, 6, 3, 3, 3, 3, 2, 2, 2, 2, 4, 4, 4, 4,  // $A0
    2, 5, 0, 5, 4, 4, 4, 4, 2, 4, 2, 4, 4, 4, 4, 4,  // $B0
    2, 6, 2, 8, 3, 3, 5, 5, 2, 2, 2, 2, 4, 4, 6, 6,  // $C0
    3, 5, 0, 8, 4, 4, 6, 6, 2, 4, 2, 7, 4, 4, 7, 7,  // $D0
    2, 6, 2, 8, 3, 3, 5, 5, 2, 2, 2, 2, 4, 4, 6, 6,  // $E0
    2, 5, 0, 8, 4, 4, 6, 6, 2, 4, 2, 7, 4, 4, 7, 7,  // $F0
};
// Instruction lengths in bytes, laid out like the cycle table. Entries for the halting opcodes and
// for those in changes_flow() are not compared, since the program counter does not simply move
// past the instruction there.
const u8 kLength[256] = {
    1, 2, 1, 2, 2, 2, 2, 2, 1, 2, 1, 2, 3, 3, 3, 3,  // $00
    2, 2, 1, 2, 2, 2, 2, 2, 1, 3, 1, 3, 3, 3, 3, 3,  // $10
    3, 2, 1, 2, 2, 2, 2, 2, 1, 2, 1, 2, 3, 3, 3, 3,  // $20
    2, 2, 1, 2, 2, 2, 2, 2, 1, 3, 1, 3, 3, 3, 3, 3,  // $30
    1, 2, 1, 2, 2, 2, 2, 2, 1, 2, 1, 2, 3, 3, 3, 3,  // $40
    2, 2, 1, 2, 2, 2, 2, 2, 1, 3, 1, 3, 3, 3, 3, 3,  // $50
    1, 2, 1, 2, 2, 2, 2, 2, 1, 2, 1, 2, 3, 3, 3, 3,  // $60
    2, 2, 1, 2, 2, 2, 2, 2, 1, 3, 1, 3, 3, 3, 3, 3,  // $70
    2, 2, 2, 2, 2, 2, 2, 2, 1, 2, 1, 2, 3, 3, 3, 3,  // $80
    2, 2, 1, 2, 2, 2, 2, 2, 1, 3, 1, 3, 3, 3, 3, 3,  // $90
    2, 2, 2, 2, 2, 2, 2, 2, 1, 2, 1, 2, 3, 3, 3, 3,  // $A0
    2, 2, 1, 2, 2, 2, 2, 2, 1, 3, 1, 3, 3, 3, 3, 3,  // $B0
    2, 2, 2, 2, 2, 2, 2, 2, 1, 2, 1, 2, 3, 3, 3, 3,  // $C0
    2, 2, 1, 2, 2, 2, 2, 2, 1, 3, 1, 3, 3, 3, 3, 3,  // $D0
    2, 2, 2, 2, 2, 2, 2, 2, 1, 2, 1, 2, 3, 3, 3, 3,  // $E0
    2, 2, 1, 2, 2, 2, 2, 2, 1, 3, 1, 3, 3, 3, 3, 3,  // $F0
};

// Names the opcodes after which the program counter is not the start plus the length. The other
// four branches, $30, $70, $B0 and $F0, are left out on purpose: with st = $24 the flags N, V, C
// and Z are clear, so they fall through and their length of 2 can be checked.
bool changes_flow(u8 op) {
    switch (op) {
    case 0x00: case 0x20: case 0x40: case 0x4C: case 0x60: case 0x6C:
    case 0x10: case 0x50: case 0x90: case 0xD0:  // the branches taken here
        return true;
    default:
        return false;
    }
}

TEST(CpuTiming, EveryOpcodeCyclesAndLength) {
    for (int op = 0; op < 256; op++) {
        SCOPED_TRACE(testing::Message() << "opcode $" << std::hex << op);
        Machine mc;
        // The same two operand bytes serve each addressing form: $10 is a zero page address, an
        // immediate value or a branch offset, and $10 $00 is the absolute address $0010. A taken
        // branch goes to $1002 + $10 = $1012, still in the same page.
        mc.poke(0x1000, {u8(op), 0x10, 0x00});
        mc.cpu->pc = 0x1000;
        int n = mc.step();
        // For a halting opcode step() has to return 0, the table's mark for an instruction that
        // does not finish.
        EXPECT_EQ(n, kCycles[op]);
        if (kCycles[op] == 0) {
            EXPECT_EQ(mc.cpu->pc, 0x1001u);  // halted just after the opcode
        } else if (!changes_flow(u8(op))) {
            EXPECT_EQ(mc.cpu->pc, 0x1000u + kLength[op]);
        }
    }
}

// stopcycle(): which cycle of which instruction gets through while the TED
// holds the bus.
struct HeldCase {
    // Printed through SCOPED_TRACE when a row fails.
    const char *what;
    std::vector<u8> code;
    // The cycle about to run when the bus is taken away; the cycles before it have been done
    // normally by process().
    u32 at_cycle;
    const char *trace;  // "" = held: no access, cycle unchanged
    // Equal to at_cycle when the processor was held, one more when the cycle went through, and 1
    // when that cycle finished the instruction and a fetch comes next.
    u32 cycle_after;
};

// The writes of documented stores and read-modify-writes go through, while reads, the PHA push and
// the writes of undocumented opcodes wait. An empty trace does not by itself mean held: cycle 5 of
// STA (zp),Y makes no access and still moves on to 6. The indirect rows write to $FFFF because the
// reset pattern has $FF at both $10 and $11, the two pointer bytes.
const HeldCase kHeld[] = {
    {"instruction start", {0x85, 0x10}, 1, "", 1},
    {"read cycle of LDA abs", {0xAD, 0x34, 0x12}, 4, "", 4},
    {"internal cycle of STA abs", {0x8D, 0x34, 0x12}, 3, "", 3},
    {"write of STA zp ends it", {0x85, 0x10}, 3, "W3=0010", 1},
    {"write of STA abs", {0x8D, 0x34, 0x12}, 4, "W4=1234", 1},
    {"write of STA abs,X", {0x9D, 0x34, 0x12}, 5, "W5=1234", 1},
    {"write of STA (zp,X)", {0x81, 0x10}, 6, "W6=FFFF", 1},
    {"STA (zp),Y bus-less cycle 5", {0x91, 0x10}, 5, "", 6},
    {"STA (zp),Y write", {0x91, 0x10}, 6, "W6=FFFF", 1},
    {"STX zp,Y write", {0x96, 0x10}, 4, "W4=0010", 1},
    {"read of INC zp", {0xE6, 0x10}, 3, "", 3},
    {"first write of INC zp", {0xE6, 0x10}, 4, "W4=0010", 5},
    {"second write of INC zp", {0xE6, 0x10}, 5, "W5=0010", 1},
    {"read while ROR abs,X adds the index", {0x7E, 0x34, 0x12}, 4, "", 4},
    {"read of ROR abs,X", {0x7E, 0x34, 0x12}, 5, "", 5},
    {"writes of ROR abs,X", {0x7E, 0x34, 0x12}, 6, "W6=1234", 7},
    {"ASL zp,X first write", {0x16, 0x10}, 5, "W5=0010", 6},
    {"push of PHA", {0x48}, 3, "", 3},
    {"undocumented SAX zp", {0x87, 0x10}, 3, "", 3},
    {"undocumented SLO zp", {0x07, 0x10}, 4, "", 4},
    {"undocumented SHY abs,X", {0x9C, 0x34, 0x12}, 5, "", 5},
};

TEST(CpuTiming, StopcycleCompletesOnlyListedWrites) {
    for (const HeldCase &c : kHeld) {
        SCOPED_TRACE(c.what);
        Machine mc;
        for (size_t i = 0; i < c.code.size(); i++) mc.mem->ram[0x1000 + i] = c.code[i];
        mc.cpu->pc = 0x1000;
        while (mc.cpu->cycle != c.at_cycle) mc.cpu->process();
        // The accesses made on the way to the tested cycle would otherwise be compared with the
        // row's trace. For at_cycle 1 the loop above does nothing, and the fetch itself is what
        // gets held.
        TraceBus::log.clear();
        mc.held_traced();
        EXPECT_TRUE(same_trace(TraceBus::log, c.trace)) << show(TraceBus::log);
        EXPECT_EQ(mc.cpu->cycle, c.cycle_after);
    }
}

TEST(CpuTiming, StopcycleWriteMatchesProcess) {
    // INC zp completed entirely by stopcycle() in its write cycles gives the
    // same memory and flags as process().
    Machine a, b;
    // Both machines get the same program and data. INC turns $7F into $80, which sets N, so a
    // stopcycle() that stored the result but left the flags alone would differ in st.
    for (Machine *mc : {&a, &b}) {
        mc->poke(0x1000, {0xE6, 0x10});
        mc->mem->ram[0x10] = 0x7F;
        mc->cpu->pc = 0x1000;
    }
    // Fetch, operand and read cycles run normally on both, leaving each at cycle 4, the first of
    // the two writes. From there a finishes with process() and b with stopcycle().
    for (int i = 0; i < 3; i++) a.cpu->process(), b.cpu->process();
    a.cpu->process();
    a.cpu->process();
    b.cpu->stopcycle();
    b.cpu->stopcycle();
    // The second write ends the instruction, so the count must be back at the fetch cycle.
    EXPECT_EQ(b.cpu->cycle, 1u);
    EXPECT_EQ(a.mem->ram[0x10], 0x80);
    EXPECT_EQ(b.mem->ram[0x10], 0x80);
    EXPECT_EQ(a.cpu->st, b.cpu->st);
}

TEST(CpuHalt, JamStopsForGoodAndResetRecovers) {
    // These are the twelve opcodes with a 0 in kCycles.
    for (u8 op : {0x02, 0x12, 0x22, 0x32, 0x42, 0x52, 0x62, 0x72, 0x92, 0xB2, 0xD2, 0xF2}) {
        SCOPED_TRACE(int(op));
        Machine mc;
        // The $EA after the halting opcode is a NOP. If execution ever resumed, it would be
        // fetched and the program counter would leave $1001.
        mc.poke(0x1000, {op, 0xEA});
        // Gives a wrongly served interrupt a definite target, $3000, away from the address where
        // the processor must stay.
        mc.poke(0xFFFE, {0x00, 0x30});
        mc.cpu->pc = 0x1000;
        mc.cpu->st = 0x20;  // I clear
        mc.mem->ram[0xFF09] = 0x80;  // an active interrupt line is never served
        // The halting opcode's own fetch does use the bus, so it is run first and dropped from the
        // log; after it the log must stay empty.
        mc.cpu->process();
        TraceBus::log.clear();
        // Held and normal cycles alternate, because a halted processor must stay off the bus
        // through both entry points.
        for (int i = 0; i < 1000; i++) mc.held_traced(), mc.step_traced();
        EXPECT_TRUE(TraceBus::log.empty()) << show(TraceBus::log);
        EXPECT_EQ(mc.cpu->pc, 0x1001u);
        // The cycle count keeps rising while halted, which is why its upper end has a test of its
        // own below.
        EXPECT_GT(mc.cpu->cycle, 1000u);
        // Serving an interrupt would have pushed three bytes and left sp at $FC.
        EXPECT_EQ(mc.cpu->sp, 0xFF);

        mc.cpu->reset();
        EXPECT_EQ(mc.cpu->cycle, 1u);
        mc.cpu->process();
        EXPECT_EQ(mc.cpu->cycle, 2u);
    }
}

TEST(CpuHalt, HaltedCycleCountNeverWrapsToAFetch) {
    Machine mc;
    mc.poke(0x1000, {0x02});
    mc.cpu->pc = 0x1000;
    mc.cpu->process();
    // Cycle 1 is the fetch, so a count that wrapped would restart the processor. From $FFFFFFFE
    // the calls would lead to $FFFFFFFF, 0 and 1, and the fourth would fetch at $1001 and move pc
    // to $1002. Four calls are therefore just enough to show it; the count must stop at $FFFFFFFF.
    mc.cpu->cycle = 0xFFFFFFFEu;
    for (int i = 0; i < 4; i++) mc.cpu->process();
    EXPECT_EQ(mc.cpu->cycle, 0xFFFFFFFFu);
    EXPECT_EQ(mc.cpu->pc, 0x1001u);
}

TEST(CpuReset, RegistersRamPatternAndRom) {
    Machine mc;
    MEM &m = *mc.mem;
    CPU &cpu = *mc.cpu;
    // The registers, the cycle count and the ROM selection are all moved away from their reset
    // values first, so a field that reset() skipped would be noticed.
    cpu.ac = cpu.xr = cpu.yr = 0x55;
    cpu.sp = 0x10;
    cpu.st = 0xFF;
    cpu.cycle = 5;
    m.wrt(0xFDD5, 0);  // another ROM bank
    cpu.reset();
    EXPECT_EQ(cpu.sp, 0xFF);
    EXPECT_EQ(cpu.st, 0x24);
    EXPECT_EQ(cpu.ac, 0);
    EXPECT_EQ(cpu.xr, 0);
    EXPECT_EQ(cpu.yr, 0);
    EXPECT_EQ(cpu.cycle, 1u);
    // A byte is $FF when bits 7 and 1 of its address are equal, and 0 otherwise. $0000 has both
    // clear and $0082 both set, giving $FF; $0002 and $0080 have one of the two set, giving 0.
    // $FF09 follows the same rule, so the pattern also covers the register page in ram.
    EXPECT_EQ(m.ram[0x0000], 0xFF);
    EXPECT_EQ(m.ram[0x0001], 0xFF);
    EXPECT_EQ(m.ram[0x0002], 0x00);
    EXPECT_EQ(m.ram[0x0080], 0x00);
    EXPECT_EQ(m.ram[0x0082], 0xFF);
    EXPECT_EQ(m.ram[0xFF09], 0xFF);
    EXPECT_EQ(m.rammode, 0);
    // Compares pointers, so bank 0 must really be selected and not merely hold equal bytes.
    EXPECT_EQ(m.curlorom, m.romlo[0]);
    EXPECT_EQ(m.curhirom, m.romhi[0]);
    // The start address is taken low byte first from offset $3FFC of the high ROM, which the
    // processor sees at $FFFC with that ROM at $C000.
    EXPECT_EQ(cpu.pc, u32(m.romhi[0][0x3FFC] | m.romhi[0][0x3FFD] << 8));
    // the whole pattern, page by page
    int bad = 0;
    // Mismatches are counted and checked once, so a broken pattern gives one failure instead of
    // thousands.
    for (u32 a = 0; a < 0x10000; a++)
        bad += m.ram[a] != (((a >> 7) & 1) == ((a >> 1) & 1) ? 0xFF : 0x00);
    EXPECT_EQ(bad, 0);
}

}  // namespace

namespace {

// The plain bus hands the fetch its three bytes from one page lookup where
// it can; at every address, in ROM and RAM mode, the fetch must still see
// what three separate reads see: across page ends, from ROM into the
// $FC00 page, into the drive port and TED registers, and round $FFFF.
TEST(CpuFetch, FetchSeesTheBytesOfThreeReadsEverywhere) {
    Machine mc;
    MEM &m = *mc.mem;
    CPU &cpu = *mc.cpu;
    for (int b = 0; b < 4; b++)
        for (u32 i = 0; i < u32(ROMBANK); i++) {
            // The contents depend on the offset, its page and the bank, and differ between low and
            // high ROM, so a byte fetched from a neighbouring address, the wrong page or the wrong
            // bank is likely to be noticed.
            m.romlo[b][i] = u8(i * 3 + (i >> 8) + b);
            m.romhi[b][i] = u8(i * 11 + (i >> 8) + b + 0x40);
        }
    // $FF00 to $FF3F is left out because the TED registers keep their state in that part of ram,
    // as the interrupt line at $FF09 in the halt test shows; filling it would change the machine's
    // setup.
    for (u32 a = 0; a < 0x10000; a++)
        if (a < 0xFF00 || a >= 0xFF40) m.ram[a] = u8(a ^ (a >> 8) ^ 0xA5);
    m.wrt(0xFDD6, 0);
    // Writing to $FF3E brings in the ROMs and writing to $FF3F brings in RAM. The address does the
    // switching, so the value written does not matter.
    for (u32 mode : {0xFF3Eu, 0xFF3Fu}) {
        m.wrt(mode, 0);
        int bad = 0;
        for (u32 a = 0; a < 0x10000; a++) {
            // Puts the processor at the start of a fetch for each address. The opcode left by the
            // previous address is dropped, cycle 1 makes process() fetch, and clearing irqpending
            // keeps an interrupt from taking the fetch's place.
            cpu.opcode = 0;
            cpu.cycle = 1;
            cpu.irqpending = 0;
            cpu.pc = a;
            cpu.process();
            // The reference bytes go through the ordinary read path in the same memory mode. For a
            // = $FFFF the last two arguments are $10000 and $10001, which have to mean $0000 and
            // $0001.
            const u8 op = m.read(a), lo = m.read(a + 1), hi = m.read(a + 2);
            // The fetch cycle already joins both operand bytes into ea, low byte first, whatever
            // the opcode: $34 and $12 give $1234.
            bad += cpu.opcode != op || cpu.oplo != lo || cpu.ea != (lo | u32(hi) << 8);
            // After the fetch cycle pc has passed the opcode alone, although three bytes were
            // read, and it wraps from $FFFF to 0.
            bad += cpu.pc != ((a + 1) & 0xFFFF);
        }
        EXPECT_EQ(bad, 0) << std::hex << mode;
    }
}

}  // namespace
