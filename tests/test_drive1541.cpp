// The true drive's parts: the 6522's timers, GCR and the tracks made from
// a D64, and our drive DOS reading sectors through its job queue.
#include <gtest/gtest.h>

#include <cstring>

#include "drive1541_fixture.h"
#include "peripherals/gcr.h"
#include "peripherals/iecbus.h"
#include "peripherals/via6522.h"

namespace {

// -- VIA timers ------------------------------------------------------------

TEST(Via6522, TimersCountUnderflowAndReload) {
    struct Case {
        const char *what;
        u8 acr;
        u32 reg;  // 5: T1, 9: T2
        u16 load;
        u64 at;     // cycles after the load
        u16 count;  // the timer as read then
        bool flag;
    };
    const Case cases[] = {
        {"T1 one-shot, just loaded", 0x00, 5, 100, 0, 100, false},
        {"T1 one-shot, at zero", 0x00, 5, 100, 100, 0, false},
        {"T1 one-shot, underflow", 0x00, 5, 100, 101, 0xFFFF, true},
        {"T1 one-shot, counts on", 0x00, 5, 100, 103, 0xFFFD, true},
        {"T1 free-run, underflow", 0x40, 5, 100, 101, 0xFFFF, true},
        {"T1 free-run, reloaded", 0x40, 5, 100, 102, 100, true},
        {"T1 free-run, second period", 0x40, 5, 100, 202, 0, true},
        {"T1 free-run, long after", 0x40, 5, 100, 102 * 1000 + 1, 99, true},
        {"T2 one-shot, at zero", 0x00, 9, 50, 50, 0, false},
        {"T2 one-shot, underflow", 0x00, 9, 50, 51, 0xFFFF, true},
    };
    for (const Case &c : cases) {
        VIA6522 v;
        v.reset();
        v.write(11, c.acr);
        v.write(c.reg - 1, u8(c.load));
        v.write(c.reg, u8(c.load >> 8));
        v.advance_to(c.at);
        const u8 bit = c.reg == 5 ? 0x40 : 0x20;
        EXPECT_EQ((v.read(13) & bit) != 0, c.flag) << c.what;
        EXPECT_EQ(v.read(c.reg) << 8 | v.read(c.reg - 1), c.count) << c.what;
        EXPECT_EQ(v.read(13) & bit, 0) << c.what << ": reading the low byte takes the flag";
    }
}

TEST(Via6522, InterruptOutputAndNextEvent) {
    VIA6522 v;
    v.reset();
    v.write(11, 0x40);
    v.write(4, 0x0F);
    v.write(5, 0x27);  // 9999: a period of 10001
    EXPECT_EQ(v.next_event(), 10000u);
    EXPECT_EQ(v.next_irq_event(), ~u64(0)) << "not enabled";
    v.write(14, 0xC0);
    EXPECT_EQ(v.next_irq_event(), 10000u);
    v.advance_to(10000);
    EXPECT_TRUE(v.irq());
    EXPECT_EQ(v.read(13), 0xC0);
    v.write(13, 0x40);
    EXPECT_FALSE(v.irq());
    EXPECT_EQ(v.next_event(), 20001u);
    // CA1: the edge PCR bit 0 names raises the flag, the other does not
    v.write(12, 0x01);
    v.ca1(0);
    v.ca1(1);
    EXPECT_EQ(v.read(13) & 0x02, 0x02);
    v.read(1);
    EXPECT_EQ(v.read(13) & 0x02, 0);
    v.ca1(0);
    EXPECT_EQ(v.read(13) & 0x02, 0);
}

// -- GCR -----------------------------------------------------------------------

TEST(Gcr, CodesAndGroupsRoundTrip) {
    // nibble -> code, as the format's tables give them
    const char *codes[16] = {"01010", "01011", "10010", "10011", "01110", "01111", "10110", "10111",
                             "01001", "11001", "11010", "11011", "01101", "11101", "11110", "10101"};
    for (int n = 0; n < 16; n++) EXPECT_EQ(kGcrCode[n], u8(strtol(codes[n], nullptr, 2))) << n;
    for (int b = 0; b < 256; b++) {
        const u8 in[4] = {u8(b), u8(255 - b), u8(b * 7), u8(b ^ 0x5A)};
        u8 g[5], out[4];
        gcr_encode4(in, g);
        EXPECT_EQ(gcr_decode5(g, out), 0);
        EXPECT_EQ(memcmp(in, out, 4), 0) << b;
    }
    const u8 bad[5] = {0, 0, 0, 0, 0};
    u8 out[4];
    EXPECT_EQ(gcr_decode5(bad, out), 8);
}

TEST(Gcr, DriveRomHoldsTheTablesLoadersRead) {
    static Drive1541 d;
    for (int n = 0; n < 16; n++) EXPECT_EQ(d.read_plain(0xF77F + n), kGcrCode[n]) << n;
    for (int n = 0; n < 16; n++) {
        EXPECT_EQ(d.read_plain(0xF8A0 + kGcrCode[n]), n << 4) << n;
        EXPECT_EQ(d.read_plain(0xF8C0 + kGcrCode[n]), n) << n;
    }
    EXPECT_EQ(d.read_plain(0xE5C6), '4');
    EXPECT_EQ(d.read_plain(0xC000), 0x97);
    EXPECT_EQ(d.read_plain(0xC001), 0xAA);
    EXPECT_EQ(d.read_plain(0xFFFA), 0x01);
}

TEST(Gcr, TracksFromAnImageDecodeBackToIt) {
    K4Disk disk;
    ASSERT_TRUE(disk.make({{"DATA", k4_pattern(30000, 7)}}));
    std::vector<u8> img = k4_read_file(disk.image);
    ASSERT_EQ(img.size(), GCR_IMAGE_35);
    static u8 track[GCR_TRACK_MAX];
    std::vector<u8> back(img.size(), 0);
    const int lens[4] = {6250, 6666, 7142, 7692};
    for (int t = 1; t <= 35; t++) {
        const int len = gcr_build_track(img.data(), GCR_SECTORS_35, t, 'K', '4', track);
        ASSERT_EQ(len, lens[d64_zone(t)]) << t;
        EXPECT_EQ(gcr_decode_track(track, len, t, back.data(), GCR_SECTORS_35), d64_sectors(t)) << t;
    }
    EXPECT_TRUE(back == img);
    EXPECT_EQ(gcr_build_track(img.data(), GCR_SECTORS_35, 36, 'K', '4', track), 0);
}

TEST(Gcr, HeaderOfTrackTwoSectorOne) {
    // the header of track 2 sector 1 of a disk with ID "ID", as read raw
    // from a real drive: 08 0e 01 02 44 49 0f 0f
    std::vector<u8> img(GCR_IMAGE_35, 0);
    static u8 track[GCR_TRACK_MAX];
    ASSERT_GT(gcr_build_track(img.data(), GCR_SECTORS_35, 2, 'I', 'D', track), 0);
    const int sector = 5 + 10 + 9 + 5 + 325;
    int pos = 0;
    for (int s = 0; s < 21 && pos < 7692; s++) {
        ASSERT_EQ(track[pos], 0xFF);
        if (s == 1) break;
        pos += sector;
        while (track[pos] != 0xFF) pos++;
    }
    u8 hdr[8];
    gcr_decode5(track + pos + 5, hdr);
    gcr_decode5(track + pos + 10, hdr + 4);
    const u8 want[8] = {0x08, 0x0E, 0x01, 0x02, 0x44, 0x49, 0x0F, 0x0F};
    EXPECT_EQ(memcmp(hdr, want, 8), 0);
}

// -- the drive and its DOS -------------------------------------------------

// One job of the queue, as code uploaded by a loader issues it.
u8 run_job(Drive1541 &d, int job, u8 code, u8 track, u8 sector) {
    d.ram[0x06 + 2 * job] = track;
    d.ram[0x07 + 2 * job] = sector;
    d.ram[job] = code;
    for (int i = 0; i < 40 && (d.ram[job] & 0x80); i++) d.run_until(d.clock + 50000);
    return d.ram[job];
}

TEST(Drive1541, JobQueueReadsSectorsThroughTheGcrStream) {
    K4Disk disk;
    ASSERT_TRUE(disk.make({{"DATA", k4_pattern(40000, 3)}}));
    std::vector<u8> img = k4_read_file(disk.image);
    static Drive1541 d;
    d.reset();
    ASSERT_EQ(d.insert(disk.image.c_str()), DRIVE_OK);
    d.run_until(d.clock + 100000);  // the DOS's start-up
    const u8 where[][2] = {{18, 0}, {1, 0}, {17, 20}, {24, 18}, {25, 3}, {35, 16}, {18, 1}};
    for (auto &w : where) {
        SCOPED_TRACE(testing::Message() << "track " << int(w[0]) << " sector " << int(w[1]));
        ASSERT_EQ(run_job(d, 2, 0x80, w[0], w[1]), 0x01);
        const size_t off = size_t(d64_first_sector(w[0]) + w[1]) * 256;
        EXPECT_EQ(memcmp(d.ram + 0x500, img.data() + off, 256), 0);
        EXPECT_EQ(d.ram[0x18], w[0]);
        EXPECT_EQ(d.ram[0x19], w[1]);
        EXPECT_EQ(d.ram[0x22], w[0]);
    }
    // the ID as the BAM has it, first character first
    EXPECT_EQ(d.ram[0x16], img[d64_first_sector(18) * 256 + 0xA2]);
    EXPECT_EQ(d.ram[0x17], img[d64_first_sector(18) * 256 + 0xA3]);
    // a sector that is not on the track
    EXPECT_EQ(run_job(d, 0, 0x80, 35, 17), 0x02);
}

// The scheduler's shortcuts (delay loops, waits for SYNC, BYTE READY and a
// job's result run in whole rounds) against every cycle run: jobs that
// bump, step and read in every zone leave two drives in the same state at
// every moment the test looks (an odd stride, so the looks fall inside the
// loops).
TEST(Drive1541, ShortcutsKeepEveryCycleOfTheJobs) {
    K4Disk disk;
    ASSERT_TRUE(disk.make({{"DATA", k4_pattern(30000, 4)}}));
    static Drive1541 every, fast;
    Drive1541 *both[2] = {&every, &fast};
    for (Drive1541 *d : both) {
        d->clock = 0;
        d->via1 = VIA6522();
        d->via2 = VIA6522();
        d->halftrack = 36;
        d->head_pos = 0;
        d->reset();
        ASSERT_EQ(d->insert(disk.image.c_str()), DRIVE_OK);
        d->run_until(100000);  // the DOS's start-up
    }
    every.shortcuts = 0;
    // the last job queued by code of the drive's own that waits for it
    // (LDA $00 / BMI back), as loaders do: LDA #$80, STA $00, the wait, JMP *
    const u8 code[] = {0xA9, 0x80, 0x85, 0x00, 0xA5, 0x00, 0x30, 0xFC, 0x4C, 0x08, 0x06};
    const u8 jobs[][3] = {{0xC0, 1, 0},  {0x80, 1, 3},   {0x80, 35, 16}, {0x80, 18, 0},
                          {0xB0, 24, 0}, {0x80, 25, 17}, {0x80, 17, 5}};
    int looks = 0;
    for (auto &j : jobs) {
        SCOPED_TRACE(testing::Message()
                     << "job " << std::hex << int(j[0]) << " track " << std::dec << int(j[1]));
        const bool own = &j == &jobs[6];
        const int job = own ? 0 : 2;
        for (Drive1541 *d : both) {
            d->ram[0x06 + 2 * job] = j[1];
            d->ram[0x07 + 2 * job] = j[2];
            if (!own) {
                d->ram[job] = j[0];
                continue;
            }
            memcpy(d->ram + 0x600, code, sizeof code);
            d->ram[job] = 0;
            d->cpu.pc = 0x600;
            d->cpu.cycle = 1;
        }
        for (int n = 0; n < 2000 && (n < 2 || (every.ram[job] & 0x80)); n++) {
            for (Drive1541 *d : both) d->run_until(d->clock + 997);
            looks++;
            ASSERT_EQ(memcmp(every.ram, fast.ram, sizeof every.ram), 0) << "at cycle " << every.clock;
            ASSERT_EQ(every.cpu.pc, fast.cpu.pc) << "at cycle " << every.clock;
            ASSERT_EQ(every.cpu.cycle, fast.cpu.cycle);
            ASSERT_EQ(every.cpu.st, fast.cpu.st);
            ASSERT_EQ(every.cpu.ac | every.cpu.xr << 8 | every.cpu.yr << 16,
                      fast.cpu.ac | fast.cpu.xr << 8 | fast.cpu.yr << 16);
            ASSERT_EQ(every.head_pos, fast.head_pos);
        }
        EXPECT_EQ(every.ram[job], 0x01);
    }
    EXPECT_GT(fast.skipped, 100000u) << looks;
    EXPECT_EQ(every.skipped, 0u);
}

// Job $90 writes the buffer (and verifies it), in every zone; the buffer
// holds the data again afterwards, $A0 verifies what is there, and the
// image written back holds the new sectors and nothing else changed.
TEST(Drive1541, JobQueueWritesSectorsThroughTheGcrStream) {
    K4Disk disk;
    ASSERT_TRUE(disk.make({{"DATA", k4_pattern(40000, 3)}}));
    std::vector<u8> img = k4_read_file(disk.image);
    static Drive1541 d;
    d.reset();
    ASSERT_EQ(d.insert(disk.image.c_str()), DRIVE_OK);
    d.run_until(d.clock + 100000);
    const u8 where[][2] = {{1, 0}, {17, 20}, {18, 5}, {24, 18}, {25, 3}, {35, 16}};
    u32 seed = 40;
    for (auto &w : where) {
        SCOPED_TRACE(testing::Message() << "track " << int(w[0]) << " sector " << int(w[1]));
        std::vector<u8> data = k4_pattern(256, seed++);
        memcpy(d.ram + 0x400, data.data(), 256);
        ASSERT_EQ(run_job(d, 1, 0x90, w[0], w[1]), 0x01);
        EXPECT_EQ(memcmp(d.ram + 0x400, data.data(), 256), 0);
        EXPECT_EQ(run_job(d, 1, 0xA0, w[0], w[1]), 0x01);
        d.ram[0x400] ^= 1;
        EXPECT_EQ(run_job(d, 1, 0xA0, w[0], w[1]), 0x07);  // 25: not what the disk holds
        memset(d.ram + 0x300, 0, 256);
        ASSERT_EQ(run_job(d, 0, 0x80, w[0], w[1]), 0x01);
        EXPECT_EQ(memcmp(d.ram + 0x300, data.data(), 256), 0);
        memcpy(img.data() + size_t(d64_first_sector(w[0]) + w[1]) * 256, data.data(), 256);
    }
    ASSERT_EQ(d.flush(), DRIVE_OK);
    EXPECT_TRUE(k4_read_file(disk.image) == img);
    // a protected disk is not touched
    d.disk.write_protected = 1;
    d.run_until(d.clock + 1000);
    EXPECT_EQ(run_job(d, 1, 0x90, 1, 0), 0x08);
    d.disk.write_protected = 0;
}

TEST(Drive1541, SleepsWhileIdle) {
    static Drive1541 d;
    d.reset();
    d.run_until(d.clock + 100000);
    const u64 c0 = d.clock, s0 = d.slept;
    d.run_until(c0 + 1000000);
    // the job queue's 10 ms timer still wakes it, for about 150 cycles
    EXPECT_GT(double(d.slept - s0) / double(d.clock - c0), 0.97);
}

// The computer's side of the bus played microsecond by microsecond, for the
// handshake's limits.
struct HostSide {
    Drive1541 &d;
    u8 mine = 0;  // what we pull
    void set(u8 p) {
        mine = p;
        d.set_host(p);
    }
    void wait(u32 us) { d.run_until(d.clock + us); }
    u8 lines() const { return u8(mine | d.pulls(mine & IEC_ATN)); }
    // microseconds until the line is (low) as asked, or -1 after limit
    int until(u8 line, bool low, int limit) {
        for (int t = 0; t <= limit; t++, wait(1))
            if (((lines() & line) != 0) == low) return t;
        return -1;
    }
    // One byte as talker: EOI by holding CLK released `hold` us once the
    // listener is ready; each bit Ts/Tv us. The longest the DATA pulse of
    // an EOI acknowledge lasted goes to eoi_pulse. False on a time-out.
    int eoi_pulse = 0;
    bool send(u8 b, int hold, int ts, int tv) {
        set(mine & ~IEC_CLK);
        if (until(IEC_DATA, false, 5000) < 0) return false;
        eoi_pulse = 0;
        int cur = 0;
        for (int t = 0; t < hold; t++, wait(1)) {
            cur = (lines() & IEC_DATA) ? cur + 1 : 0;
            if (cur > eoi_pulse) eoi_pulse = cur;
        }
        // a pulse still going on when the hold ends: to its end
        while (cur && (lines() & IEC_DATA) && cur < 1000) cur++, wait(1);
        if (cur > eoi_pulse) eoi_pulse = cur;
        const u8 atn = mine & IEC_ATN;
        for (int i = 0; i < 8; i++) {
            const u8 p = u8(atn | IEC_CLK | (((b >> i) & 1) ? 0 : IEC_DATA));
            set(p);
            wait(u32(ts));
            set(u8(p & ~IEC_CLK));  // the bit is valid
            wait(u32(tv));
            set(u8(atn | IEC_CLK));
        }
        return until(IEC_DATA, true, 1000) >= 0;
    }
};

TEST(Drive1541, HandshakeAtTheLimitsOfTheTimingTable) {
    static Drive1541 d;
    d.reset();
    d.run_until(d.clock + 100000);
    HostSide h{d};
    // ATN: the drive holds DATA at once (the hardware's answer, well within 1 ms)
    h.set(IEC_ATN | IEC_CLK);
    EXPECT_EQ(h.until(IEC_DATA, true, 1000), 0);
    // LISTEN 8, SECOND 15 with the shortest bit times our KERNAL makes (33
    // us at double clock); the table's 20 us is the 1540's, which a 1541
    // takes only after UI-
    ASSERT_TRUE(h.send(0x28, 0, 33, 33));
    ASSERT_TRUE(h.send(0x6F, 0, 33, 33));
    h.wait(50);  // the drive takes the command after the frame
    EXPECT_EQ(d.ram[0x80], 0x80) << "listening";
    EXPECT_EQ(d.ram[0x82], 15);
    h.wait(30);
    h.set(IEC_CLK);  // ATN released, we talk
    h.wait(100);
    // Tne: a talker may keep CLK released up to 200 us without meaning EOI;
    // 250 us is an EOI, answered by DATA held at least 60 us
    struct Case {
        int hold;
        bool eoi;
    };
    const Case cases[] = {{0, false}, {150, false}, {190, false}, {250, true}, {400, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "CLK released " << c.hold << " us");
        ASSERT_TRUE(h.send('U', c.hold, 70, 60));
        EXPECT_EQ(h.eoi_pulse >= 60, c.eoi) << h.eoi_pulse;
        EXPECT_EQ(d.ram[0x85] == 0x80, c.eoi);
        h.wait(100);  // Tbb
    }
    EXPECT_EQ(d.ram[0x87], 5);  // the bytes the command channel took
    EXPECT_EQ(memcmp(d.ram + 0x200, "UUUUU", 5), 0);
}

}  // namespace
