// The built-in function ROM in low bank 1 and the far calls between it and
// BASIC: its place, that the reset's module scan leaves it alone, and that
// BASIC statements and functions reach it and come back, errors included.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "machine/cpu.h"
#include "machine/tedmem.h"

namespace {

struct Machine {
    std::unique_ptr<MEM> m;
    std::unique_ptr<CPU> c;

    Machine() : m(new MEM) {
        strcpy(m->romloname[0], "/nonexistent-k4/BASIC");
        strcpy(m->romhiname[0], "/nonexistent-k4/KERNAL");
        c.reset(new CPU(m.get()));
        m->cpu = c.get();
        frames(8);
    }
    void frames(int n) {
        for (int i = 0; i < n; i++) m->ted_process();
    }
    void type(const std::string &s) {
        for (size_t i = 0; i < s.size();) {
            for (int w = 0; w < 500 && m->ram[0xEF] != 0; w++) frames(1);
            size_t n = std::min<size_t>(10, s.size() - i);
            for (size_t k = 0; k < n; k++) m->ram[0x0527 + k] = u8(s[i + k]);
            m->ram[0xEF] = u8(n);
            i += n;
            frames(2);
        }
        for (int w = 0; w < 500 && m->ram[0xEF] != 0; w++) frames(1);
        frames(30);
    }
    std::string text(int row) const {
        std::string s;
        for (int col = 0; col < 40; col++) {
            u8 c = m->ram[0x0C00 + 40 * row + col] & 0x7F;
            s += c < 32 ? char(c + 64) : c < 64 ? char(c) : c < 96 ? char(c + 32) : '#';
        }
        return s.substr(0, s.find_last_not_of(' ') + 1);
    }
};

TEST(FunctionRom, SitsInLowBankOneWithoutModuleSignature) {
    Machine b;
    EXPECT_EQ(memcmp(b.m->romlo[1], k4_builtin_ext, ROMBANK), 0);
    EXPECT_NE(memcmp(b.m->romlo[1] + 7, "CBM", 3), 0);
    EXPECT_EQ(b.m->romlo[1][0], 0x4C) << "jump table at $8000";
    EXPECT_EQ(b.m->ram[0x05EC + 1], 0) << "not registered as a module";
    EXPECT_EQ(b.m->ram[0xFB], 0);
}

TEST(FunctionRom, BasicReachesItAndComesBack) {
    Machine b;
    // RGR runs in bank 1 and hands its number back through BASIC's FAC;
    // an error raised there ends in BASIC's error handler, after which
    // BASIC goes on in its own bank.
    b.type("\x93" "GRAPHIC 3:?RGR(0)*2\r");
    EXPECT_EQ(b.text(1), " 6");
    b.type("GRAPHIC 0:?RDOT(7)\r");
    EXPECT_EQ(b.text(5), "?ILLEGAL QUANTITY  ERROR");
    b.type("?RGR(0)+1\r");
    EXPECT_EQ(b.text(8), " 1");
    EXPECT_EQ(b.m->ram[0xFB], 0);
    EXPECT_EQ(b.m->curlorom, b.m->romlo[0]);
}

// MID$ on the left of "=" replaces characters in place: never past the
// string's end, never more than the length given; a literal assigned from
// the program text is copied first, so the program stays as typed.
TEST(FunctionRom, MidStatementReplacesInPlace) {
    struct Case {
        const char *stmt, *shown;
    } cases[] = {
        {"MID$(A$,7)=\"THERE!!\"", "HELLO THERE"},
        {"MID$(A$,2,2)=\"XYZ\"", "HXYLO WORLD"},
        {"MID$(A$,11,5)=\"!?\"", "HELLO WORL!"},
        {"MID$(A$,1)=\"\"", "HELLO WORLD"},
        {"MID$(A$,12)=\"X\"", "?ILLEGAL QUANTITY  ERROR IN 10"},
        {"MID$(A$,0)=\"X\"", "?ILLEGAL QUANTITY  ERROR IN 10"},
        {"MID$(N,1)=\"X\"", "?TYPE MISMATCH  ERROR IN 10"},
        {"MID$(B$(2),3)=\"Z\"+\"Z\":A$=B$(2)", "ABZZE"},
    };
    for (const Case &c : cases) {
        Machine b;
        b.type(std::string("10 A$=\"HELLO WORLD\":DIM B$(3):B$(2)=\"ABCDE\":") + c.stmt + "\r");
        b.type("20 PRINT A$\r\x93RUN\r");
        b.frames(30);
        EXPECT_EQ(b.text(1), c.shown) << c.stmt;
        b.type("\x93LIST 10\r");
        EXPECT_EQ(b.text(2).substr(0, 20), "10 A$=\"HELLO WORLD\":") << c.stmt;
    }
}

// PRINT USING on a table of formats: the documented examples first.
TEST(FunctionRom, PrintUsingFormats) {
    struct Case {
        const char *args, *shown;
    } cases[] = {
        {"\"$##.##\";2.99", "$ 2.99"},
        {"\"#$##.##\";2999.99", "*******"},
        {"\"####\";\"HELLO\"", "HELL"},
        {"\"#$##,###.##\";1299.99", "  $1,299.99"},
        {"\"#$##,###.##\";1000000.99", "***********"},
        {"\"####\";567.89", " 568"},
        {"\"=########\";\"HELLO\"", "  HELLO  "},
        {"\">#####\";\"HI\"", "    HI"},
        {"\"###.##\";-7", " -7.00"},
        {"\"###.##\";.5", "  0.50"},
        {"\"+###.#\";-3.14159", "-  3.1"},
        {"\"+###.#\";3.14159", "+  3.1"},
        {"\"##.##-\";-1.5", " 1.50-"},
        {"\"##.##-\";1.5", " 1.50 "},
        {"\"##\";-10", "**"},
        {"\"#.##\x5e\x5e\x5e\x5e\";12345", "1.23E+04"},
        {"\"A=### B=###\";1,2", "A=  1 B=  2"},
        {"\"(##)\";1,22", "( 1)(22)"},
        {"\"##.#\";9.96", "10.0"},
    };
    for (const Case &c : cases) {
        Machine b;
        b.type(std::string("\x93PRINT \"[\";:PRINT USING ") + c.args + ";:PRINT \"]\"\r");
        EXPECT_EQ(b.text(2), std::string("[") + c.shown + "]") << c.args;
    }
    Machine b;  // PUDEF: fill, comma, point and currency characters
    b.type("\x93PUDEF \"*.,L\":PRINT USING \"#$##,###.##\";1299.99\r");
    EXPECT_EQ(b.text(2), "**L1.299,99");
    b.type("\x93PUDEF \"\"\r");
    EXPECT_EQ(b.text(1), "?ILLEGAL QUANTITY  ERROR");
}

}  // namespace
