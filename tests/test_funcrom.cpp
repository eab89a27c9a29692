// The built-in function ROM in low bank 1 and the far calls between it and
// BASIC: its place, that the reset's module scan leaves it alone, and that
// BASIC statements and functions reach it and come back, errors included.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "k4_machine.h"

namespace {

struct Machine : K4Machine {
    Machine() { boot(); }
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

// RENUMBER on a program with every kind of line reference.
TEST(FunctionRom, RenumberUpdatesEveryReference) {
    Machine b;
    const char *prog[] = {
        "1 REM GOTO 5",
        "5 TRAP 40:GOTO 30",
        "7 ON X GOSUB 30,40,999:IF X THEN 40:GO TO 40",
        "8 IF X THEN PRINT:ELSE 30",
        "30 PRINT \"GOTO 30\":RESTORE 40:RESUME 30",
        "35 DATA 30,40",
        "40 RUN 5",
    };
    for (const char *l : prog) b.type(std::string(l) + "\r");
    b.type("RENUMBER 1000,1000,5\r\x93LIST\r");
    const char *want[] = {
        "1 REM GOTO 5",
        "1000 TRAP 6000:GOTO 4000",
        "2000 ON X GOSUB 4000,6000,999:IF X THEN 6000:GO TO 6000",
        "3000 IF X THEN PRINT:ELSE 4000",
        "4000 PRINT \"GOTO 30\":RESTORE 6000:RESUME 4000",
        "5000 DATA 30,40",
        "6000 RUN 1000",
    };
    std::string listing;  // the rows as one text: a long line runs on
    for (int r = 2; r < 14; r++) listing += (b.text(r) + std::string(40, ' ')).substr(0, 40);
    for (const char *w : want) EXPECT_NE(listing.find(w), std::string::npos) << w << "\n" << listing;
    // shorter numbers again, and the program still runs through its links
    b.type("RENUMBER\r\x93LIST 10-20\r");
    EXPECT_EQ(b.text(2), "10 REM GOTO 5");
    EXPECT_EQ(b.text(3), "20 TRAP 70:GOTO 50");
    b.type("\x93NEW\r10 GOSUB 30:PRINT \"BACK\":END\r30 PRINT \"SUB\":RETURN\rRENUMBER 5,1\r\x93RUN\r");
    EXPECT_EQ(b.text(1), "SUB");
    EXPECT_EQ(b.text(2), "BACK");
}

TEST(FunctionRom, RenumberRefusesBeforeChangingAnything) {
    struct Case {
        const char *cmd, *error;
    } cases[] = {
        {"RENUMBER 5,10,20", "?ILLEGAL QUANTITY  ERROR"},   // not above line 10
        {"RENUMBER 63000,500", "?ILLEGAL QUANTITY  ERROR"},  // past 63999
        {"RENUMBER 10,0", "?ILLEGAL QUANTITY  ERROR"},
        {"RUN 40", "?DIRECT MODE ONLY  ERROR IN 40"},
    };
    for (const Case &c : cases) {
        Machine b;
        b.type("10 GOTO 20\r20 GOTO 30\r30 GOTO 10\r40 RENUMBER\r");
        b.type(std::string("\x93") + c.cmd + "\r");
        EXPECT_EQ(b.text(1), c.error) << c.cmd;
        b.type("\x93LIST 10-20\r");
        EXPECT_EQ(b.text(2), "10 GOTO 20") << c.cmd;
        EXPECT_EQ(b.text(3), "20 GOTO 30") << c.cmd;
    }
}

}  // namespace
