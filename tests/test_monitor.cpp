// The built-in machine-code monitor (function ROM, low bank 1) on a machine
// with the built-in KERNAL and BASIC: its ways in (MONITOR, BRK, RUN/STOP
// held at reset) and out (X, G), the assembler and disassembler over every
// documented opcode, the memory commands, and L/S/V through the drive.
//
// Lines are typed through the KERNAL's keyboard queue, as in test_basic;
// the monitor reads them back from the screen, so what the tests type can
// also be edited lines already on the screen.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "k4_tempdir.h"
#include "k4_machine.h"
#include "machine/cpu.h"
#include "machine/tedmem.h"
#include "peripherals/archdep.h"

namespace {

constexpr u32 kScreen = 0x0C00;
constexpr int kStop = 63;

struct Mon : K4Machine {
    explicit Mon(bool stop_held = false, const char *bank1 = "") {
        boot([&](MEM &mem) {
            strcpy(mem.romloname[1], bank1);
            if (stop_held) mem.keys.pushkey(kStop);
        });
        if (stop_held) {
            m->keys.releasekey(kStop);
            frames(4);
        }
    }
    void wait_queue() {
        for (int w = 0; w < 500 && m->ram[0xEF] != 0; w++) frames(1);
    }
    // PETSCII into the keyboard queue, ten at a time; '\r' is RETURN.
    void type(const std::string &s, int settle = 10) { K4Machine::type(s, settle); }
    // A line on a cleared screen: the command is row 0, its output below.
    void cmd(const std::string &line, int settle = 10) { type("\x93" + line + "\r", settle); }
    u8 code(int row, int col) const { return m->ram[kScreen + 40 * row + col]; }
    int row_of(const std::string &t, int from = 0) const {
        for (int r = from; r < 25; r++)
            if (text(r) == t) return r;
        return -1;
    }
    void poke(u32 a, const std::vector<u8> &bytes) {
        for (size_t i = 0; i < bytes.size(); i++) m->ram[a + i] = bytes[i];
    }
    std::vector<u8> peek(u32 a, size_t n) const { return std::vector<u8>(m->ram + a, m->ram + a + n); }
    // The cursor's row, once the monitor waits on it with `want` typed ahead.
    bool ahead(const std::string &want, int bound = 400) {
        for (int i = 0; i < bound; i++) {
            if (m->ram[0xEF] == 0 && text(m->ram[0xCD]) == want && m->ram[0xCA] == want.size() + 1) return true;
            frames(1);
        }
        return false;
    }
};

std::string hex(unsigned v, int digits) {
    char b[8];
    snprintf(b, sizeof b, "%0*X", digits, v);
    return b;
}

Mon *in_monitor() {
    Mon *b = new Mon;
    b->type("MONITOR\r");
    return b;
}

TEST(Monitor, EntersFromBasicShowsRegistersAndLeavesToReady) {
    std::unique_ptr<Mon> b(in_monitor());
    int r = b->row_of("MONITOR");
    ASSERT_GE(r, 0);
    EXPECT_EQ(b->text(r + 1), "    PC SR AC XR YR SP");
    std::string regs = b->text(r + 2);
    ASSERT_EQ(regs.size(), 21u) << regs;
    EXPECT_EQ(regs.substr(0, 2), "; ");
    EXPECT_EQ(regs.substr(19), hex(b->m->ram[0x0558], 2)) << "SP under its name";
    EXPECT_EQ(b->m->ram[0x9A], 0xC0) << "monitor messages";
    EXPECT_EQ(b->m->ram[0xFB], 1) << "the function ROM's bank while it runs";
    EXPECT_EQ(b->m->curlorom, b->m->romlo[1]);

    b->type("X\r", 20);
    EXPECT_EQ(b->text(b->m->ram[0xCD] - 1), "READY.");
    EXPECT_EQ(b->m->ram[0xFB], 0);
    b->type("PRINT 6*7\r", 20);
    EXPECT_GE(b->row_of(" 42"), 0) << "BASIC runs on after X";
}

// Every documented opcode: "mnemonic (opcode mode)..." per line.
const char *const kOpcodes[] = {
    "ADC 69 IMM 65 ZP 75 ZPX 6D ABS 7D ABSX 79 ABSY 61 INDX 71 INDY",
    "AND 29 IMM 25 ZP 35 ZPX 2D ABS 3D ABSX 39 ABSY 21 INDX 31 INDY",
    "ASL 0A ACC 06 ZP 16 ZPX 0E ABS 1E ABSX",
    "BCC 90 REL", "BCS B0 REL", "BEQ F0 REL", "BIT 24 ZP 2C ABS", "BMI 30 REL", "BNE D0 REL",
    "BPL 10 REL", "BRK 00 IMP", "BVC 50 REL", "BVS 70 REL", "CLC 18 IMP", "CLD D8 IMP",
    "CLI 58 IMP", "CLV B8 IMP",
    "CMP C9 IMM C5 ZP D5 ZPX CD ABS DD ABSX D9 ABSY C1 INDX D1 INDY",
    "CPX E0 IMM E4 ZP EC ABS", "CPY C0 IMM C4 ZP CC ABS", "DEC C6 ZP D6 ZPX CE ABS DE ABSX",
    "DEX CA IMP", "DEY 88 IMP",
    "EOR 49 IMM 45 ZP 55 ZPX 4D ABS 5D ABSX 59 ABSY 41 INDX 51 INDY",
    "INC E6 ZP F6 ZPX EE ABS FE ABSX", "INX E8 IMP", "INY C8 IMP", "JMP 4C ABS 6C IND",
    "JSR 20 ABS",
    "LDA A9 IMM A5 ZP B5 ZPX AD ABS BD ABSX B9 ABSY A1 INDX B1 INDY",
    "LDX A2 IMM A6 ZP B6 ZPY AE ABS BE ABSY", "LDY A0 IMM A4 ZP B4 ZPX AC ABS BC ABSX",
    "LSR 4A ACC 46 ZP 56 ZPX 4E ABS 5E ABSX", "NOP EA IMP",
    "ORA 09 IMM 05 ZP 15 ZPX 0D ABS 1D ABSX 19 ABSY 01 INDX 11 INDY",
    "PHA 48 IMP", "PHP 08 IMP", "PLA 68 IMP", "PLP 28 IMP",
    "ROL 2A ACC 26 ZP 36 ZPX 2E ABS 3E ABSX", "ROR 6A ACC 66 ZP 76 ZPX 6E ABS 7E ABSX",
    "RTI 40 IMP", "RTS 60 IMP",
    "SBC E9 IMM E5 ZP F5 ZPX ED ABS FD ABSX F9 ABSY E1 INDX F1 INDY",
    "SEC 38 IMP", "SED F8 IMP", "SEI 78 IMP",
    "STA 85 ZP 95 ZPX 8D ABS 9D ABSX 99 ABSY 81 INDX 91 INDY",
    "STX 86 ZP 96 ZPY 8E ABS", "STY 84 ZP 94 ZPX 8C ABS",
    "TAX AA IMP", "TAY A8 IMP", "TSX BA IMP", "TXA 8A IMP", "TXS 9A IMP", "TYA 98 IMP",
};

struct Instr {
    u32 addr;
    std::string typed;         // what the A line holds after the address
    std::string listed;        // the D line
    std::vector<u8> bytes;
};

// The instructions of the table one after the other from `base`, with
// operands that differ from line to line.
std::vector<Instr> program(u32 base) {
    std::vector<Instr> out;
    u32 addr = base;
    int i = 0;
    for (const char *row : kOpcodes) {
        std::istringstream in(row);
        std::string mnem, op, mode;
        in >> mnem;
        while (in >> op >> mode) {
            Instr ins;
            ins.addr = addr;
            ins.bytes.push_back(u8(std::stoul(op, nullptr, 16)));
            unsigned v = (0x11 + 13 * i) & 0xFF, w = (0x1234 + 0x0101 * i) & 0xFFFF;
            std::string opnd, shown;
            if (mode == "IMP") {
            } else if (mode == "ACC") {
                opnd = "A";  // the listing leaves it off
            } else if (mode == "REL") {
                int off = i % 2 ? -0x40 : 0x25;
                opnd = "$" + hex((addr + 2 + off) & 0xFFFF, 4);
                ins.bytes.push_back(u8(off));
            } else {
                bool word = mode == "ABS" || mode == "ABSX" || mode == "ABSY" || mode == "IND";
                std::string num = "$" + (word ? hex(w, 4) : hex(v, 2));
                if (mode == "IMM") opnd = "#" + num;
                else if (mode == "ZPX" || mode == "ABSX") opnd = num + ",X";
                else if (mode == "ZPY" || mode == "ABSY") opnd = num + ",Y";
                else if (mode == "INDX") opnd = "(" + num + ",X)";
                else if (mode == "INDY") opnd = "(" + num + "),Y";
                else if (mode == "IND") opnd = "(" + num + ")";
                else opnd = num;
                ins.bytes.push_back(u8(word ? w : v));
                if (word) ins.bytes.push_back(u8(w >> 8));
            }
            shown = mode == "ACC" ? "" : opnd;
            ins.typed = mnem + (opnd.empty() ? "" : " " + opnd);
            std::string b;
            for (int k = 0; k < 3; k++) b += k < int(ins.bytes.size()) ? hex(ins.bytes[k], 2) + " " : "   ";
            ins.listed = ". " + hex(addr, 4) + "  " + b + " " + mnem + (shown.empty() ? "" : " " + shown);
            ins.listed = ins.listed.substr(0, ins.listed.find_last_not_of(' ') + 1);
            addr += u32(ins.bytes.size());
            out.push_back(ins);
            i++;
        }
    }
    return out;
}

TEST(Monitor, AssemblesAndDisassemblesEveryDocumentedOpcode) {
    std::unique_ptr<Mon> b(in_monitor());
    std::vector<Instr> prog = program(0x3000);
    ASSERT_EQ(prog.size(), 151u);

    // A: the first line whole, then the monitor types "A addr " ahead;
    // each line is shown again with its bytes, as the listing shows it
    // but with A for the dot
    b->type("A 3000 ", 0);
    for (size_t k = 0; k <= prog.size(); k++) {
        u32 addr = k < prog.size() ? prog[k].addr : prog[k - 1].addr + u32(prog[k - 1].bytes.size());
        std::string at = "A " + hex(addr, 4);
        ASSERT_TRUE(b->ahead(at)) << "no " << at << " typed ahead, row: " << b->text(b->m->ram[0xCD]);
        if (k > 0) {
            std::string again = prog[k - 1].listed;
            again[0] = 'A';
            EXPECT_EQ(b->text(b->m->ram[0xCD] - 1), again) << prog[k - 1].typed;
        }
        if (k < prog.size()) b->type(prog[k].typed + "\r", 0);
    }
    u32 end = prog.back().addr + u32(prog.back().bytes.size());
    b->type("\r");  // a bare address ends it
    EXPECT_FALSE(b->ahead("A " + hex(end, 4), 5));

    for (const Instr &ins : prog)
        EXPECT_EQ(b->peek(ins.addr, ins.bytes.size()), ins.bytes) << ins.typed;

    // D over the whole program, a screenful at a time
    for (size_t first = 0; first < prog.size(); first += 20) {
        size_t last = std::min(prog.size(), first + 20) - 1;
        b->cmd("D " + hex(prog[first].addr, 4) + " " + hex(prog[last].addr, 4), 20);
        for (size_t k = first; k <= last; k++) EXPECT_EQ(b->text(int(1 + k - first)), prog[k].listed);
        EXPECT_EQ(b->text(int(2 + last - first)), "") << "nothing past the end";
    }
}

TEST(Monitor, AssemblerForms) {
    // input -> bytes; forms the listing does not print but users type
    struct Case {
        const char *line;
        std::vector<u8> bytes;
    };
    const Case cases[] = {
        {"A 3000 ASL", {0x0A}},           // the accumulator without its A
        {"A 3000 LDA 12", {0xA5, 0x12}},   // no $; two digits: zero page
        {"A 3000 LDA $0012", {0xAD, 0x12, 0x00}},  // four digits: absolute
        {"A 3000 LDA $123", {0xAD, 0x23, 0x01}},
        {"A 3000 LDA $12,Y", {0xB9, 0x12, 0x00}},  // no zero-page,Y for LDA
        {"A 3000 JMP $12", {0x4C, 0x12, 0x00}},
        {"A 3000 STX $12,Y", {0x96, 0x12}},
        {"A 3000 BNE $3081", {0xD0, 0x7F}},  // the far ends of a branch
        {"A 3000 BNE $2F82", {0xD0, 0x80}},
        {". 3000  A9 05     LDA #$05", {0xA9, 0x05}},  // a listed line entered again
        {"A 3000  A2 05     LDX #$07", {0xA2, 0x07}},  // its bytes edited out of date
    };
    std::unique_ptr<Mon> b(in_monitor());
    for (const Case &k : cases) {
        b->poke(0x3000, {0xEE, 0xEE, 0xEE, 0xEE});
        b->cmd(k.line);
        EXPECT_EQ(b->peek(0x3000, k.bytes.size()), k.bytes) << k.line;
        EXPECT_EQ(b->m->ram[0x3000 + k.bytes.size()], 0xEE) << k.line;
    }
    // the period form lists the line again and types nothing ahead
    b->cmd(". 3000 NOP");
    EXPECT_EQ(b->text(0), ". 3000  EA        NOP");
    EXPECT_EQ(b->m->ram[0xEF], 0);
    EXPECT_EQ(b->text(1), "");
}

TEST(Monitor, BadLinesAnswerWithAQuestionMarkAndChangeNothing) {
    const char *const bad[] = {
        "A 3000 LDA #$123",   // immediate wider than a byte
        "A 3000 LDA ($1234),Y",
        "A 3000 STA #$12",    // no such mode
        "A 3000 LDX $12,X",
        "A 3000 JSR",
        "A 3000 FOO $12",
        "A 3000 LDAX",
        "A 3000 BNE $3082",   // one past a branch's reach
        "A 3000 BNE $2F81",
        "A 3000 LDA $12 X",
        "Q",
        "M 3000 2FFF",        // end below start
        "F 3000 3010",        // no byte
        "F 3000 3010 100",
        "M 12345",
        "; 12345",
        "; 1234 100",
        ">3000 123",
        "H 3000 3010",        // nothing to hunt
        "S \"NAME\",8,3000",
    };
    std::unique_ptr<Mon> b(in_monitor());
    std::vector<u8> regs = b->peek(0x0552, 7);
    for (const char *line : bad) {
        b->poke(0x3000, {0xEE, 0xEE, 0xEE});
        b->cmd(line);
        EXPECT_EQ(b->text(1), "?") << line;
        EXPECT_EQ(b->peek(0x3000, 3), std::vector<u8>({0xEE, 0xEE, 0xEE})) << line;
        EXPECT_EQ(b->peek(0x0552, 7), regs) << line;
    }
}

TEST(Monitor, MemoryDisplayAndEditing) {
    std::unique_ptr<Mon> b(in_monitor());
    b->poke(0x3000, {'A', 'B', '"', 0x0D, 0x93, 0x20, 0xC1, 0x31, 1, 2, 3, 4, 5, 6, 7, 8});
    b->cmd("M 3000 300F");
    EXPECT_EQ(b->text(1).substr(0, 31), ">3000 41 42 22 0D 93 20 C1 31 :");
    EXPECT_EQ(b->text(2).substr(0, 31), ">3008 01 02 03 04 05 06 07 08 :");
    EXPECT_EQ(b->text(3), "");
    // the characters reversed, control codes as a reversed dot
    const u8 chars[8] = {0x81, 0x82, 0xA2, 0xAE, 0xAE, 0xA0, 0xC1, 0xB1};
    for (int k = 0; k < 8; k++) EXPECT_EQ(b->code(1, 31 + k), chars[k]) << k;
    EXPECT_EQ(b->code(1, 39), 0x20) << "nothing after the characters";

    // > stores up to eight bytes and shows the line as M does
    u8 after = b->m->ram[0x3010];
    b->cmd(">3008 11 2 33 44 55 66 77 88 99");
    EXPECT_EQ(b->peek(0x3008, 9), std::vector<u8>({0x11, 0x02, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, after}));
    EXPECT_EQ(b->text(0).substr(0, 31), ">3008 11 02 33 44 55 66 77 88 :");

    // an M line on the screen edited in place and entered with RETURN
    b->cmd("M 3000");
    EXPECT_EQ(b->text(12).substr(0, 5), ">3058") << "twelve lines without an end";
    b->type(std::string(12, '\x91') + std::string(9, '\x1D') + "77\r");
    EXPECT_EQ(b->m->ram[0x3001], 0x77);
    EXPECT_EQ(b->text(1).substr(0, 31), ">3000 41 77 22 0D 93 20 C1 31 :");
    EXPECT_EQ(b->m->ram[0x3008], 0x11) << "the next line untouched";

    // M without an address goes on where the last one stopped
    b->cmd("M");
    EXPECT_EQ(b->text(1).substr(0, 5), ">3008");

    // above $8000 the ROMs show, BASIC's bank rather than the monitor's
    b->cmd("M 8000 8007");
    std::string want = ">8000";
    for (int k = 0; k < 8; k++) want += " " + hex(b->m->romlo[0][k], 2);
    EXPECT_EQ(b->text(1).substr(0, 29), want);
    // a write there lands in RAM; the ROM is what is shown, until $07F8
    // asks for RAM
    b->cmd(">D000 AA");
    EXPECT_EQ(b->m->ram[0xD000], 0xAA);
    EXPECT_EQ(b->text(0).substr(0, 8), ">D000 " + hex(b->m->romhi[0][0x1000], 2));
    b->m->ram[0x07F8] = 0x80;
    b->cmd("M D000 D000");
    EXPECT_EQ(b->text(1).substr(0, 8), ">D000 AA");
}

TEST(Monitor, RegistersShownAndSet) {
    std::unique_ptr<Mon> b(in_monitor());
    b->cmd("; 1234 B0 11 22 33 F0");
    EXPECT_EQ(b->peek(0x0552, 7), std::vector<u8>({0x12, 0x34, 0xB0, 0x11, 0x22, 0x33, 0xF0}));
    b->cmd("R");
    EXPECT_EQ(b->text(1), "    PC SR AC XR YR SP");
    EXPECT_EQ(b->text(2), "; 1234 B0 11 22 33 F0");
    // only up to the last one given
    b->cmd("; 2000 31");
    EXPECT_EQ(b->peek(0x0552, 7), std::vector<u8>({0x20, 0x00, 0x31, 0x11, 0x22, 0x33, 0xF0}));
    // the register line edited on the screen
    b->cmd("R");
    b->type("\x91" + std::string(10, '\x1D') + "99\r");
    EXPECT_EQ(b->m->ram[0x0555], 0x99);
}

TEST(Monitor, GoRunsCodeAndBreakComesBack) {
    std::unique_ptr<Mon> b(in_monitor());
    // LDA #$42 / LDX #$17 / LDY $3100 / BRK / NOP / INX / BRK
    b->poke(0x3000, {0xA9, 0x42, 0xA2, 0x17, 0xAC, 0x00, 0x31, 0x00, 0xEA, 0xE8, 0x00});
    b->m->ram[0x3100] = 0x5A;
    u8 sp = b->m->ram[0x0558];
    b->cmd("G 3000", 20);
    EXPECT_EQ(b->text(1), "BREAK");
    EXPECT_EQ(b->text(2), "    PC SR AC XR YR SP");
    std::string regs = b->text(3);
    EXPECT_EQ(regs.substr(0, 6), "; 3009") << regs;  // as the BRK pushed it
    EXPECT_EQ(regs.substr(10, 8), "42 17 5A") << regs;
    EXPECT_EQ(regs.substr(19), hex(sp, 2)) << "the program's stack pointer";
    EXPECT_EQ(b->m->ram[0xFB], 1);
    // G without an address goes on from the PC shown
    b->cmd("G", 20);
    EXPECT_EQ(b->text(1), "BREAK");
    EXPECT_EQ(b->text(3).substr(0, 6), "; 300C") << b->text(3);
    EXPECT_EQ(b->text(3).substr(10, 8), "42 18 5A") << b->text(3);
    // registers set with ; reach the program
    b->poke(0x3200, {0x8D, 0x10, 0x32, 0x8E, 0x11, 0x32, 0x00});  // STA $3210 / STX $3211 / BRK
    b->cmd("; 3200 00 C3 3C");
    b->cmd("G", 20);
    EXPECT_EQ(b->peek(0x3210, 2), std::vector<u8>({0xC3, 0x3C}));
    // BRK with RAM banked in: the RAM IRQ path's own frame is passed over
    b->poke(0x3300, {0x8D, 0x3F, 0xFF, 0xA9, 0x33, 0x00});  // STA $FF3F / LDA #$33 / BRK
    b->cmd("G 3300", 20);
    EXPECT_EQ(b->text(1), "BREAK");
    EXPECT_EQ(b->text(3).substr(0, 6), "; 3307") << b->text(3);
    EXPECT_EQ(b->text(3).substr(10, 2), "33") << b->text(3);
    EXPECT_EQ(b->text(3).substr(19), hex(sp, 2)) << b->text(3);
}

TEST(Monitor, BreakInABasicProgramEntersTheMonitor) {
    Mon b;
    b.poke(0x3000, {0xA9, 0x99, 0x00});  // LDA #$99 / BRK
    b.type("SYS 12288\r", 20);
    int r = b.row_of("BREAK");
    ASSERT_GE(r, 0);
    EXPECT_EQ(b.text(r + 2).substr(0, 6), "; 3004");
    EXPECT_EQ(b.text(r + 2).substr(10, 2), "99");
    b.type("X\r", 20);
    EXPECT_EQ(b.text(b.m->ram[0xCD] - 1), "READY.");
    // a program's JSR $FF52: its registers shown
    b.poke(0x3000, {0xA9, 0x12, 0xA2, 0x34, 0xA0, 0x56, 0x20, 0x52, 0xFF});
    b.type("SYS 12288\r", 20);
    r = b.row_of("    PC SR AC XR YR SP", r + 2);
    ASSERT_GE(r, 0);
    EXPECT_EQ(b.text(r + 1).substr(10, 8), "12 34 56");
}

TEST(Monitor, WithoutItsRomBreakAndMonitorEndInBasic) {
    // low bank 1 from a ROM file that is not ours (here one that is missing)
    Mon b(true, "/nonexistent-k4/FUNCTION");
    EXPECT_EQ(b.text(2), "READY.") << "RUN/STOP at reset: BASIC as usual";
    b.poke(0x3000, {0x00, 0x00});
    b.type("SYS 12288\r", 20);
    int r = b.row_of("BREAK");
    ASSERT_GE(r, 0);
    EXPECT_EQ(b.text(r + 2), "READY.");
    b.type("MONITOR\r", 20);
    EXPECT_EQ(b.text(r + 5), "BREAK");
    EXPECT_EQ(b.text(r + 7), "READY.");
    EXPECT_EQ(b.m->ram[0xFB], 0);
}

TEST(Monitor, FillTransferCompareHunt) {
    std::unique_ptr<Mon> b(in_monitor());
    u8 before = b->m->ram[0x2FFF], after = b->m->ram[0x3010];
    b->cmd("F 3000 300F AA");
    EXPECT_EQ(b->peek(0x3000, 16), std::vector<u8>(16, 0xAA));
    EXPECT_EQ(b->m->ram[0x2FFF], before);
    EXPECT_EQ(b->m->ram[0x3010], after);
    // T in both directions, overlapping: the copy comes out whole
    struct Case {
        const char *line;
        u32 dest;
    };
    for (const Case &k : {Case{"T 3000 3007 3004", 0x3004}, Case{"T 3004 300B 3000", 0x3000},
                          Case{"T 3000 3007 3100", 0x3100}}) {
        u32 src = std::stoul(std::string(k.line + 2, 4), nullptr, 16);
        for (int i = 0; i < 16; i++) b->m->ram[0x3000 + i] = u8(i + 1);
        b->m->ram[0x3100] = 0;
        std::vector<u8> want = b->peek(src, 8);
        b->cmd(k.line);
        EXPECT_EQ(b->peek(k.dest, 8), want) << k.line;
    }
    // T out of the ROM into RAM: the character set
    b->cmd("T D000 D007 3200");
    EXPECT_EQ(b->peek(0x3200, 8), std::vector<u8>(b->m->romhi[0] + 0x1000, b->m->romhi[0] + 0x1008));

    b->poke(0x3000, {1, 2, 3, 4, 5, 6, 7, 8});
    b->poke(0x3100, {1, 0, 3, 4, 0, 6, 7, 0});
    b->cmd("C 3000 3007 3100");
    EXPECT_EQ(b->text(1), "3001 3004 3007");
    EXPECT_EQ(b->text(2), "");
    b->cmd("C 3000 3000 3100");
    EXPECT_EQ(b->text(1), "") << "no difference, nothing printed";

    b->poke(0x3000, {'A', 'B', 'A', 'B', 'C', 0, 'A', 'B', 'C'});
    b->cmd("H 3000 3010 41 42 43");
    EXPECT_EQ(b->text(1), "3002 3006");
    b->cmd("H 3000 3010 'AB");
    EXPECT_EQ(b->text(1), "3000 3002 3006");
    b->cmd("H 3000 3003 'ABC");  // a match may run past the end
    EXPECT_EQ(b->text(1), "3002");
    // seven to a row
    b->cmd("F 3000 300F 55");
    b->cmd("H 3000 300F 55");
    EXPECT_EQ(b->text(1), "3000 3001 3002 3003 3004 3005 3006");
    EXPECT_EQ(b->text(2), "3007 3008 3009 300A 300B 300C 300D");
    EXPECT_EQ(b->text(3), "300E 300F");
}

TEST(Monitor, SaveLoadVerifyThroughTheDrive) {
    K4TempDir tmp;
    ASSERT_TRUE(tmp.ok());
    std::string disk = tmp.mkdir("disk");
    ASSERT_TRUE(ad_set_drive_dir(disk.c_str()));
    std::unique_ptr<Mon> b(in_monitor());
    std::vector<u8> data;
    for (int i = 0; i < 40; i++) data.push_back(u8(i * 7 + 3));
    b->poke(0x3000, data);
    b->cmd("S \"BLOCK\",8,3000,3028", 60);
    EXPECT_GE(b->row_of("SAVING BLOCK"), 0);
    FILE *f = fopen((disk + "/BLOCK.PRG").c_str(), "rb");
    ASSERT_NE(f, nullptr);
    std::vector<u8> file(100);
    file.resize(fread(file.data(), 1, file.size(), f));
    fclose(f);
    std::vector<u8> want = {0x00, 0x30};
    want.insert(want.end(), data.begin(), data.end());
    EXPECT_EQ(file, want) << "start up to end - 1, behind its address";

    b->cmd("V \"BLOCK\"", 60);
    EXPECT_GE(b->row_of("OK"), 0);
    b->cmd("F 3000 3027 00");
    u8 after = b->m->ram[0x3028];
    b->cmd("V \"BLOCK\",8", 60);
    EXPECT_GE(b->row_of("ERROR"), 0);
    b->cmd("L \"BLOCK\",8", 60);
    EXPECT_GE(b->row_of("SEARCHING FOR BLOCK"), 0);
    EXPECT_EQ(b->peek(0x3000, 40), data);
    EXPECT_EQ(b->m->ram[0x3028], after) << "nothing past the file";

    b->cmd("L \"NOPE\"", 60);
    EXPECT_GE(b->row_of("I/O ERROR #4"), 0);
    b->cmd("L", 30);
    EXPECT_GE(b->row_of("I/O ERROR #8"), 0) << "no name";
    ad_set_drive_dir(nullptr);
}

TEST(Monitor, RunStopHeldAtResetEntersItWithMemoryKept) {
    // power-on with STOP held
    Mon b(true);
    EXPECT_EQ(b.text(0), "    PC SR AC XR YR SP");
    EXPECT_EQ(b.m->ram[0xFB], 1);

    // the reset button (RAM kept) with STOP held, from a running BASIC
    Mon w;
    w.type("10 PRINT 1\r");
    w.poke(0x5000, {0xDE, 0xAD, 0xBE, 0xEF});
    while (w.c->cycle != 1) w.c->process();
    w.m->keys.pushkey(kStop);
    w.c->pc = 0xFFF6;
    w.frames(6);
    w.m->keys.releasekey(kStop);
    w.frames(4);
    EXPECT_EQ(w.text(0), "    PC SR AC XR YR SP");
    EXPECT_EQ(w.peek(0x5000, 4), std::vector<u8>({0xDE, 0xAD, 0xBE, 0xEF}));
    w.cmd("M 5000 5003");
    EXPECT_EQ(w.text(1).substr(0, 17), ">5000 DE AD BE EF");
    // out to BASIC, which starts afresh: its pointers were never set up
    w.type("X\r", 20);
    EXPECT_GE(w.row_of(" KESTO/4 BASIC V3.5 60671 BYTES FREE"), 0);
    w.type("PRINT 2+2\r", 20);
    EXPECT_GE(w.row_of(" 4"), 0);
}

}  // namespace
