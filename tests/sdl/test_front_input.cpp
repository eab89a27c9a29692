// The poll through SDL: the desktop keys that stand in for the handheld's
// buttons, menu mode, the typing hook, a gamepad's hat, the scripted
// events before SDL's, and the blocking read.
#include <csetjmp>
#include <set>
#include <vector>

#include "machine/tedmem.h"
#include "peripherals/tape.h"
#include "shell/desktop_keys_sdl.h"

#include "front_fixture.h"
#include "k4_tempdir.h"

namespace {

struct Input : FrontTest {
    void SetUp() override {
        FrontTest::SetUp();
        gp2x_script_end();  // SDL's own queue, SDL's clock
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
        }
        gp2x_host_menu_keys(0);
        gp2x_set_key_hook(nullptr);
    }
    void TearDown() override {
        gp2x_host_menu_keys(0);
        gp2x_set_key_hook(nullptr);
        FrontTest::TearDown();
    }
    static void key(SDLKey sym, bool down, u16 unicode = 0) {
        SDL_Event e = {};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.type = e.type;
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.sym = sym;
        e.key.keysym.unicode = unicode;
        ASSERT_EQ(SDL_PushEvent(&e), 0);
    }
    static u32 poll() {
        gp2xCtrlData c;
        gp2xCtrlPeekBufferPositive(&c);
        return c.Buttons;
    }
};

// The desktop's stand-ins: every button of the handheld from the keyboard.
TEST_F(Input, EveryButtonHasADesktopKey) {
    struct { SDLKey sym; u32 mask; } keys[] = {
        {SDLK_KP8, GP2X_UP},          {SDLK_KP2, GP2X_DOWN},         {SDLK_KP4, GP2X_LEFT},
        {SDLK_KP6, GP2X_RIGHT},       {SDLK_KP7, GP2X_UP | GP2X_LEFT}, {SDLK_KP9, GP2X_UP | GP2X_RIGHT},
        {SDLK_KP1, GP2X_DOWN | GP2X_LEFT}, {SDLK_KP3, GP2X_DOWN | GP2X_RIGHT}, {SDLK_KP5, GP2X_JOY_FIRE},
        {SDLK_KP0, GP2X_A},           {SDLK_KP_ENTER, GP2X_B},       {SDLK_KP_PERIOD, GP2X_X},
        {SDLK_KP_PLUS, GP2X_Y},       {SDLK_PAGEUP, GP2X_LTRIGGER},  {SDLK_PAGEDOWN, GP2X_RTRIGGER},
        {SDLK_F9, GP2X_SELECT},       {SDLK_F10, GP2X_START},        {SDLK_KP_MULTIPLY, GP2X_VOL_UP},
        {SDLK_KP_DIVIDE, GP2X_VOL_DOWN},
    };
    u32 all = 0;
    for (auto &k : keys) {
        key(k.sym, true);
        EXPECT_EQ(poll(), k.mask) << k.sym;
        EXPECT_EQ(poll(), k.mask) << "held " << k.sym;
        key(k.sym, false);
        EXPECT_EQ(poll(), 0u) << k.sym;
        all |= k.mask;
    }
    EXPECT_EQ(all, 0x7FFFu);
}

