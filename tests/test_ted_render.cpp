// The display-mode renderers: attribute, colour and glyph bytes in, 8
// palette indices out. Fixed cases for each mode's rules, then every mode
// and every horizontal scroll against a pixel-by-pixel model of the rules.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <random>
#include <string>

#include "machine/cpu.h"
#include "ted_fixture.h"

using namespace tedtest;

namespace {

// Compared by value as one eight-pixel group, leftmost pixel first; the tests expect glyph bit 7
// in element 0.
typedef std::array<u8, 8> Px;
// Renderers take no arguments and return nothing: they work from the state in MEM and the ted
// globals, so a test sets both up before the call and reads the pixels afterwards.
typedef void (MEM::*Renderer)();

// One cell at column 0, line 0 of row 0, group aligned (no scroll).
// Background $05, $FF16 $46, $FF17 $57, $FF18 $68.
struct Cell {
    // Owns the MEM, while cpu is a raw pointer deleted in the destructor body. Members are
    // destroyed after that body, so the CPU goes first, while the MEM it was given still exists.
    std::unique_ptr<MEM> m = std::make_unique<MEM>();
    CPU *cpu;
    Cell() {
        cpu = new CPU(m.get());  // for the opcode of illegalbank; resets m
        // The CPU constructor has just reset m, so this and all the setup below must stay after
        // it.
        m->cpu = cpu;
        m->charset = m->ram + kCharBase;
        memset(m->charset, 0, 2048);  // glyphs not set by a case are empty
        m->wrt(0xFF15, 0x05);
        m->wrt(0xFF16, 0x46);
        m->wrt(0xFF17, 0x57);
        m->wrt(0xFF18, 0x68);
        // A 40 by 25 matrix has cells 0 to 999, so 1023 matches none of them and no cursor shows
        // unless a case moves it.
        m->crsrpos = 1023;
        m->charrow = 0;
        m->flashon = 0;
        ted::charline = 0;
        ted::x = offset;
        ted::colorram = m->ram + kMatrix;
        ted::grram = m->ram + 0x4000;
        m->scrptr = m->screen + 1000;
    }
    ~Cell() { delete cpu; }
    void put(u8 code, u8 attr, u8 glyph_byte) {
        m->chrbuf[0] = code;
        m->clrbuf[0] = attr;
        m->charset[8 * code] = glyph_byte;
    }
    // Calls the renderer through the member pointer and copies eight bytes from scrptr. It relies
    // on the renderer leaving scrptr where it was, which also lets a test call run repeatedly on
    // one Cell.
    Px run(Renderer r) {
        ((*m).*r)();
        Px out;
        memcpy(out.data(), m->scrptr, 8);
        return out;
    }
};

std::string show(const Px &p) {
    std::string s;
    char b[8];
    // The comma operator keeps both steps in the loop body. Each value takes three characters and
    // a terminator, so b has room to spare.
    for (u8 v : p) snprintf(b, sizeof b, "%02X ", v), s += b;
    return s;
}

// Glyph $A5 is 10100101, so attribute $32 on background $05 gives 32 05 32 05 05 32 05 32.
// Attribute bit 7 means flashing and stays in the expected index, as in $B2. In multicolour, $1B
// splits into pairs 00 01 10 11, which pick $FF15, $FF16, $FF17 and the cell colour.
TEST(TedRender, TextModes) {
    struct Case {
        const char *what;
        Renderer r;
        u8 code, attr, glyph;
        int flashon;
        // Inverts the cell only if it equals the cell's position and flashon is set. The
        // multicolour and extended colour rows put it on cell 0 with flashon 1 and still expect an
        // uninverted picture.
        u32 crsrpos;
        Px want;
    } cases[] = {
        {"hi_text glyph", &MEM::hi_text, 0x01, 0x32, 0xA5, 0, 1023, {0x32, 5, 0x32, 5, 5, 0x32, 5, 0x32}},
        {"hi_text reverse space is a solid block",
         &MEM::hi_text,
         0xA0,
         0x71,
         0x00,
         0,
         1023,
         {0x71, 0x71, 0x71, 0x71, 0x71, 0x71, 0x71, 0x71}},
        {"hi_text reverse uses glyph n & $7F",
         &MEM::hi_text,
         0x81,
         0x32,
         0xFF,
         0,
         1023,
         {5, 0x32, 5, 0x32, 0x32, 5, 0x32, 5}},  // glyph of 1 is $A5 (set first)
        {"hi_text flashing reverse, visible",
         &MEM::hi_text,
         0x81,
         0xB2,
         0xFF,
         1,
         1023,
         {5, 0xB2, 5, 0xB2, 0xB2, 5, 0xB2, 5}},
        {"hi_text flashing reverse, hidden: solid",
         &MEM::hi_text,
         0x81,
         0xB2,
         0xFF,
         0,
         1023,
         {0xB2, 0xB2, 0xB2, 0xB2, 0xB2, 0xB2, 0xB2, 0xB2}},
        {"hi_text flashing, visible",
         &MEM::hi_text,
         0x01,
         0xB2,
         0xA5,
         1,
         1023,
         {0xB2, 5, 0xB2, 5, 5, 0xB2, 5, 0xB2}},
        {"hi_text flashing, hidden: background",
         &MEM::hi_text,
         0x01,
         0xB2,
         0xA5,
         0,
         1023,
         {5, 5, 5, 5, 5, 5, 5, 5}},
        {"hi_text cursor inverts",
         &MEM::hi_text,
         0x01,
         0x32,
         0xA5,
         1,
         0,
         {5, 0x32, 5, 0x32, 0x32, 5, 0x32, 5}},
        {"hi_text cursor on reverse",
         &MEM::hi_text,
         0x81,
         0x32,
         0xFF,
         1,
         0,
         {0x32, 5, 0x32, 5, 5, 0x32, 5, 0x32}},
        {"hi_text cursor off phase",
         &MEM::hi_text,
         0x01,
         0x32,
         0xA5,
         0,
         0,
         {0x32, 5, 0x32, 5, 5, 0x32, 5, 0x32}},
        {"hi_text cursor in another cell",
         &MEM::hi_text,
         0x01,
         0x32,
         0xA5,
         1,
         1,
         {0x32, 5, 0x32, 5, 5, 0x32, 5, 0x32}},
        {"hi_text cursor at 1000 is hidden",
         &MEM::hi_text,
         0x01,
         0x32,
         0xA5,
         1,
         1000,
         {0x32, 5, 0x32, 5, 5, 0x32, 5, 0x32}},
        {"rv_text $A0 is its own glyph",
         &MEM::rv_text,
         0xA0,
         0x71,
         0xF0,
         0,
         1023,
         {0x71, 0x71, 0x71, 0x71, 5, 5, 5, 5}},
        {"rv_text cursor inverts",
         &MEM::rv_text,
         0xA0,
         0x71,
         0xF0,
         1,
         0,
         {5, 5, 5, 5, 0x71, 0x71, 0x71, 0x71}},
        {"rv_text flashing cell shows no cursor",
         &MEM::rv_text,
         0xA0,
         0xF1,
         0xF0,
         1,
         0,
         {0xF1, 0xF1, 0xF1, 0xF1, 5, 5, 5, 5}},
        {"rv_text flashing, hidden", &MEM::rv_text, 0xA0, 0xF1, 0xF0, 0, 1023, {5, 5, 5, 5, 5, 5, 5, 5}},
        {"mc_text multicolour pairs",
         &MEM::mc_text,
         0x02,
         0x3A,
         0x1B,
         1,
         0,
         {5, 5, 0x46, 0x46, 0x57, 0x57, 0x32, 0x32}},
        {"mc_text bit 3 clear is hires",
         &MEM::mc_text,
         0x02,
         0x32,
         0x1B,
         0,
         1023,
         {5, 5, 5, 0x32, 0x32, 5, 0x32, 0x32}},
        {"ec_text $41: glyph 1 on $FF16",
         &MEM::ec_text,
         0x41,
         0x32,
         0xFF,
         1,
         0,
         {0x32, 0x46, 0x32, 0x46, 0x46, 0x32, 0x46, 0x32}},
        {"ec_text $C1: on $FF18",
         &MEM::ec_text,
         0xC1,
         0x32,
         0xFF,
         0,
         1023,
         {0x32, 0x68, 0x32, 0x68, 0x68, 0x32, 0x68, 0x32}},
        {"illegalbank draws the opcode $A9",
         &MEM::illegalbank,
         0x01,
         0x32,
         0x00,
         0,
         1023,
         {0x32, 5, 0x32, 5, 0x32, 5, 5, 0x32}},
        {"illegalbank reverse and cursor like hi_text",
         &MEM::illegalbank,
         0x81,
         0x32,
         0x00,
         1,
         0,
         {0x32, 5, 0x32, 5, 0x32, 5, 5, 0x32}},
    };
    for (const auto &c : cases) {
        // A fresh Cell for each case also resets the ted globals, so no case depends on the one
        // before it.
        Cell cell;
        // Must come before put, so that a case with code $01 can replace this byte with its own
        // glyph. For $81 and $41, put writes elsewhere and $A5 survives; their $FF would show up
        // as a solid block if the code were not masked.
        cell.m->charset[8 * 1] = 0xA5;  // the forward glyph behind $81 and $41
        cell.put(c.code, c.attr, c.glyph);
        cell.m->flashon = u8(c.flashon);
        cell.m->crsrpos = c.crsrpos;
        cell.cpu->opcode = 0xA9;
        EXPECT_EQ(show(cell.run(c.r)), show(c.want)) << c.what;
    }
}

TEST(TedRender, MulticolourTextSetsColourCell) {
    Cell cell;
    cell.put(0x02, 0x3A, 0x1B);
    cell.run(&MEM::mc_text);
    // Entry 3 serves bit pair 11. Attribute $3A has bit 3 set to ask for multicolour, and that bit
    // is dropped from the colour, leaving $32.
    EXPECT_EQ(cell.m->mctextcol[3], 0x32);
}

TEST(TedRender, BitmapModes) {
    Cell cell;
    // the buffers the fetches fill, not the matrix in RAM
    cell.m->clrbuf[0] = 0x53;  // luminance byte (attribute fetch)
    cell.m->chrbuf[0] = 0xA4;  // colour byte (code fetch)
    // Decoys: a renderer that read the matrix here instead of the buffers would produce $12 rather
    // than $3A and $54.
    cell.m->ram[kMatrix] = 0x11;
    cell.m->ram[kMatrix + 0x400] = 0x22;
    cell.m->ram[0x4000] = 0xF0;
    // 1 bits: colour from the colour byte's high nibble, luminance from the
    // luminance byte's low bits; 0 bits the other halves
    EXPECT_EQ(show(cell.run(&MEM::hi_bitmap)), show({0x3A, 0x3A, 0x3A, 0x3A, 0x54, 0x54, 0x54, 0x54}));
    cell.m->ram[0x4000] = 0x1B;
    // Pairs 00 01 10 11 give $FF15, the 1-bit colour $3A, the 0-bit colour $54 and $FF16.
    EXPECT_EQ(show(cell.run(&MEM::mc_bitmap)), show({5, 5, 0x3A, 0x3A, 0x54, 0x54, 0x46, 0x46}));
    EXPECT_EQ(cell.m->mcbmcol[1], 0x3A);
    EXPECT_EQ(cell.m->mcbmcol[2], 0x54);
    // The previous call left coloured pixels at the same place, so this passes only if mcec really
    // writes zeros.
    EXPECT_EQ(show(cell.run(&MEM::mcec)), show({0, 0, 0, 0, 0, 0, 0, 0}));
}

// The selection by the mode word as the registers set it.
TEST(TedRender, ModeWordPicksTheRenderer) {
    struct Case {
        // In $FF06, $20 turns on bitmap and $40 extended colour; in $FF07, $10 is multicolour and
        // $80 swaps hi_text for rv_text. Extended colour with either of the other two is black.
        // Bit 2 of $FF12 gives illegalbank with $FF13 at $20, even over bitmap and multicolour,
        // but normal text at $D0.
        u8 ff06, ff07, ff12, ff13;
        Renderer r;
    } cases[] = {
        {0x1B, 0x08, 0x00, 0x20, &MEM::hi_text},     {0x1B, 0x88, 0x00, 0x20, &MEM::rv_text},
        {0x1B, 0x18, 0x00, 0x20, &MEM::mc_text},     {0x1B, 0x98, 0x00, 0x20, &MEM::mc_text},
        {0x3B, 0x08, 0x00, 0x20, &MEM::hi_bitmap},   {0x3B, 0x18, 0x00, 0x20, &MEM::mc_bitmap},
        {0x5B, 0x08, 0x00, 0x20, &MEM::ec_text},     {0x5B, 0x88, 0x00, 0x20, &MEM::ec_text},
        {0x7B, 0x08, 0x00, 0x20, &MEM::mcec},        {0x7B, 0x98, 0x00, 0x20, &MEM::mcec},
        {0x5B, 0x18, 0x00, 0x20, &MEM::mcec},        {0x1B, 0x08, 0x04, 0x20, &MEM::illegalbank},
        {0x3B, 0x98, 0x04, 0x20, &MEM::illegalbank}, {0x1B, 0x08, 0x04, 0xD0, &MEM::hi_text},
    };
    std::mt19937 rng(7);
    for (const auto &c : cases) {
        Cell cell;
        for (int i = 0; i < 0x10000; i++) cell.m->ram[i] = u8(rng());
        // Starts at -1 to fill the entry left of column 0 too, which a scrolled group can reach.
        for (int i = -1; i < 40; i++) cell.m->chrbuf[i] = u8(rng()), cell.m->clrbuf[i] = u8(rng());
        cell.m->wrt(0xFF06, c.ff06);
        cell.m->wrt(0xFF07, c.ff07);
        cell.m->wrt(0xFF12, c.ff12);
        cell.m->wrt(0xFF13, c.ff13);
        cell.cpu->opcode = 0x5A;
        bool differs = false;
        for (ted::x = 57; ted::x < 380; ted::x += 8) {
            // Both calls use the same ted::x and memory, so a difference can only come from which
            // renderer render_group picks.
            Px want = cell.run(c.r);
            Px got = cell.run(&MEM::render_group);
            differs |= want != got;
        }
        EXPECT_FALSE(differs) << std::hex << int(c.ff06) << " " << int(c.ff07) << " " << int(c.ff12) << " "
                              << int(c.ff13);
    }
}

TEST(TedRender, EveryModeAndScrollMatchesThePixelRules) {
    struct {
        Mode mode;
        Renderer r;
    } modes[] = {
        {HI, &MEM::hi_text},   {RV, &MEM::rv_text},   {MC, &MEM::mc_text}, {EC, &MEM::ec_text},
        {HB, &MEM::hi_bitmap}, {MB, &MEM::mc_bitmap}, {BLACK, &MEM::mcec}, {ILL, &MEM::illegalbank},
    };
    std::mt19937 rng(12345);
    Cell cell;
    MEM &m = *cell.m;
    int mismatches = 0;
    for (int round = 0; round < 40; round++) {
        for (int i = 0; i < 0x10000; i++) m.ram[i] = u8(rng());
        for (int i = 0; i < 40; i++) m.chrbuf[i] = u8(rng()), m.clrbuf[i] = u8(rng());
        m.wrt(0xFF15, u8(rng()));
        m.wrt(0xFF16, u8(rng()));
        m.wrt(0xFF17, u8(rng()));
        m.wrt(0xFF18, u8(rng()));
        // Aligned to 2 KiB, so the last glyph byte is at $FFFF at most and stays inside RAM.
        m.charset = m.ram + (rng() & 0xF800);
        m.chr256 = (round & 1) ? 0x80 : 0;
        m.flashon = (round >> 1) & 1;
        m.charrow = i32(rng() % 25);
        // With bit 2 of round clear the cursor is always in the row being drawn; otherwise it may
        // be in any row, or hidden at 1000 and above.
        m.crsrpos = round & 4 ? u32(rng() % 1024) : u32(m.charrow * 40 + rng() % 40);
        ted::charline = i32(rng() & 7);
        // a matrix and bitmap at $0000 make column -1 wrap to $FFFF
        ted::colorram = m.ram + (round & 8 ? 0 : (rng() & 0xF800) + 40 * (rng() % 25));
        // 320 bytes make one bitmap row of 40 cells, and the last term picks the line within the
        // cell. The largest start is $FE07, and column 39 adds 312, so the row stays below $10000.
        ted::grram = m.ram + (round & 8 ? 0 : (rng() & 0xE000) + 320 * (rng() % 25) + (rng() & 7));
        cell.cpu->opcode = u8(rng());
        // Forty rounds run each scroll five times. The same low bits set chr256, flashon and the
        // cursor choice, so scroll 6 always comes with chr256 0, flashon 1 and a cursor anywhere.
        int hs = round & 7;
        for (const auto &md : modes) {
            for (int g = 0; g < 40; g++) {
                // With hs 3, group 0 starts three pixels left of column 0: its first three pixels
                // belong to column -1 and the other five to column 0.
                ted::x = offset - hs + 8 * g;
                Px got = cell.run(md.r);
                for (int i = 0; i < 8; i++) {
                    u8 want = model_pixel(m, md.mode, ted::x + i, cell.cpu->opcode);
                    // The counter advances only on a mismatch, and goes on counting after the
                    // first ten have been printed; the final check reports the total.
                    if (got[i] != want && mismatches++ < 10)
                        ADD_FAILURE() << "mode " << md.mode << " hscroll " << hs << " group " << g
                                      << " pixel " << i << ": " << int(got[i]) << " want " << int(want);
                }
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
}

// 256 characters with a base that has bit 10 set: codes up to 255 stay in
// the 2 KiB block, whatever order $FF06, $FF07, $FF12 and $FF13 come in.
TEST(TedRender, CharacterBaseOf256CharactersStaysIn2KBlock) {
    auto m = std::make_unique<MEM>();
    m->wrt(0xFF07, 0x88);
    // Asks for base $FC00, where 256 glyphs of 8 bytes would run past $FFFF. Dropping bit 10 gives
    // $F800, which ends exactly there.
    m->wrt(0xFF13, 0xFC);
    m->wrt(0xFF06, 0x1B);
    m->wrt(0xFF12, 0x00);
    EXPECT_EQ(m->charset, m->ram + 0xF800);
    // Bit 2 of $FF12 moves the character base from RAM to ROM. It is written both before and after
    // $FF06, and the result must hold either way.
    m->wrt(0xFF12, 0x04);
    m->wrt(0xFF06, 0x1B);
    m->wrt(0xFF12, 0x04);
    // The same base $F800 seen in the upper ROM, which starts at $C000: $F800 - $C000 = $3800.
    EXPECT_EQ(m->charset, m->romhi[0] + 0x3800);
}

}  // namespace
