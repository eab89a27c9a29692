// BASIC's graphic modes on a machine of its own, checked on the picture
// the TED draws: each test runs a small program and compares the pixels
// of the frame with a set it computes from the documented geometry (the
// bitmap's 320 x 200 points with 0,0 top left, angles clockwise from up,
// multicolour points two pixels wide), not with stored pictures.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "k4_machine.h"

namespace {

// The display's first pixel in the TED's screen buffer (456 x 312).
constexpr int kOrgX = 68, kOrgY = 56;

using Points = std::set<std::pair<int, int>>;

struct Gfx : K4Machine {
    Gfx() { boot(); }
    void type(const std::string &s) { K4Machine::type(s, 0); }
    // Enter the lines, RUN, and wait (at most `limit` frames) until the
    // program has ended: it pokes 1 into $03F0 as its last statement.
    void run(const std::vector<std::string> &lines, int limit = 3000) {
        type("NEW\r");
        for (const auto &l : lines) type(l + "\r");
        m->ram[0x03F0] = 0;
        type("RUN\r");
        for (int i = 0; i < limit && m->ram[0x03F0] != 1; i++) frames(1);
        frames(2);
    }
    u8 pixel(int x, int y) const { return m->screen[(kOrgY + y) * SCREEN_W + kOrgX + x]; }
    // the display points (320 x 200) that show colour `ink`
    Points inked(u8 ink, int w = 320, int h = 200) const {
        Points p;
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++)
                if (pixel(x, y) == ink) p.insert({x, y});
        return p;
    }
    u16 word(u32 a) const { return u16(m->ram[a] | (m->ram[a + 1] << 8)); }
};

constexpr u8 kBlack = 0x00;   // COLOR 1,1: the default foreground
constexpr u8 kWhite = 0x71;   // the default background

void add_line(Points &p, int x0, int y0, int x1, int y1) {
    int dx = std::abs(x1 - x0), dy = std::abs(y1 - y0);
    int n = std::max(dx, dy);
    for (int i = 0; i <= n; i++) {
        // every point of a line lies within half a step of the ideal one
        double t = n ? double(i) / n : 0;
        p.insert({int(std::lround(x0 + t * (x1 - x0))), int(std::lround(y0 + t * (y1 - y0)))});
    }
}

// Points of a within one of b's, and the other way round.
bool near(const Points &a, const Points &b, int d = 1) {
    auto covered = [d](const Points &x, const Points &y) {
        for (auto [px, py] : x) {
            bool ok = false;
            for (int ox = -d; ox <= d && !ok; ox++)
                for (int oy = -d; oy <= d && !ok; oy++) ok = y.count({px + ox, py + oy}) > 0;
            if (!ok) return false;
        }
        return true;
    };
    return covered(a, b) && covered(b, a);
}

TEST(Graphics, BoxAndLinesAreExactAndTheCursorFollows) {
    Gfx g;
    g.run({"10 GRAPHIC 1,1:BOX 1,10,20,100,60:DRAW 1,200,10 TO 300,10 TO 300,90",
           "20 LOCATE 150,150:DRAW 1 TO +20,+10:X=RDOT(0):Y=RDOT(1)", "30 POKE 1008,1"});
    Points want;
    for (int x = 10; x <= 100; x++) want.insert({x, 20}), want.insert({x, 60});
    for (int y = 20; y <= 60; y++) want.insert({10, y}), want.insert({100, y});
    for (int x = 200; x <= 300; x++) want.insert({x, 10});
    for (int y = 10; y <= 90; y++) want.insert({300, y});
    // 150,150 to 170,160: a line with a run of two per row
    for (int i = 0; i <= 20; i++) want.insert({150 + i, 150 + (i + 1) / 2});
    Points got = g.inked(kBlack);
    // the diagonal may differ in where it steps; everything else is exact
    Points straight = got, diag;
    for (auto p : got)
        if (p.second >= 150) straight.erase(p), diag.insert(p);
    Points want_straight = want, want_diag;
    for (auto p : want)
        if (p.second >= 150) want_straight.erase(p), want_diag.insert(p);
    EXPECT_EQ(straight, want_straight);
    EXPECT_EQ(diag.size(), 21u);
    EXPECT_TRUE(near(diag, want_diag, 1));
    EXPECT_EQ(g.word(0x02AD), 170);  // the pixel cursor at the last point
    EXPECT_EQ(g.word(0x02AF), 160);
}

