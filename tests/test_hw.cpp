// The handheld hardware layer without SDL: the button mask of the poll,
// the volume, the SoC clock registers and their in-memory window on the
// desktop; and the frame loop's speed limiter and exit handler.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "config/global.h"
#include "hw/cpulcd.h"
#include "hw/gp2x_psp.h"
#include "shell/main.h"

namespace {

u16 reg(u32 offset) { return gp2x_memregs[offset >> 1]; }

struct Poll : ::testing::Test {
    u32 ms = 1000;
    void SetUp() override { gp2x_ctrl_reset(); }
    // One poll with the given event, 20 ms after the previous one.
    u32 poll(int type, int button = -1, u32 step_ms = 20) {
        ms += step_ms;
        gp2xCtrlData c;
        int r = gp2x_ctrl_step({type, button}, ms, &c);
        EXPECT_EQ(c.TimeStamp, ms * 1000u);
        EXPECT_EQ(r, c.Buttons != 0);
        return c.Buttons;
    }
    u32 down(int b, u32 step = 20) { return poll(GP2X_EV_DOWN, b, step); }
    u32 up(int b, u32 step = 20) { return poll(GP2X_EV_UP, b, step); }
    u32 idle() { return poll(GP2X_EV_NONE); }
};

TEST_F(Poll, EveryButtonNumberReportsItsBits) {
    const u32 want[GP2X_BTN_COUNT] = {0x1,   0x9,   0x8,   0xC,   0x4,    0x6,    0x2,    0x3,    0x200,  0x100,
                                      0x400, 0x800, 0x080, 0x020, 0x040, 0x010, 0x2000, 0x4000, 0x1000};
    for (int b = 0; b < GP2X_BTN_COUNT; b++) {
        EXPECT_EQ(down(b), want[b]) << "button " << b;
        EXPECT_EQ(idle(), want[b]) << "held button " << b;
        EXPECT_EQ(up(b), 0u) << "button " << b;
        gp2x_ctrl_reset();
    }
    for (int b : {-1, 19, 255}) EXPECT_EQ(down(b), 0u) << b;
}

TEST_F(Poll, DiagonalsStayApartFromTheDirections) {
    // Up-left pressed and released.
    EXPECT_EQ(down(GP2X_BTN_UPLEFT), 0x9u);
    EXPECT_EQ(idle(), 0x9u);
    EXPECT_EQ(up(GP2X_BTN_UPLEFT), 0u);
    // UP held, up-left pressed, UP released: up-left still says UP.
    EXPECT_EQ(down(GP2X_BTN_UP), 0x1u);
    EXPECT_EQ(down(GP2X_BTN_UPLEFT), 0x9u);
    EXPECT_EQ(up(GP2X_BTN_UP), 0x9u);
    EXPECT_EQ(up(GP2X_BTN_UPLEFT), 0u);
}

TEST_F(Poll, OtherEventsAreConsumedAndChangeNothing) {
    EXPECT_EQ(down(GP2X_BTN_B), GP2X_B);
    EXPECT_EQ(poll(GP2X_EV_OTHER), GP2X_B);
    EXPECT_EQ(up(GP2X_BTN_B), 0u);
    EXPECT_EQ(poll(GP2X_EV_OTHER), 0u);
}

TEST_F(Poll, VolumeStepsLimitsAndTheTenMillisecondRule) {
    EXPECT_EQ(gp2xGetSoundVolume(), 50);
    for (int i = 0; i < 3; i++) {
        down(GP2X_BTN_VOLDOWN);
        up(GP2X_BTN_VOLDOWN);  // the release event still has the bit clear
    }
    EXPECT_EQ(gp2xGetSoundVolume(), 35);
    // Held: every event while held steps, a poll without an event does not.
    down(GP2X_BTN_VOLUP);
    idle();
    idle();
    EXPECT_EQ(gp2xGetSoundVolume(), 40);
    poll(GP2X_EV_OTHER);
    EXPECT_EQ(gp2xGetSoundVolume(), 45);
    // Within 10 ms of the previous event: no step. 10 ms exactly is within.
    poll(GP2X_EV_OTHER, -1, 10);
    poll(GP2X_EV_OTHER, -1, 5);
    EXPECT_EQ(gp2xGetSoundVolume(), 45);
    poll(GP2X_EV_OTHER, -1, 11);
    EXPECT_EQ(gp2xGetSoundVolume(), 50);
    // Both in one mask: down, then up.
    down(GP2X_BTN_VOLDOWN);  // mask has both: -5 + 5
    EXPECT_EQ(gp2xGetSoundVolume(), 50);
    up(GP2X_BTN_VOLDOWN);    // up alone: +5
    up(GP2X_BTN_VOLUP);
    EXPECT_EQ(gp2xGetSoundVolume(), 55);
    for (int i = 0; i < 30; i++) gp2xIncreaseVolume(0);
    EXPECT_EQ(gp2xGetSoundVolume(), 100);
    u32 both = GP2X_VOL_UP | GP2X_VOL_DOWN;
    gp2xTreatVolume(&both);  // 100 - 5 + 5
    EXPECT_EQ(gp2xGetSoundVolume(), 100);
    for (int i = 0; i < 30; i++) gp2xDecreaseVolume(0);
    EXPECT_EQ(gp2xGetSoundVolume(), 0);
    gp2xTreatVolume(&both);  // at 0 the down step is cut, the up step is not
    EXPECT_EQ(gp2xGetSoundVolume(), 5);
    EXPECT_EQ(gp2xIncreaseVolume(7), 7);
}

TEST_F(Poll, TimeStampsWrapAndTheVolumeRuleSurvivesTheWrap) {
    // 2^32 microseconds: the tick count times 1000 wraps.
    ms = 4294967 - 20;  // the next poll is at 4294967 ms
    down(GP2X_BTN_VOLUP);
    EXPECT_EQ(gp2xGetSoundVolume(), 55);
    ms = 4294967 + 15;  // wrapped; 20 ms after the previous poll
    gp2xCtrlData c;
    gp2x_ctrl_step({GP2X_EV_OTHER, -1}, ms + 5, &c);
    EXPECT_EQ(c.TimeStamp, u32((ms + 5) * 1000ull));
    EXPECT_EQ(gp2xGetSoundVolume(), 60);
}

TEST(Script, MasksBecomeButtonEventsInOrder) {
    gp2x_script_begin(100, 5);
    gp2x_script_mask(GP2X_B | GP2X_UP);
    gp2x_script_mask(GP2X_UP_LEFT);
    gp2x_script_other();
    gp2x_script_idle(2);
    gp2x_script_mask(0);
    struct { int type, button; } want[] = {
        {GP2X_EV_DOWN, GP2X_BTN_UP},     {GP2X_EV_DOWN, GP2X_BTN_B},   {GP2X_EV_UP, GP2X_BTN_UP},
        {GP2X_EV_UP, GP2X_BTN_B},        {GP2X_EV_DOWN, GP2X_BTN_UPLEFT}, {GP2X_EV_OTHER, -1},
        {GP2X_EV_NONE, -1},              {GP2X_EV_NONE, -1},           {GP2X_EV_UP, GP2X_BTN_UPLEFT},
    };
    EXPECT_EQ(gp2x_script_pending(), 8);  // the idle pair is one entry
    for (auto &w : want) {
        gp2x_event e;
        ASSERT_EQ(gp2x_script_next(&e), 1);
        EXPECT_EQ(e.type, w.type);
        EXPECT_EQ(e.button, w.button);
    }
    gp2x_event e;
    EXPECT_EQ(gp2x_script_next(&e), 0);
    u32 t[3];
    for (u32 &v : t) ASSERT_EQ(gp2x_script_ticks(&v), 1);
    EXPECT_EQ(t[0], 100u);
    EXPECT_EQ(t[2], 110u);
    gp2x_script_end();
    EXPECT_EQ(gp2x_script_ticks(&t[0]), 0);
}

// The seven clocks of the settings menu, as the PLL and divider registers
// must hold them.
TEST(Soc, SetSpeedClockProgramsThePllAndDividers) {
    cpulcd_init();
    struct { int mhz; u16 pll; u8 disp; } table[] = {
        {33, 0x0504, 0x42},  {100, 0x2004, 0x47}, {133, 0x2E04, 0x49}, {166, 0x3B04, 0x4B},
        {200, 0x4904, 0x4E}, {233, 0x5604, 0x50}, {266, 0x6404, 0x52},
    };
    for (auto &t : table) {
        gp2x_memregs[CPULCD_REG_DISP >> 1] = 0xFFA5;
        gp2x_memregs[CPULCD_REG_CLKDIV >> 1] = 0xFFFF;
        gp2x_memregs[CPULCD_REG_PLL >> 1] = 0;
        set_speed_clock(t.mhz);
        EXPECT_EQ(reg(CPULCD_REG_PLL), t.pll) << t.mhz;
        EXPECT_EQ(reg(CPULCD_REG_DISP), (t.disp << 8) | 0xA5) << t.mhz;
        EXPECT_EQ(reg(CPULCD_REG_CLKDIV), 0xFFFF & ~0x01C3) << t.mhz;
    }
    // The front end's requests reach it only from 33 to 266 MHz.
    set_speed_clock(200);
    gp2xPowerSetClockFrequency(32);
    gp2xPowerSetClockFrequency(267);
    EXPECT_EQ(reg(CPULCD_REG_PLL), 0x4904);
    gp2xPowerSetClockFrequency(266);
    EXPECT_EQ(reg(CPULCD_REG_PLL), 0x6404);
    gp2xPowerSetClockFrequency(33);
    EXPECT_EQ(reg(CPULCD_REG_PLL), 0x0504);
}

// A desktop build never opens /dev/mem: its window is the in-memory array,
// and no descriptor is ever held, however often it is set up.
TEST(Soc, HostWindowIsMemory) {
    cpulcd_init();
    cpulcd_init();
    ASSERT_NE(cpulcd_host_window(), nullptr);
    EXPECT_EQ(MEM_REG, cpulcd_host_window());
    EXPECT_EQ(static_cast<volatile void *>(gp2x_memregl), static_cast<volatile void *>(MEM_REG));
    EXPECT_EQ(gp2x_dev.fd, 0);
    cpulcd_deinit();
    EXPECT_EQ(gp2x_dev.fd, 0);
    EXPECT_EQ(MEM_REG, cpulcd_host_window());  // the mapping stays
}

struct Limiter : ::testing::Test {
    static u32 now;
    static u32 reads;
    static u32 slept;
    static u32 fake() {
        reads++;
        return now++;
    }
    static void fake_sleep(u32 us) {
        slept += us;
        now += us;
    }
    void SetUp() override {
        zeft_clock = fake;
        zeft_sleep = fake_sleep;
        slept = 0;
        nextclock = 1;
        reads = 0;
        ZEFT.zeft_speed_limiter = 50;
    }
    void TearDown() override {
        ZEFT.zeft_speed_limiter = 0;
        nextclock = 1;
    }
};
u32 Limiter::now;
u32 Limiter::reads;
u32 Limiter::slept;

TEST_F(Limiter, FirstPassWaitsForOneMicrosecondThenPaces) {
    now = 0;
    zeft_synchronize();
    EXPECT_EQ(reads, 2u);  // 0, then 1
    EXPECT_EQ(nextclock, 1u + 20000u);
    zeft_synchronize();
    EXPECT_EQ(now, 20002u);
    EXPECT_EQ(nextclock, 20001u + 20000u);
    // All of that wait but the last moment was slept: one sleep, then a
    // spin of ZEFT_SPIN_US reads.
    EXPECT_EQ(slept, 20001u - 2u - ZEFT_SPIN_US);
    EXPECT_EQ(reads, 3u + ZEFT_SPIN_US);
}

TEST_F(Limiter, OffWhenZeroOrWithoutDeadline) {
    now = 0;
    ZEFT.zeft_speed_limiter = 0;
    zeft_synchronize();
    EXPECT_EQ(reads, 0u);
    ZEFT.zeft_speed_limiter = 50;
    nextclock = 0;
    zeft_synchronize();
    EXPECT_EQ(reads, 0u);
}

// However the clock and the deadline stand, one call never waits longer
// than a period: a deadline further away than that (a clock that started
// far from 0, a limit raised from 10 to 50 fps) counts as passed.
TEST_F(Limiter, NeverWaitsLongerThanOnePeriod) {
    struct { u32 now, deadline; i32 fps; u32 waited; } cases[] = {
        {0x80000000u, 1, 50, 0},        // the first deadline, a clock half a wrap on
        {0xC0000000u, 1, 50, 0},
        {1000, 1000 + 100000, 50, 0},   // a 10 fps deadline, now 50 fps
        {1000, 1000 + 20000, 50, 20000},
        {1000, 1000 + 100000, 10, 100000},
    };
    for (auto &c : cases) {
        now = c.now;
        nextclock = c.deadline;
        ZEFT.zeft_speed_limiter = c.fps;
        u32 before = now;
        zeft_synchronize();
        EXPECT_LE(now - before, c.waited + 2) << c.now << " " << c.deadline;
        EXPECT_GE(now - before, c.waited) << c.now << " " << c.deadline;
    }
}

TEST_F(Limiter, DeadlineComparisonSurvivesTheWrap) {
    // A deadline past the wrap: the clock just below 2^32 must wait for it,
    // not pass it because it is numerically larger.
    now = 0xFFFFFF00u;
    nextclock = 0x100u;
    zeft_synchronize();
    EXPECT_EQ(now, 0x101u);
    EXPECT_EQ(reads, 0x201u);
    // A clock that wrapped past a deadline just below 2^32: no wait at all.
    now = 0x10u;
    nextclock = 0xFFFFFFF0u;
    reads = 0;
    zeft_synchronize();
    EXPECT_EQ(reads, 1u);
    EXPECT_EQ(nextclock, 0x10u + 20000u);
}

// The exit handler on the desktop, in a child process: the output streams
// closed, the clock back to 200 MHz, the descriptor released, and then the
// process ends with the status exit was given, in the same directory.
struct ExitReport {
    u16 pll, disp, fd, stdout_free;
    char cwd[512];
};

TEST(ExitHandler, RestoresTheClockAndEndsWithTheStatus) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        static int out;
        out = fds[1];
        close(fds[0]);
        cpulcd_init();
        set_speed_clock(100);
        // Handlers run in reverse order: this one after cleanup_output.
        atexit([] {
            ExitReport r = {reg(CPULCD_REG_PLL), reg(CPULCD_REG_DISP), u16(gp2x_dev.fd), 0, {}};
            if (!getcwd(r.cwd, sizeof r.cwd)) r.cwd[0] = 0;
            // Standard output is closed: its descriptor is free again.
            int probe = dup(out);
            r.stdout_free = probe == 1 || fcntl(1, F_GETFD) < 0;
            if (write(out, &r, sizeof r) != ssize_t(sizeof r)) _exit(99);
        });
        atexit(cleanup_output);
        exit(3);
    }
    close(fds[1]);
    ExitReport r;
    size_t got = 0;
    while (got < sizeof r) {
        ssize_t n = read(fds[0], reinterpret_cast<char *>(&r) + got, sizeof r - got);
        if (n <= 0) break;
        got += size_t(n);
    }
    close(fds[0]);
    int status;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_EQ(got, sizeof r);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 3);
    EXPECT_EQ(r.pll, 0x4904);
    EXPECT_EQ(r.disp >> 8, 0x4E);
    EXPECT_EQ(r.fd, 0);
    EXPECT_EQ(r.stdout_free, 1);
    char here[512];
    ASSERT_TRUE(getcwd(here, sizeof here));
    EXPECT_STREQ(r.cwd, here);
}

}  // namespace