// The frame loop's poll types; every other poll is a menu's, where the
// arrows, Return and Escape move, choose and leave.
TEST_F(Input, TheFramesPollTypesMenusMoveWithArrows) {
    std::vector<gp2x_key> typed;
    static std::vector<gp2x_key> *sink;
    static int empty_polls;
    sink = &typed;
    empty_polls = 0;
    gp2x_set_key_hook([](const gp2x_key *k) {
        if (k)
            sink->push_back(*k);
        else
            empty_polls++;
    });
    struct { SDLKey sym; u32 mask; } menu[] = {
        {SDLK_UP, GP2X_UP}, {SDLK_DOWN, GP2X_DOWN}, {SDLK_LEFT, GP2X_LEFT},
        {SDLK_RIGHT, GP2X_RIGHT}, {SDLK_RETURN, GP2X_B}, {SDLK_ESCAPE, GP2X_A},
    };
    for (auto &m : menu) {
        key(m.sym, true);
        EXPECT_EQ(poll(), m.mask) << m.sym;
        key(m.sym, false);
        EXPECT_EQ(poll(), 0u);
    }
    // In a menu a letter does nothing, but its release still reaches the
    // typing, so that no emulated key stays down across the menu.
    key(SDLK_a, true, 'a');
    key(SDLK_a, false, 'a');
    EXPECT_EQ(poll(), 0u);
    EXPECT_EQ(poll(), 0u);
    ASSERT_EQ(typed.size(), 1u);
    EXPECT_EQ(typed[0].down, 0);
    EXPECT_EQ(empty_polls, 0);
    typed.clear();

    // The frame's polls: arrows, letters and Return go to the typing, not
    // the mask; the typing hears every such poll; the stand-ins still work.
    key(SDLK_UP, true);
    key(SDLK_a, true, 'a');
    key(SDLK_a, false, 'a');
    key(SDLK_KP8, true);
    for (int i = 0; i < 3; i++) {
        gp2x_host_frame_poll();
        EXPECT_EQ(poll(), 0u);
    }
    gp2x_host_frame_poll();
    EXPECT_EQ(poll(), GP2X_UP);
    ASSERT_EQ(typed.size(), 3u);
    EXPECT_EQ(typed[0].sym, SDLK_UP);
    EXPECT_EQ(typed[1].unicode, 'a');
    EXPECT_EQ(typed[1].down, 1);
    EXPECT_EQ(typed[2].down, 0);
    EXPECT_EQ(empty_polls, 4);
    // Only the one poll after the frame's arming types; menu mode forced
    // makes that one a menu poll too.
    key(SDLK_UP, false);
    key(SDLK_DOWN, true);
    gp2x_host_frame_poll();
    EXPECT_EQ(poll(), GP2X_UP);
    EXPECT_EQ(poll(), GP2X_UP | GP2X_DOWN);
    EXPECT_EQ(gp2x_host_menu_keys(1), 0);
    key(SDLK_DOWN, false);
    gp2x_host_frame_poll();
    EXPECT_EQ(poll(), GP2X_UP);
    EXPECT_EQ(empty_polls, 5);
    EXPECT_EQ(gp2x_host_menu_keys(0), 1);
}

TEST_F(Input, GamepadButtonsAndHat) {
    SDL_Event e = {};
    e.type = SDL_JOYBUTTONDOWN;
    e.jbutton.type = SDL_JOYBUTTONDOWN;
    e.jbutton.button = GP2X_BTN_B;
    SDL_PushEvent(&e);
    EXPECT_EQ(poll(), GP2X_B);
    e = {};
    e.type = SDL_JOYHATMOTION;
    e.jhat.type = SDL_JOYHATMOTION;
    e.jhat.value = SDL_HAT_LEFTUP;
    SDL_PushEvent(&e);
    EXPECT_EQ(poll(), GP2X_B | GP2X_UP | GP2X_LEFT);
    e.jhat.value = SDL_HAT_CENTERED;
    SDL_PushEvent(&e);
    EXPECT_EQ(poll(), GP2X_B);
}

TEST_F(Input, ScriptedEventsComeFirstWithTheScriptsClock) {
    gp2x_script_begin(5000, 10);
    key(SDLK_KP2, true);  // waits in SDL's queue behind the script
    gp2x_script_mask(GP2X_A);
    gp2xCtrlData c;
    EXPECT_EQ(gp2xCtrlPeekBufferPositive(&c), 1);
    EXPECT_EQ(c.Buttons, GP2X_A);
    EXPECT_EQ(c.TimeStamp, 5000000u);
    gp2xCtrlPeekBufferPositive(&c);
    EXPECT_EQ(c.Buttons, GP2X_A | GP2X_DOWN);
    EXPECT_EQ(c.TimeStamp, 5010000u);
}

jmp_buf dry_jump;

TEST_F(Input, ReadWaitsForAButtonAndNeverReturnsWithoutOne) {
    gp2x_script_begin(0, 1);
    gp2x_script_idle(5);
    gp2x_script_mask(GP2X_X);
    u32 p0 = gp2x_poll_count;
    gp2xCtrlData c;
    EXPECT_EQ(gp2xCtrlReadBufferPositive(&c, 1), 1);
    EXPECT_EQ(c.Buttons, GP2X_X);
    EXPECT_EQ(gp2x_poll_count - p0, 6u);
    // With every button up the read keeps polling: the script's dry limit
    // is the only way out.
    gp2x_script_mask(0);
    gp2x_script_set_dry_limit(1000, [] { longjmp(dry_jump, 1); });
    if (setjmp(dry_jump) == 0) {
        gp2xCtrlReadBufferPositive(&c, 1);
        ADD_FAILURE() << "the read returned with no button down";
    }
    EXPECT_EQ(c.Buttons, 0u);
}