TEST(Graphics, CircleFollowsTheDocumentedGeometry) {
    Gfx g;
    g.run({"10 GRAPHIC 1,1:CIRCLE 1,160,100,60,40", "20 CIRCLE 1,60,60,30,30,90,180", "30 POKE 1008,1"});
    Points want;
    auto outline = [&](double cx, double cy, double xr, double yr, int sa, int ea) {
        double px = 0, py = 0;
        for (int a = sa; a <= ea; a += 2) {
            double r = a * M_PI / 180;
            double x = cx + xr * std::sin(r), y = cy - yr * std::cos(r);
            if (a > sa) add_line(want, int(std::lround(px)), int(std::lround(py)), int(std::lround(x)),
                                 int(std::lround(y)));
            px = x, py = y;
        }
    };
    outline(160, 100, 60, 40, 0, 360);
    outline(60, 60, 30, 30, 90, 180);  // from 3 o'clock clockwise to 6
    Points got = g.inked(kBlack);
    EXPECT_TRUE(near(got, want, 1));
    EXPECT_TRUE(got.count({220, 100}) && got.count({160, 60}) && got.count({100, 100}) && got.count({160, 140}));
    EXPECT_TRUE(got.count({90, 60}) && got.count({60, 90}));
    EXPECT_FALSE(got.count({30, 60}) || got.count({60, 30}));  // the rest of that circle is not drawn
}

TEST(Graphics, ClippedAtTheScreenEdgeWithoutTouchingOtherMemory) {
    Gfx g;
    // (a leading minus makes an offset from the pixel cursor: 0-50 is -50)
    g.run({"10 GRAPHIC 1,1:POKE 1008,1:WAIT 1009,1", "20 DRAW 1,0-500,0-300 TO 900,600:CIRCLE 1,0,0,100",
           "30 CIRCLE 1,319,199,5000:POKE 1008,2:WAIT 1009,2",
           "40 BOX 1,0-50,0-50,400,250,0,1:BOX 1,310,190,330,210,45:POKE 1008,3"});
    std::vector<u8> before(g.m->ram, g.m->ram + 0x10000);
    auto step = [&](u8 bit, u8 until) {
        g.m->ram[0x03F1] |= bit;
        for (int i = 0; i < 3000 && g.m->ram[0x03F0] != until; i++) g.frames(1);
        g.frames(2);
    };
    step(1, 2);
    Points some = g.inked(kBlack);
    EXPECT_TRUE(some.count({0, 21}) && some.count({0, 100}) && some.count({100, 0}));
    step(2, 3);
    // nothing but the bitmap and its matrices changed outside the system
    // pages and the text screen
    for (u32 a = 0x1000; a < 0xFD00; a++) {
        if (a >= 0x1800 && a < 0x1BE8) continue;
        if (a >= 0x1C00 && a < 0x1FE8) continue;
        if (a >= 0x2000 && a < 0x3F40) continue;
        ASSERT_EQ(g.m->ram[a], before[a]) << std::hex << a;
    }
    EXPECT_EQ(g.inked(kBlack).size(), 320u * 200u);  // the filled box covers it all
    EXPECT_EQ(g.word(0x2B), 0x4001);
}

TEST(Graphics, PaintFillsTheInsideOnly) {
    Gfx g;
    g.run({"10 GRAPHIC 1,1:BOX 1,50,50,150,120:CIRCLE 1,250,100,40:PAINT 1,100,80",
           "20 PAINT 1,250,100:PAINT 1,100,80", "30 POKE 1008,1"});
    Points got = g.inked(kBlack);
    for (int y = 50; y <= 120; y++)
        for (int x = 50; x <= 150; x++) EXPECT_TRUE(got.count({x, y})) << x << "," << y;
    EXPECT_FALSE(got.count({49, 80}) || got.count({151, 80}) || got.count({100, 49}) || got.count({100, 121}));
    EXPECT_TRUE(got.count({250, 100}) && got.count({270, 120}) && got.count({230, 80}));
    EXPECT_FALSE(got.count({250, 55}) || got.count({205, 100}) || got.count({0, 0}));
    size_t box = 101 * 71;
    EXPECT_GT(got.size(), box + 4500);  // the disc, about pi * 40 * 40
    EXPECT_LT(got.size(), box + 5400);
}

