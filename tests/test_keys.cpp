// The keyboard matrix and joystick lines behind $FF08, and the key table
// driving them.
#include <gtest/gtest.h>

#include <memory>

#include "config/global.h"
#include "config/kbd_map.h"
#include "machine/keyboard.h"
#include "machine/tedmem.h"

namespace {

struct KeysTest : ::testing::Test {
    KEYS k;
    void SetUp() override { ZEFT.psp_active_joystick = 0; }
    void TearDown() override { ZEFT.psp_active_joystick = 0; }
};

TEST_F(KeysTest, NothingDownReadsAllOnesForEveryLatch) {
    for (int latch = 0; latch < 256; latch++) {
        EXPECT_EQ(k.feedkey(u8(latch)), 0xFF) << latch;
        EXPECT_EQ(k.feedjoy(u8(latch)), 0xFF) << latch;
    }
}

TEST_F(KeysTest, MatrixExamples) {
    k.pushkey(57);  // SHIFT: select line 1, data bit 7
    EXPECT_EQ(k.feedkey(0xFD), 0x7F);
    EXPECT_EQ(k.feedkey(0xFE), 0xFF);
    EXPECT_EQ(k.feedkey(0x00), 0x7F);
    k.releasekey(57);
    EXPECT_EQ(k.feedkey(0xFD), 0xFF);

    k.pushkey(8);   // RETURN: line 0, bit 1
    k.pushkey(17);  // A: line 1, bit 2
    EXPECT_EQ(k.feedkey(0xFC), 0xF9);
    EXPECT_EQ(k.feedkey(0xFE), 0xFD);
    EXPECT_EQ(k.feedkey(0xFD), 0xFB);
    EXPECT_EQ(k.key_trans(1), 0xFB);
    k.empty();
    EXPECT_EQ(k.feedkey(0x00), 0xFF);
}

TEST_F(KeysTest, CodesOutsideTheMatrixHaveNoEffect) {
    for (u32 code : {64u, 100u, 255u, 256u, 0x10000u, 0xFFFFFFFFu}) k.pushkey(code);
    EXPECT_EQ(k.keystate[64], 0x80);
    EXPECT_EQ(k.keystate[0], 0);  // 256 is not folded onto BACKSPACE
    for (int latch = 0; latch < 256; latch++) ASSERT_EQ(k.feedkey(u8(latch)), 0xFF) << latch;
    k.releasekey(64);
    EXPECT_EQ(k.keystate[64], 0);
}

TEST_F(KeysTest, JoystickPortsAndLatchBits) {
    struct {
        int port;
        u8 latch;
        u8 expect;
    } cases[] = {
        {0, 0xFB, 0xBF}, {0, 0xFE, 0xBF}, {0, 0xFD, 0xFF}, {0, 0xFF, 0xFF},
        {1, 0xFD, 0x7F}, {1, 0xFB, 0xFF}, {1, 0xFE, 0xFF}, {1, 0xF8, 0x7F},
    };
    for (auto &c : cases) {
        k.empty();
        ZEFT.psp_active_joystick = c.port;
        k.pushjoy(4);
        EXPECT_EQ(k.feedjoy(c.latch), c.expect) << "port " << c.port << " latch " << int(c.latch);
    }
    // directions land on data bits 0-3 of the port's line
    k.empty();
    ZEFT.psp_active_joystick = 0;
    for (u32 in = 0; in < 4; in++) {
        k.pushjoy(in);
        EXPECT_EQ(k.feedjoy(0xFE), u8(~(1u << in))) << in;
        k.releasejoy(in);
    }
    for (u32 in : {5u, 6u, 255u, 0xFFFFFFFFu}) k.pushjoy(in);
    for (int latch = 0; latch < 256; latch++) ASSERT_EQ(k.feedjoy(u8(latch)), 0xFF);
}

TEST_F(KeysTest, PortIsReadAtEachCall) {
    ZEFT.psp_active_joystick = 0;
    k.pushjoy(0);
    ZEFT.psp_active_joystick = 1;
    k.releasejoy(0);  // releases line 1's up, not the one pushed
    EXPECT_EQ(k.feedjoy(0xFE), 0xFE);
    k.empty();
    EXPECT_EQ(k.feedjoy(0xFE), 0xFF);
    // a value outside 0/1 is taken as the first port, not read past the table
    ZEFT.psp_active_joystick = 7;
    k.pushjoy(4);
    EXPECT_EQ(k.feedjoy(0xFE), 0xBF);
}

// The real register: $FD30 latches the matrix select, $FF08 the joystick
// select; a read of $FF08 ANDs both answers.
TEST(KeysBus, FF08ReadsMatrixAndJoystick) {
    auto m = std::make_unique<MEM>();
    ZEFT.psp_active_joystick = 0;
    m->keys.pushkey(17);  // A
    m->keys.pushjoy(4);   // fire, port 0
    m->wrt(0xFD30, 0xFD);
    m->wrt(0xFF08, 0xFF);
    EXPECT_EQ(m->read(0xFF08), 0xFB);
    m->wrt(0xFF08, 0xFB);
    EXPECT_EQ(m->read(0xFF08), 0xFB & 0xBF);
    m->wrt(0xFD30, 0xFF);
    EXPECT_EQ(m->read(0xFF08), 0xBF);
}

// Every keyboard identifier presses exactly its matrix position, plus SHIFT
// where the table implies it, and its release leaves nothing down.
TEST(KeyTable, EveryKeyReachesItsMatrixPosition) {
    auto *k = &ted8360->keys;
    k->empty();
    for (int id = 0; id < ZEFT_LAYOUT_KEYS; id++) {
        const zeft_key_trans_t &e = psp_zeft_key_info[id];
        ASSERT_EQ(e.key, id);
        zeft_key_event(id, 1);
        if (e.code < 64) {
            int line = e.code & 7, bit = e.code >> 3;
            u8 want = u8(~(1 << bit));
            if (e.shift && line == 1) want &= 0x7F;
            EXPECT_EQ(k->feedkey(u8(~(1 << line))), want) << e.name;
        }
        EXPECT_EQ(k->keystate[57], (e.shift || e.code == 57) ? 0x80 : 0) << e.name;
        zeft_key_event(id, 0);
        EXPECT_EQ(k->feedkey(0x00), 0xFF) << e.name;
    }
    for (int id = ZEFT_JOY_UP; id < ZEFT_MAX_KEY; id++) EXPECT_EQ(psp_zeft_key_info[id].code, -1);
}

TEST(KeyTable, ShiftedSignAndJoystickIdentifiers) {
    auto *k = &ted8360->keys;
    k->empty();
    ZEFT.psp_active_joystick = 0;
    zeft_key_event(17, 1);  // "!": SHIFT + the key 1 (code 7)
    EXPECT_EQ(k->keystate[57], 0x80);
    EXPECT_EQ(k->keystate[7], 0x80);
    zeft_key_event(17, 0);
    EXPECT_EQ(k->keystate[57], 0);
    EXPECT_EQ(k->keystate[7], 0);

    zeft_key_event(86, 1);  // JOY_FIRE
    EXPECT_EQ(k->feedjoy(0xFE), 0xBF);
    zeft_key_event(86, 0);
    for (int id : {-3, -2, -1, 87, 1000}) zeft_key_event(id, 1);
    EXPECT_EQ(k->feedkey(0x00), 0xFF);
    EXPECT_EQ(k->feedjoy(0x00), 0xFF);
}

TEST(KeyTable, LayoutLookup) {
    EXPECT_EQ(zeft_get_key_from_ascii('A'), 33);
    EXPECT_EQ(zeft_get_key_from_ascii('!'), 17);
    EXPECT_EQ(zeft_get_key_from_ascii(' '), 59);
    EXPECT_EQ(zeft_get_key_from_ascii(7), ZEFT_ID_RETURN);
    EXPECT_EQ(zeft_get_key_from_ascii('a'), -1);
    EXPECT_EQ(zeft_get_key_from_ascii(-1), -1);  // the cursor keys have no character
    for (int i = 0; i < ZEFT_LAYOUT_KEYS; i++) EXPECT_EQ(kbd_layout[i].id, i);
}

}  // namespace
