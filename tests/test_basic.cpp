// The built-in BASIC on a machine of its own (built-in KERNAL and BASIC):
// the banner, immediate-mode expressions and how their results print,
// small programs, errors and TRAP, the tokenizer with the Commodore
// abbreviations, LIST, and the program text format in memory.
//
// Text is typed by putting PETSCII codes into the KERNAL's keyboard queue
// ($0527, count $EF), at most ten at a time, waiting for the editor to take
// them; so shifted letters (the abbreviations) can be typed as well.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "k4_machine.h"
#include "machine/cpu.h"
#include "machine/tedmem.h"

namespace {

constexpr u32 kScreen = 0x0C00;

struct Basic : K4Machine {
    Basic() { boot(); }
    // Type PETSCII text; '\r' is RETURN, a letter with bit 7 set is shifted.
    void type(const std::string &s, int settle = 20) { K4Machine::type(s, settle); }
    // Rows from the first one equal to `from` (exclusive) up to "READY.".
    std::vector<std::string> after(const std::string &from) const {
        std::vector<std::string> out;
        int r = 0;
        while (r < 25 && text(r) != from) r++;
        for (r++; r < 25 && text(r) != "READY."; r++) out.push_back(text(r));
        while (!out.empty() && out.back().empty()) out.pop_back();  // READY. starts with a CR
        return out;
    }
    // Run frames until "READY." shows below the row `from` (at most n frames).
    void until_ready(const std::string &from, int n = 3000) {
        for (int i = 0; i < n; i++) {
            int r = 0;
            while (r < 25 && text(r) != from) r++;
            while (++r < 25)
                if (text(r) == "READY.") return;
            frames(10);
        }
    }
    u16 word(u32 a) const { return u16(m->ram[a] | (m->ram[a + 1] << 8)); }
};

std::string shifted(const char *s) {  // {X} marks a shifted letter
    std::string out;
    for (; *s; s++) {
        if (*s == '{') {
            out += char(s[1] | 0x80);
            s += 2;
        } else {
            out += *s;
        }
    }
    return out;
}

TEST(Basic, BannerAndReadyWithinEightFrames) {
    Basic b;  // the constructor ran eight frames since the reset
    EXPECT_EQ(b.text(0), " KESTO/4 BASIC V3.5 60671 BYTES FREE");
    EXPECT_EQ(b.text(1), "");
    EXPECT_EQ(b.text(2), "READY.");
    EXPECT_EQ(b.word(0x2B), 0x1001);  // TXTTAB
    EXPECT_EQ(b.word(0x2D), 0x1003);  // VARTAB after NEW
    EXPECT_EQ(b.word(0x37), 0xFD00);  // MEMSIZ: text may run up to $FCFF
    EXPECT_EQ(b.m->ram[0x1000], 0);
    // the vectors point into the BASIC bank, the USR jump is a JMP
    for (u32 v = 0x0300; v < 0x0312; v += 2) {
        EXPECT_GE(b.word(v), 0x8000) << std::hex << v;
        EXPECT_LT(b.word(v), 0xC000) << std::hex << v;
    }
    EXPECT_EQ(b.m->ram[0x0500], 0x4C);
    EXPECT_EQ(b.m->ram[0x0499], 0x3F);  // FETCH reads RAM
    EXPECT_EQ(b.m->ram[0x0481], 0x8D);  // CHRGOT's STA $FF3E patch point
    EXPECT_EQ(b.m->ram[0x0483], 0xFF);
}

struct Case {
    const char *expr;
    const char *shown;
};

TEST(Basic, ImmediateExpressionsPrintLikeCommodoreBasic) {
    const Case cases[] = {
        {"2+3*4", " 14"},
        {"(2+3)*4", " 20"},
        {"1+2*3-4/2", " 5"},
        {"2^10", " 1024"},
        {"-2^2", "-4"},
        {"2^3^2", " 64"},
        {"2^-1", " .5"},
        {"(-2)^3", "-8"},
        {"10/4", " 2.5"},
        {"1/3", " .333333333"},
        {"2/3", " .666666667"},
        {"7/7", " 1"},
        {".5", " .5"},
        {"-.5", "-.5"},
        {"0.1+0.2", " .3"},
        {"12345.678", " 12345.678"},
        {"123456789", " 123456789"},
        {"1234567890", " 1.23456789E+09"},
        {"4294967295", " 4.2949673E+09"},  // digits beyond 32 bits round
        {"999999999.6", " 1E+09"},
        {"99999999.95", " 100000000"},
        {"1E9", " 1E+09"},
        {"100000*100000", " 1E+10"},
        {".01", " .01"},
        {".001", " 1E-03"},
        {"-1.5E-20", "-1.5E-20"},
        {"\xff", " 3.14159265"},
        {"SQR(2)", " 1.41421356"},
        {"SQR(16)", " 4"},
        {"SIN(1)", " .841470985"},
        {"COS(0)", " 1"},
        {"ATN(1)", " .785398163"},
        {"EXP(1)", " 2.71828183"},
        {"LOG(10)", " 2.30258509"},
        {"INT(-3.5)", "-4"},
        {"INT(3.9)", " 3"},
        {"ABS(-7)", " 7"},
        {"SGN(-2)", "-1"},
        {"5 AND 3", " 1"},
        {"5 OR 3", " 7"},
        {"NOT 0", "-1"},
        {"1=1", "-1"},
        {"2<1", " 0"},
        {"3>=3", "-1"},
        {"1<>1", " 0"},
        {"3>2 AND 2>1", "-1"},
        {"NOT 3=3", " 0"},
        {"\"ABC\"<\"ABD\"", "-1"},
        {"LEN(\"HELLO\")", " 5"},
        {"LEFT$(\"HELLO\",2)", "HE"},
        {"RIGHT$(\"HELLO\",3)", "LLO"},
        {"MID$(\"HELLO\",2,3)", "ELL"},
        {"MID$(\"HELLO\",4)", "LO"},
        {"CHR$(65)+\"B\"", "AB"},
        {"ASC(\"A\")", " 65"},
        {"STR$(12)", " 12"},
        {"VAL(\"3.5E2\")", " 350"},
        {"1E", " 1"},  // an exponent mark with no digits after it
        {"VAL(\"2E\")+VAL(\"1E+\")", " 3"},
        {"7 E 1", " 70"},
        {"HEX$(255)", "00FF"},
        {"DEC(\"FFFF\")", " 65535"},
        {"INSTR(\"HELLO\",\"LL\")", " 3"},
        {"1;2;3", " 1  2  3"},
        {"\"A\";TAB(10);\"B\"", "A         B"},
        {"5,6", " 5         6"},  // the second sign position is column 10
        {"PEEK(43)+256*PEEK(44)", " 4097"},
        {"1/0", "?DIVISION BY ZERO  ERROR"},
        {"1E38*10", "?OVERFLOW  ERROR"},
        {"SQR(-1)", "?ILLEGAL QUANTITY  ERROR"},
        {"\"A\"+1", "?TYPE MISMATCH  ERROR"},
        {"(1", "?SYNTAX  ERROR"},
        {"ER;EL", " 11  65535"},  // EL of a direct-mode error
        // errors inside string expressions leave no temporaries behind
        {"\"A\"+MID$(\"B\",0)", "?ILLEGAL QUANTITY  ERROR"},
        {"\"A\"+LEFT$(\"B\",-1)", "?ILLEGAL QUANTITY  ERROR"},
        {"\"A\"+CHR$(256)", "?ILLEGAL QUANTITY  ERROR"},
        {"\"A\"+\"B\"+MID$(\"HELLO\",2)", "ABELLO"},
    };
    Basic b;
    for (const Case &k : cases) {
        std::string line = std::string("PRINT ") + k.expr;
        b.type("\x93" + line + "\r");
        EXPECT_EQ(b.text(1), k.shown) << line;
    }
}

struct Program {
    std::vector<const char *> lines;
    std::vector<const char *> shown;  // rows after RUN, up to READY.
};

TEST(Basic, SmallProgramsRun) {
    const Program programs[] = {
        {{"10 FOR I=1 TO 5:PRINT I;:NEXT", "20 PRINT:FOR I=3 TO 1 STEP -1:PRINT I;:NEXT I"},
         {" 1  2  3  4  5", " 3  2  1"}},
        {{"10 FOR I=1 TO 3:FOR J=1 TO 2:PRINT I*10+J;:NEXT J,I"}, {" 11  12  21  22  31  32"}},
        {{"10 GOSUB 100:GOSUB 100:PRINT \"END\":END", "100 N=N+1:PRINT \"SUB\";N:RETURN"},
         {"SUB 1", "SUB 2", "END"}},
        {{"10 ON 2 GOTO 20,30", "20 PRINT 20:END", "30 ON 1 GOSUB 40:PRINT 30:END", "40 PRINT 40:RETURN"},
         {" 40", " 30"}},
        {{"10 READ A,B$,C:PRINT A;B$;C", "20 RESTORE:READ D:PRINT D", "30 DATA 7,\"X,Y\",-2.5"},
         {" 7 X,Y-2.5", " 7"}},
        {{"10 DIM A(10),B%(3),C$(2,2)", "20 FOR I=0 TO 10:A(I)=I*I:NEXT", "30 B%(3)=-7:C$(1,2)=\"HI\"",
          "40 PRINT A(10);B%(3);C$(1,2);LEN(C$(2,2))"},
         {" 100 -7 HI 0"}},
        {{"10 A$=\"\":FOR I=1 TO 5:A$=A$+CHR$(64+I):NEXT", "20 PRINT A$;LEN(A$);MID$(A$,2,2)"}, {"ABCDE 5 BC"}},
        {{"10 X=1:DO WHILE X<100:X=X*2:LOOP:PRINT X", "20 DO:Y=Y+1:IF Y=3 THEN EXIT", "30 LOOP:PRINT Y",
          "40 DO UNTIL Z=2:Z=Z+1:LOOP:PRINT Z"},
         {" 128", " 3", " 2"}},
        {{"10 A=5:IF A=5 THEN PRINT \"YES\":ELSE PRINT \"NO\"", "20 IF A=6 THEN PRINT \"YES\":ELSE PRINT \"NO\"",
          "30 IF A THEN 50", "40 PRINT \"SKIPPED\"", "50 PRINT \"DONE\""},
         {"YES", "NO", "DONE"}},
        {{"10 PRINT \"A\"", "20 X=1/0", "30 PRINT \"B\""}, {"A", "?DIVISION BY ZERO  ERROR IN 20"}},
        {{"10 TRAP 100", "20 X=1/0:PRINT \"NOT HERE\"", "30 PRINT \"BACK\";ER;EL:END",
          "100 PRINT ERR$(ER):RESUME 30"},
         {"DIVISION BY ZERO", "BACK 20  20"}},
        {{"10 TRAP 100:GOTO 999", "20 PRINT \"NEXT\":END", "100 PRINT ER;:RESUME NEXT"}, {" 17 NEXT"}},
        {{"10 RETURN"}, {"?RETURN WITHOUT GOSUB  ERROR IN 10"}},
        {{"10 DIM A(2):A(3)=1"}, {"?BAD SUBSCRIPT  ERROR IN 10"}},
        {{"10 READ A"}, {"?OUT OF DATA  ERROR IN 10"}},
        {{"10 PRINT \"HALT\":STOP", "20 PRINT \"GO ON\""}, {"HALT", "BREAK IN 10"}},
        {{"10 A%=-5:B%=A%*3:PRINT A%;B%;-7 AND 255", "20 A%=40000"},
         {"-5 -15  249", "?ILLEGAL QUANTITY  ERROR IN 20"}},
        // 400 strings of 163 bytes: more than memory holds, so the
        // collector has to run
        {{"10 X$=\"XXXXXXXXXX\":FOR I=1 TO 4:X$=X$+X$:NEXT",
          "20 DIM S$(9):FOR K=1 TO 40:FOR I=0 TO 9:S$(I)=STR$(K)+X$:NEXT:NEXT",
          "30 PRINT LEFT$(S$(9),5);LEN(S$(0));FRE(0)>55000"},
         {" 40XX 163 -1"}},
        // a failed DIM leaves no DIM behind: C(1) is then an implicit array
        {{"10 TRAP 30:DIM A(1),A(1)", "20 END", "30 PRINT ER;:C(1)=5:PRINT C(1);:D(1,1)=1:PRINT D(1)"},
         {" 19  5", "?BAD SUBSCRIPT  ERROR IN 30"}},
        // string copies and the collector with strings under the ROMs
        {{"10 FOR I=1 TO 300:B$=CHR$(65+I-INT(I/26)*26)+B$", "20 B$=LEFT$(B$,200):NEXT",
          "30 PRINT LEN(B$);LEFT$(B$,5);RIGHT$(B$,1)"},
         {" 200 ONMLKX"}},
        {{"10 DEF FNA(X)=X*2+1:DEF FNB(Y)=FNA(Y)*10", "20 X=5:PRINT FNA(3);FNB(2);X", "30 PRINT FNC(1)"},
         {" 7  50  5", "?UNDEF'D FUNCTION  ERROR IN 30"}},
    };
    for (const Program &p : programs) {
        Basic b;
        for (const char *l : p.lines) b.type(std::string(l) + "\r", 2);
        b.type("\x93RUN\r", 0);
        b.until_ready("RUN");
        std::vector<std::string> want(p.shown.begin(), p.shown.end());
        EXPECT_EQ(b.after("RUN"), want) << p.lines[0];
    }
}

TEST(Basic, ContinuesAfterStop) {
    Basic b;
    b.type("10 PRINT \"ONE\":STOP\r20 PRINT \"TWO\"\r\x93RUN\r", 30);
    b.type("CONT\r", 30);
    EXPECT_EQ(b.after("CONT"), std::vector<std::string>{"TWO"});
}

// Abbreviations are the first letters and one shifted letter; LIST shows
// every keyword in full. Quoted text and REM stay as typed.
TEST(Basic, AbbreviationsAreTokenizedAndListInFull) {
    Basic b;
    const char *typed[] = {
        "10 F{O}I=1TO3:?I;:N{E}",
        "20 D{L}\"X\":DI{R}:K{E}1,\"A\"",
        "30 GO{S}40:RE{T}",
        "40 S{C}:CO{L}1,2:CH{A}1,2,3,\"A\"",
        "50 G{R}1:REN{U}:M{O}:P{R}1:I{N}1,A$",
        "60 ?\"GOTO\":REM GOTO",
        "70 IFA=1THENE{L}",
    };
    for (const char *t : typed) b.type(shifted(t) + "\r", 2);
    b.type("\x93LIST\r", 30);
    std::vector<std::string> want = {
        "",
        "10 FORI=1TO3:PRINTI;:NEXT",
        "20 DLOAD\"X\":DIRECTORY:KEY1,\"A\"",
        "30 GOSUB40:RETURN",
        "40 SCNCLR:COLOR1,2:CHAR1,2,3,\"A\"",
        "50 GRAPHIC1:RENUMBER:MONITOR:PRINT#1:INP",
        "UT#1,A$",
        "60 PRINT\"GOTO\":REM GOTO",
        "70 IFA=1THENELSE",
    };
    EXPECT_EQ(b.after("LIST"), want);
    // the first line in memory: link, number, tokens, terminating zero
    const u8 line10[] = {0x0A, 0x00, 0x81, 'I', 0xB2, '1', 0xA4, '3', ':', 0x99, 'I', ';', ':', 0x82, 0x00};
    for (size_t i = 0; i < sizeof line10; i++) EXPECT_EQ(b.m->ram[0x1003 + i], line10[i]) << i;
    EXPECT_EQ(b.word(0x1001), 0x1001 + 4 + 13);
}

TEST(Basic, LinesAreReplacedDeletedAndListedByRange) {
    Basic b;
    b.type("30 PRINT 3\r10 PRINT 1\r20 PRINT 2\r20 PRINT 22\r30\r40 PRINT 4\r", 2);
    b.type("\x93LIST\r", 30);
    EXPECT_EQ(b.after("LIST"), (std::vector<std::string>{"", "10 PRINT 1", "20 PRINT 22", "40 PRINT 4"}));
    b.type("\x93LIST 20-\r", 30);
    EXPECT_EQ(b.after("LIST 20-"), (std::vector<std::string>{"", "20 PRINT 22", "40 PRINT 4"}));
    b.type("\x93LIST -20\r", 30);
    EXPECT_EQ(b.after("LIST -20"), (std::vector<std::string>{"", "10 PRINT 1", "20 PRINT 22"}));
    b.type("\x93" "DELETE 10-20\r", 10);
    b.type("\x93LIST\r", 30);
    EXPECT_EQ(b.after("LIST"), (std::vector<std::string>{"", "40 PRINT 4"}));
    // the end pointer follows the text: one line of 4 + 3 + 1 bytes and the end link
    EXPECT_EQ(b.word(0x2D), 0x1001 + 8 + 2);
}


namespace {

// STOP during a running program is BREAK IN line; GETKEY waits for a key;
// SYS loads A from its register image at $07F2.
TEST(Basic, StopKeyGetkeyAndSysRegisters) {
    Basic b;
    b.type("10 GOTO 10\r\x93RUN\r", 10);
    b.m->keys.pushkey(63);  // RUN/STOP
    b.frames(4);
    b.m->keys.releasekey(63);
    b.frames(10);
    EXPECT_EQ(b.after("RUN"), std::vector<std::string>{"BREAK IN 10"});
    b.type("\x93" "10 GETKEY A$:PRINT \"GOT \";A$\rRUN\r", 20);
    EXPECT_EQ(b.after("RUN"), std::vector<std::string>{});  // still waiting
    b.type("Q", 20);
    EXPECT_EQ(b.after("RUN"), std::vector<std::string>{"GOT Q"});
    b.type("\x93POKE 2034,65:SYS 65490:PRINT\r", 10);  // $FFD2 with A = 65
    EXPECT_EQ(b.text(1), "A");
}

// The error vector $0300 is honoured: a wedge that prints "*" first and
// then goes on to BASIC's own handler.
TEST(Basic, ErrorVectorIsUsed) {
    Basic b;
    u16 orig = b.word(0x0300);
    const u8 wedge[] = {0xA9, '*', 0x20, 0xD2, 0xFF, 0x4C, u8(orig), u8(orig >> 8)};
    for (size_t i = 0; i < sizeof wedge; i++) b.m->ram[0x033C + i] = wedge[i];
    b.m->ram[0x0300] = 0x3C;
    b.m->ram[0x0301] = 0x03;
    b.type("\x93PRINT 1/0\r");
    EXPECT_EQ(b.text(1), "*");
    EXPECT_EQ(b.text(2), "?DIVISION BY ZERO  ERROR");
}

}  // namespace

namespace {

TEST(Basic, ScreenAndSoundStatements) {
    Basic b;
    b.type("\x93" "COLOR 4,3,5:COLOR 0,1:?RCLR(4);RLUM(4)\r");
    EXPECT_EQ(b.m->ram[0xFF19], 0x52);  // red, luminance 5
    EXPECT_EQ(b.m->ram[0xFF15], 0x70);  // black (luminance 7 left out: black has no shades)
    EXPECT_EQ(b.text(1), " 3  5");
    b.type("\x93" "COLOR 1,7,3:CHAR 1,10,5,\"HI\"\r");
    EXPECT_EQ(b.m->ram[0x053B], 0x36);  // text colour: blue, luminance 3
    EXPECT_EQ(b.text(5), "          HI");
    EXPECT_EQ(b.m->ram[0x0800 + 5 * 40 + 10], 0x36);
    b.type("VOL 8:SOUND 1,600,20\r", 2);
    EXPECT_EQ(b.m->ram[0xFF11] & 0x1F, 0x18);  // voice 1 on, volume 8
    EXPECT_EQ(b.m->ram[0xFF0E], 600 & 0xFF);
    EXPECT_EQ(b.m->ram[0xFF12] & 3, 600 >> 8);
    b.frames(30);  // the KERNAL counts the duration down and stops it
    EXPECT_EQ(b.m->ram[0xFF11] & 0x10, 0);
    b.type("SCNCLR\r");
    EXPECT_EQ(b.text(0), "");
    EXPECT_EQ(b.text(1), "READY.");
}

}  // namespace

namespace {

// AUTO types the next line number after each line entered; a line left
// empty stops it. HELP lists the line of the last error.
TEST(Basic, AutoNumbersAndHelp) {
    Basic b;
    b.type("AUTO 10\r100 PRINT \"A\"\r", 10);
    b.type("PRINT 1/0\r", 10);
    b.type("\r", 10);  // "120 " and RETURN: nothing entered, numbering pauses
    b.type("AUTO\r\x93RUN\r", 30);
    EXPECT_EQ(b.after("RUN"), (std::vector<std::string>{"A", "?DIVISION BY ZERO  ERROR IN 110"}));
    b.type("\x93HELP\r", 20);
    EXPECT_EQ(b.after("HELP"), (std::vector<std::string>{"", "110 PRINT 1/0"}));
}

}  // namespace

// The collector: every string in string space carries a two-byte trailer,
// so a collection is one walk over the descriptors and one over the
// strings. A few hundred live strings must not stall the program (it took
// over 350 frames when the collector searched all descriptors per string).
Basic run_program(const std::vector<const char *> &lines) {
    Basic b;
    for (const char *l : lines) b.type(std::string(l) + "\r", 2);
    b.type("\x93RUN\r", 0);
    b.until_ready("RUN");
    return b;
}

TEST(Basic, StringCollectionWithManyLiveStringsIsFast) {
    // 251 strings of 231 bytes; TI counts frames. The first FRE(0) has
    // garbage to squeeze out (strings move), the second finds none.
    Basic b = run_program({
        "10 DIM S$(250):A$=\"XXXXXXXXXX\":FOR I=1 TO 4:A$=A$+A$:NEXT:B$=A$+LEFT$(A$,70)",
        "20 FOR I=0 TO 250:S$(I)=CHR$(65+I-INT(I/26)*26)+LEFT$(B$,230):NEXT",
        "30 T=TI:F=FRE(0):T=TI-T:U=TI:F=FRE(0):U=TI-U",
        "40 FOR I=0 TO 250:E=E-(ASC(S$(I))<>65+I-INT(I/26)*26)-(LEN(S$(I))<>231)",
        "45 E=E-(S$(I)<>MID$(S$(I),1,1)+LEFT$(B$,230)):NEXT",
        "50 PRINT T;U;E",
    });
    std::vector<std::string> rows = b.after("RUN");
    ASSERT_EQ(rows.size(), 1u);
    int moved = -1, still = -1, bad = -1;
    ASSERT_EQ(sscanf(rows[0].c_str(), "%d %d %d", &moved, &still, &bad), 3) << rows[0];
    EXPECT_LT(moved, 20);
    EXPECT_LT(still, 20);
    EXPECT_EQ(bad, 0);
}

TEST(Basic, StringsSurviveManyCollections) {
    const Program programs[] = {
        // thousands of strings made and dropped: array elements built from
        // MID$/LEFT$ of other elements, a growing concatenation, a literal
        // and a DATA string that stay in the program text
        {{"10 DIM A$(20),N(20):X$=\"0123456789\":FOR I=1 TO 3:X$=X$+X$:NEXT",
          "15 P$=\"LITERAL\":READ D$",
          "20 FOR K=1 TO 2000:I=K-INT(K/21)*21:J=I-INT(I/3)*3",
          "30 A$(I)=MID$(STR$(K),2)+\"-\"+LEFT$(X$,J*30)+MID$(A$(20-I),1,3):N(I)=K",
          "40 IF K-INT(K/10)*10=0 THEN C$=C$+CHR$(65+K/10-INT(K/260)*26)",
          "50 IF LEN(C$)>150 THEN C$=MID$(C$,2)",
          "60 NEXT:FOR I=0 TO 20:J=I-INT(I/3)*3",
          "70 IF LEFT$(A$(I),LEN(STR$(N(I))))<>MID$(STR$(N(I)),2)+\"-\" THEN E=E+1",
          "80 IF MID$(A$(I),LEN(STR$(N(I)))+1,J*30)<>LEFT$(X$,J*30) THEN E=E+1",
          "90 NEXT:PRINT E;LEN(C$);RIGHT$(C$,3);P$;D$;FRE(0)>50000",
          "100 DATA FROMDATA"},
         {" 0  150 QRSLITERALFROMDATA-1"}},
        // a string and its two-byte trailer: FRE(0) drops by length + 2
        // (and 7 for the new variable)
        {{"10 X=FRE(0):A$=CHR$(65)+\"BC\":PRINT X-FRE(0);A$"}, {" 12 ABC"}},
        // a 255-byte string, the longest, moved by collections
        {{"10 A$=\"Y\":FOR I=1 TO 7:A$=A$+A$:NEXT:A$=A$+LEFT$(A$,126)+\"Z\"",
          "20 FOR K=1 TO 600:B$=STR$(K)+LEFT$(A$,200):NEXT",
          "30 PRINT LEN(A$);RIGHT$(A$,2);LEN(B$)"},
         {" 255 YZ 204"}},
    };
    for (const Program &p : programs) {
        Basic b = run_program(p.lines);
        std::vector<std::string> want(p.shown.begin(), p.shown.end());
        EXPECT_EQ(b.after("RUN"), want) << p.lines[0];
        if (p.lines.size() < 5) continue;  // the first program only
        // P$ and D$ still point into the program text: never copied
        int found = 0;
        for (u16 v = b.word(0x2D); v < b.word(0x2F); v += 7) {
            if ((b.m->ram[v] == 'P' || b.m->ram[v] == 'D') && b.m->ram[v + 1] == 0x80) {
                EXPECT_LT(b.word(v + 3), b.word(0x2D)) << b.m->ram[v];
                found++;
            }
        }
        EXPECT_EQ(found, 2);
    }
}

}  // namespace