// A comb of one-pixel corridors hanging from the top: the span fill needs
// a seed for every corridor at once. With room it fills everything; with
// BASIC's free memory taken by an array it ends with OUT OF MEMORY, and
// the machine goes on with nothing outside the bitmap touched.
TEST(Graphics, PaintOnAWorstCaseMazeIsBounded) {
    for (bool squeezed : {false, true}) {
        Gfx g;
        std::string dim = squeezed ? "DIM A(3200):" : "";
        g.run({"10 GRAPHIC 1,1:" + dim + "FOR X=1 TO 319 STEP 2:DRAW 1,X,10 TO X,199:NEXT",
               "20 TRAP 40:PAINT 1,0,0:E=0:POKE 1008,1:END", "40 E=ER:POKE 1008,1"},
              20000);
        ASSERT_EQ(g.m->ram[0x03F0], 1);
        g.type("GRAPHIC 0:PRINT E;FRE(0)>0\r");
        g.frames(20);
        std::string all;
        for (int r = 0; r < 25; r++) all += g.text(r) + "\n";
        if (squeezed) {
            EXPECT_NE(all.find(" 16 -1"), std::string::npos) << all;  // OUT OF MEMORY, BASIC fine
        } else {
            EXPECT_NE(all.find(" 0 -1"), std::string::npos) << all;
            g.type("GRAPHIC 1\r");
            g.frames(5);
            EXPECT_EQ(g.inked(kBlack).size(), 320u * 200u);
        }
    }
}

TEST(Graphics, SplitScreenBoundaryIsStableForAHundredFrames) {
    Gfx g;
    g.run({"10 GRAPHIC 2,1:BOX 1,0,0,319,199,0,1:PRINT \"HELLO\"", "20 POKE 1008,1:GOTO 20"});
    // rows 0-159 the bitmap (all ink), from row 160 the text screen: its
    // background on the first raster line of text row 20 and after
    for (int f = 0; f < 100; f++) {
        g.frames(1);
        for (int x = 0; x < 320; x += 7) {
            ASSERT_EQ(g.pixel(x, 159), kBlack) << "frame " << f << " x " << x;
            ASSERT_EQ(g.pixel(x, 0), kBlack) << "frame " << f << " x " << x;
        }
        for (int x = 41; x < 320; x += 7) ASSERT_EQ(g.pixel(x, 160), kWhite) << "frame " << f << " x " << x;
        for (int x = 0; x < 320; x += 7) ASSERT_EQ(g.pixel(x, 199), kWhite) << "frame " << f << " x " << x;
    }
    EXPECT_EQ(g.m->ram[0xFF0B] == 0xA1 || g.m->ram[0xFF0B] == 0xCC, true);
}

TEST(Graphics, ShapesSaveAndComeBackInEveryMode) {
    Gfx g;
    g.run({"10 GRAPHIC 1,1:BOX 1,10,10,29,21:DRAW 1,12,12 TO 27,19:SSHAPE A$,10,10,29,21",
           "20 GSHAPE A$,100,50:GSHAPE A$,200,50,1:L=LEN(A$)", "30 BOX 1,100,100,119,111,0,1:GSHAPE A$,100,100,4",
           "40 POKE 1008,1"});
    Points got = g.inked(kBlack);
    for (int y = 0; y < 12; y++)
        for (int x = 0; x < 20; x++) {
            bool src = got.count({10 + x, 10 + y});
            EXPECT_EQ(got.count({100 + x, 50 + y}) > 0, src) << x << "," << y;
            EXPECT_EQ(got.count({200 + x, 50 + y}) > 0, !src) << x << "," << y;
            EXPECT_EQ(got.count({100 + x, 100 + y}) > 0, !src) << x << "," << y;
        }
    // outside the shape's area GSHAPE left everything alone
    EXPECT_FALSE(got.count({120, 50}) || got.count({100, 62}));
    // the documented length: INT((20)/8+.99)*12+4 = 3*12+4
    g.type("GRAPHIC 0:PRINT L\r");
    g.frames(20);
    bool found = false;
    for (int r = 0; r < 25; r++) found |= g.text(r) == " 40";
    EXPECT_TRUE(found);
}

