// Random byte streams into the drive's port: whatever the emulated program
// sends, the drive must not crash, hang, overrun a buffer or touch anything
// outside its directory. Runs under the sanitizer build as well.
#include <random>

#include "drive_harness.h"

using namespace drivetest;

namespace {

// Bytes the drive acts on, so that random streams reach deep states (open
// saves, listings, patterns) instead of idling in the command phase.
const u8 kInteresting[] = {0x55, 0x81, 0x82, 0x83, 0x84, 0xE0, 0xE1, 0xF0, 0xF1, 0x20, 0x40,
                           0x3F, 0x5F, '$',  '*',  ':',  '/',  '.',  '0',  'A',  'G',  0x00};

u8 next_byte(std::mt19937 &rng) {
    unsigned r = rng() % 16;
    if (r < 11) return kInteresting[rng() % sizeof kInteresting];
    return u8(rng());
}

void check_invariants() {
    ASSERT_GE(IEC_OutputBufferLength, 0);
    ASSERT_LT(IEC_OutputBufferLength, IEC_OUTPUT_SIZE);
    ASSERT_GE(IEC_OutputBufferPointer, 0);
    ASSERT_LE(IEC_OutputBufferPointer, IEC_OUTPUT_SIZE);
    ASSERT_GE(IEC_InputBufferPointer, 0);
    ASSERT_LE(IEC_InputBufferPointer, IEC_INPUT_SIZE);
    ASSERT_LE(IEC_DriveStatus, 2);
    u8 st = status_port();
    ASSERT_TRUE(st == IEC_OK || st == IEC_NOT_FOUND || st == IEC_LAST_BYTE) << int(st);
    u8 hs = handshake_port();
    ASSERT_TRUE(hs == 0x00 || hs == 0xFF) << int(hs);
}

}  // namespace

TEST_F(DriveTest, RandomPortStreams) {
    ASSERT_TRUE(write_file(disk / "GAME.PRG", pattern_bytes(700)));
    ASSERT_TRUE(write_file(disk / "a.prg", pattern_bytes(3)));
    ASSERT_TRUE(write_file(root / "OUTSIDE.PRG", {1, 2, 3}));
    std::mt19937 rng(20240607);
    for (int round = 0; round < 200; round++) {
        int n = 1 + int(rng() % 3000);
        for (int i = 0; i < n; i++) {
            u32 addr = (rng() % 8 == 0) ? 0xFE00 + (rng() & 0xFF) : 0xFEF0 + (rng() % 3);
            WriteParallelIEC(addr, next_byte(rng));
            ReadParallelIEC(addr);
        }
        check_invariants();
        if (HasFatalFailure()) return;
        if (round % 50 == 49) IEC_Reset();
    }
    IEC_Reset();
    // Nothing appeared beside the drive directory, and what is inside it is
    // plain files that the drive could load back.
    EXPECT_EQ(names_in(root), (std::vector<std::string>{"OUTSIDE.PRG", "disk"}));
    EXPECT_EQ(read_file(root / "OUTSIDE.PRG"), (Bytes{1, 2, 3}));
    std::error_code ec;
    for (auto &e : fs::recursive_directory_iterator(disk, ec)) {
        EXPECT_TRUE(e.is_regular_file()) << e.path();
        EXPECT_EQ(e.path().parent_path(), disk) << e.path();
        EXPECT_LT(e.file_size(), size_t(IEC_OUTPUT_SIZE)) << e.path();
        EXPECT_EQ(e.path().filename().string().rfind(".kesto4-save", 0), std::string::npos) << e.path();
    }
}