struct InputTyping : Input {
    void SetUp() override {
        Input::SetUp();
        ted8360->keys.empty();
        gp2x_set_key_hook(desktop_keys_hook);
    }
    void TearDown() override {
        desktop_keys_release_all();
        Input::TearDown();
    }
    static void frame_polls(int n) {
        for (int i = 0; i < n; i++) {
            gp2x_host_frame_poll();
            poll();
        }
    }
    static std::set<int> down() {
        std::set<int> s;
        for (int i = 0; i < 64; i++)
            if (ted8360->keys.keystate[i]) s.insert(i);
        return s;
    }
};


// The desktop's Plus/4 keys that have no character, through the typing
// hook onto the emulated matrix: RUN/STOP on Escape (SHIFT + RUN/STOP with
// Shift), ESC on the key left of 1, CTRL on Tab and C= on the left Ctrl,
// each combining with the key typed while it is held; INST with Shift +
// Backspace.
TEST_F(InputTyping, PlusFourKeysWithoutACharacter) {
    struct Press { SDLKey sym; u16 unicode; SDLMod mod; };
    struct { std::vector<Press> keys; std::set<int> down; } cases[] = {
        {{{SDLK_ESCAPE, 27, KMOD_NONE}}, {63}},
        {{{SDLK_ESCAPE, 27, KMOD_LSHIFT}}, {57, 63}},
        {{{SDLK_BACKQUOTE, '`', KMOD_NONE}}, {38}},
        {{{SDLK_TAB, 9, KMOD_NONE}, {SDLK_1, '1', KMOD_NONE}}, {23, 7}},
        {{{SDLK_LCTRL, 0, KMOD_LCTRL}, {SDLK_a, 1, KMOD_LCTRL}}, {47, 17}},
        {{{SDLK_BACKSPACE, 8, KMOD_LSHIFT}}, {0, 57}},
        {{{SDLK_F4, 0, KMOD_NONE}}, {24}},
    };
    for (auto &c : cases) {
        for (auto &p : c.keys) {
            SDL_SetModState(p.mod);
            key(p.sym, true, p.unicode);
            frame_polls(1);
        }
        EXPECT_EQ(down(), c.down) << c.keys[0].sym;
        for (auto &p : c.keys) key(p.sym, false, p.unicode);
        frame_polls(8);
        SDL_SetModState(KMOD_NONE);
        EXPECT_TRUE(down().empty()) << c.keys[0].sym;
    }
}

// The datasette's keys on F5-F8: PLAY, RECORD (with PLAY), STOP, REWIND;
// they type nothing on the emulated keyboard.
TEST_F(InputTyping, TapeKeysWorkTheDeck) {
    K4TempDir tmp;
    std::string path = tmp.file("t.tap");
    const u8 image[] = {'C', '1', '6', '-', 'T', 'A', 'P', 'E', '-', 'R', 'A', 'W', 1, 2, 0, 0, 4, 0, 0, 0,
                        0x30, 0x30, 0x30, 0x30};
    FILE *f = fopen(path.c_str(), "wb");
    ASSERT_TRUE(f);
    fwrite(image, 1, sizeof image, f);
    fclose(f);
    TAP &t = ted8360->tap;
    t.detach_tap();
    snprintf(t.tapefilename, sizeof t.tapefilename, "%s", path.c_str());
    ASSERT_EQ(t.attach_tap(), 1);
    auto press = [](SDLKey sym) {
        key(sym, true);
        frame_polls(1);
        key(sym, false);
        frame_polls(4);
    };
    press(SDLK_F5);
    EXPECT_TRUE(ted8360->tapeplay);
    EXPECT_FALSE(ted8360->taperec);
    EXPECT_TRUE(down().empty());
    t.tapepos = TAP_HEADER_SIZE + 3;
    press(SDLK_F7);
    EXPECT_FALSE(ted8360->tapeplay);
    press(SDLK_F8);
    EXPECT_EQ(t.tapepos, TAP_HEADER_SIZE);
    press(SDLK_F6);
    EXPECT_TRUE(ted8360->taperec);
    EXPECT_TRUE(ted8360->tapeplay);
    press(SDLK_F7);
    EXPECT_FALSE(ted8360->taperec);
    EXPECT_TRUE(down().empty());
    t.detach_tap();
}

}  // namespace