TEST(Graphics, MulticolourUsesFourSourcesTwoPixelsWide) {
    Gfx g;
    g.run({"10 COLOR 0,2,7:COLOR 1,3,4:COLOR 2,6,5:COLOR 3,7,3:GRAPHIC 3,1", "20 DRAW 1,0,0 TO 9,0:DRAW 2,0,1 TO 9,1",
           "30 DRAW 3,0,2 TO 9,2:DRAW 0,4,0 TO 4,2", "40 LOCATE 1,1:POKE 1010,RDOT(2):LOCATE 4,1:POKE 1011,RDOT(2)",
           "50 POKE 1008,1"});
    EXPECT_EQ(g.m->ram[0x03F2], 2);  // RDOT(2): the source of the point under the cursor
    EXPECT_EQ(g.m->ram[0x03F3], 0);
    const u8 red4 = 0x42, green5 = 0x55, blue3 = 0x36;
    for (int x = 0; x < 20; x++) {
        bool hole = x == 8 || x == 9;
        EXPECT_EQ(g.pixel(x, 0), hole ? kWhite : red4) << x;
        EXPECT_EQ(g.pixel(x, 1), hole ? kWhite : green5) << x;
        EXPECT_EQ(g.pixel(x, 2), hole ? kWhite : blue3) << x;
    }
    EXPECT_EQ(g.pixel(20, 0), kWhite);
    EXPECT_EQ(g.m->ram[0x83], 0xA0);
}

// GRAPHIC moves the program up to $4001 while it runs and GRAPHIC CLR
// moves it back; loops, subroutines, strings and arrays go with it.
TEST(Graphics, ProgramMovesWithItsStateAndBack) {
    Gfx g;
    g.run({"10 DIM B$(3):B$(2)=\"ARRAY\":A$=\"TEXT\":DEF FNF(X)=X*3:GOSUB 100",
           "20 PRINT A$;B$(2);FNF(2);I;RGR(0):POKE 1008,1:END",
           "100 FOR I=1 TO 3:IF I=2 THEN GRAPHIC 2:C$=A$+\"!\"", "110 NEXT:GRAPHIC CLR:RETURN"});
    EXPECT_EQ(g.word(0x2B), 0x1001);
    EXPECT_EQ(g.m->ram[0x75], 0);
    bool found = false;
    for (int r = 0; r < 25; r++) found |= g.text(r) == "TEXTARRAY 6  4  0";
    EXPECT_TRUE(found) << g.text(5) << "|" << g.text(6);
    g.type("GRAPHIC 4:?RGR(0);RCLR(1);RLUM(0);FRE(0):LIST 20\r");
    g.frames(30);
    std::string all;
    for (int r = 0; r < 25; r++) all += g.text(r) + "\n";
    EXPECT_NE(all.find(" 4  1  7 "), std::string::npos) << all;
    EXPECT_NE(all.find("20 PRINT A$;B$(2)"), std::string::npos) << all;
    EXPECT_EQ(g.word(0x2B), 0x4001);
    EXPECT_EQ(g.m->ram[0x75], 0xFF);
}

// SCALE 1: 0-1023 on both axes, in either mode; 1023 is the last point.
TEST(Graphics, ScaleMapsTheLogicalGridOntoTheScreen) {
    for (int mode : {1, 3}) {
        Gfx g;
        std::string m = std::to_string(mode);
        g.run({"10 GRAPHIC " + m + ",1:SCALE 1:DRAW 1,0,0 TO 1023,1023:LOCATE 512,512",
               "20 POKE 1010,RDOT(0):POKE 1011,RDOT(1):SCALE 0:POKE 1008,1"});
        int w = mode == 1 ? 320 : 160;
        EXPECT_EQ(g.m->ram[0x03F2], w / 2) << mode;
        EXPECT_EQ(g.m->ram[0x03F3], 100) << mode;
        int px = mode == 1 ? 1 : 2;  // a multicolour point is two pixels wide
        EXPECT_EQ(g.pixel(0, 0), kBlack) << mode;
        EXPECT_EQ(g.pixel((w - 1) * px, 199), kBlack) << mode;
        EXPECT_EQ(g.pixel(w / 2 * px, 100), kBlack) << mode;
        // one point per step of the longer axis: x in hires, y in multicolour
        EXPECT_EQ(g.inked(kBlack).size(), size_t(mode == 1 ? 320 : 200 * px)) << mode;
    }
}

TEST(Graphics, DrawingNeedsTheAreaAndCheckedArguments) {
    Gfx g;
    g.type("\x93" "DRAW 1,10,10\r");
    g.frames(10);
    EXPECT_EQ(g.text(1), "?NO GRAPHICS AREA  ERROR");
    g.type("\x93" "GRAPHIC 5\r");
    g.frames(10);
    EXPECT_EQ(g.text(1), "?ILLEGAL QUANTITY  ERROR");
    g.type("\x93" "GRAPHIC 2,1:DRAW 4,1,1\r");
    g.frames(10);
    EXPECT_EQ(g.text(20), "?ILLEGAL QUANTITY  ERROR");
}

}  // namespace

namespace {

// CHAR in a graphic mode copies the glyphs of the character ROM into the
// bitmap cell of the text position; a control code shows as its reversed
// quote-mode symbol (CLR: the reversed heart). An error shows the text.
TEST(Graphics, CharDrawsGlyphsAndAnErrorShowsTheText) {
    Gfx g;
    g.run({"10 GRAPHIC 1,1:CHAR 1,2,3,\"A\"+CHR$(147):CHAR 1,39,24,\"B\",1:POKE 1008,1"});
    const u8 *rom = g.m->romhi[0] + 0x1000;  // $D000, upper case and graphics
    for (int i = 0; i < 8; i++) {
        EXPECT_EQ(g.m->ram[0x2000 + 3 * 320 + 2 * 8 + i], rom[1 * 8 + i]) << i;              // A
        EXPECT_EQ(g.m->ram[0x2000 + 3 * 320 + 3 * 8 + i], u8(~rom[0x53 * 8 + i])) << i;      // heart
        EXPECT_EQ(g.m->ram[0x2000 + 24 * 320 + 39 * 8 + i], u8(~rom[2 * 8 + i])) << i;       // B reversed
    }
    EXPECT_EQ(g.m->ram[0x1800 + 3 * 40 + 2], 0x70);  // the cell's colours: ink black on white
    EXPECT_EQ(g.m->ram[0x1C00 + 3 * 40 + 2], 0x01);
    EXPECT_EQ(g.m->ram[0x83], 0x20);
    g.type("DRAW 9\r");
    g.frames(10);
    EXPECT_EQ(g.m->ram[0x83], 0x00);
    EXPECT_EQ(g.m->ram[0xFF06] & 0x20, 0);
    EXPECT_EQ(g.m->ram[0xFF14], 0x08);
    EXPECT_EQ(g.m->ram[0x75], 0xFF);  // the area stays, GRAPHIC 1 shows it again
}

}  // namespace

namespace {

// A turned box, outline and filled: every point well inside the ideal
// rectangle turned clockwise about its centre is drawn (no holes), none
// well outside it.
TEST(Graphics, TurnedBoxIsFilledWithoutHoles) {
    Gfx g;
    g.run({"10 GRAPHIC 1,1:BOX 1,100,30,200,90,30,1:BOX 1,230,40,300,80,135", "20 POKE 1008,1"});
    Points got = g.inked(kBlack);
    auto inside = [](double x, double y, double cx, double cy, double hw, double hh, double deg, double margin) {
        double r = deg * M_PI / 180, dx = x - cx, dy = y - cy;
        // turned back by the angle: x' = x cos + y sin, y' = -x sin + y cos
        double u = dx * std::cos(r) + dy * std::sin(r), v = -dx * std::sin(r) + dy * std::cos(r);
        return std::fabs(u) <= hw + margin && std::fabs(v) <= hh + margin;
    };
    for (int y = 0; y < 200; y++)
        for (int x = 0; x < 225; x++) {
            bool in = inside(x, y, 150, 60, 50, 30, 30, -1.5), out = !inside(x, y, 150, 60, 50, 30, 30, 1.5);
            if (in) {
                EXPECT_TRUE(got.count({x, y})) << x << "," << y;
            }
            if (out) {
                EXPECT_FALSE(got.count({x, y})) << x << "," << y;
            }
        }
    // the outline only: its middle is empty, its corners are drawn
    EXPECT_FALSE(got.count({265, 60}));
    size_t outline = 0;
    for (auto p : got) outline += p.first >= 225;
    EXPECT_GT(outline, 150u);  // sides of 70 and 40 at 45 degrees: about 2 x (49 + 28) points
    EXPECT_LT(outline, 165u);
}

}  // namespace
