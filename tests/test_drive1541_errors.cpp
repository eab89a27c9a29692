// The error bytes of a D64 as the true drive's head meets them: each fault
// built into the GCR track, seen by a reader of the raw stream and by our
// DOS's job queue, and written back only where a sector was written over.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "drive1541_fixture.h"
#include "peripherals/gcr.h"

namespace {

constexpr u8 kId1 = 'Q', kId2 = '7';

// What a reader of the raw track finds of one sector, decoding the GCR
// itself: the blocks behind every sync.
struct Seen {
    bool any_sync = false, header = false, header_sum = false, other_id = false;
    int data_mark = -1;
    bool data_sum = false, data_gcr = false;
    int good_sectors = 0;  // sectors of the track that read whole
};

Seen scan(const u8 *trk, int len, int track, int sector) {
    std::vector<u8> ring(trk, trk + len);
    ring.insert(ring.end(), trk, trk + len);
    std::vector<int> blocks;  // the first byte after each sync
    for (int i = 1; i < len; i++)
        if (ring[i - 1] == 0xFF && ring[i] == 0xFF) {
            while (ring[i] == 0xFF) i++;
            blocks.push_back(i);
        }
    Seen s;
    s.any_sync = !blocks.empty();
    for (size_t b = 0; b < blocks.size(); b++) {
        u8 h[8];
        const int at = blocks[b];
        if (gcr_decode5(&ring[at], h) + gcr_decode5(&ring[at + 5], h + 4) || h[0] != 0x08 || h[3] != track)
            continue;
        const bool sum = (h[1] ^ h[2] ^ h[3] ^ h[4] ^ h[5]) == 0;
        const bool id = h[5] == kId1 && h[4] == kId2;
        // the data block: behind the next sync
        const int d = b + 1 < blocks.size() ? blocks[b + 1] : blocks[0] + len;  // in the second turn
        u8 blk[260];
        int bad = 0;
        for (int g = 0; g < 65; g++) bad += gcr_decode5(&ring[size_t(d + 5 * g)], blk + 4 * g);
        u8 x = 0;
        for (int k = 1; k <= 256; k++) x ^= blk[k];
        if (sum && id && !bad && blk[0] == 0x07 && x == blk[257]) s.good_sectors++;
        if (h[2] != sector) continue;
        s.header = true;
        s.header_sum = sum;
        s.other_id = !id;
        s.data_mark = blk[0];
        s.data_sum = x == blk[257];
        s.data_gcr = bad == 0;
    }
    return s;
}

TEST(Gcr, ErrorBytesBecomeTheFaultsTheyName) {
    const int track = 3, sector = 5, ns = d64_sectors(track);
    std::vector<u8> img = k4_pattern(GCR_IMAGE_35, 4);
    static u8 trk[GCR_TRACK_MAX];
    struct Case {
        u8 byte;
        const char *fault;
        Seen want;  // any_sync, header, header_sum, other_id, data_mark, data_sum, data_gcr, good
    };
    const Case cases[] = {
        {0, "none", {true, true, true, false, 0x07, true, true, ns}},
        {1, "none", {true, true, true, false, 0x07, true, true, ns}},
        {2, "20 header missing", {true, false, false, false, -1, false, false, ns - 1}},
        {3, "21 no sync on the track", {false, false, false, false, -1, false, false, 0}},
        {4, "22 data block missing", {true, true, true, false, 0xFF, true, true, ns - 1}},
        {5, "23 data checksum", {true, true, true, false, 0x07, false, true, ns - 1}},
        {6, "24 bad GCR in the data", {true, true, true, false, 0x07, false, false, ns - 1}},
        {8, "26 describes a write", {true, true, true, false, 0x07, true, true, ns}},
        {9, "27 header checksum", {true, true, false, false, 0x07, true, true, ns - 1}},
        {11, "29 another disk's ID", {true, true, true, true, 0x07, true, true, ns - 1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fault);
        std::vector<u8> errors(GCR_SECTORS_35, 1);
        errors[d64_first_sector(track) + sector] = c.byte;
        const int len = gcr_build_track(img.data(), GCR_SECTORS_35, track, kId1, kId2, trk, errors.data());
        ASSERT_EQ(len, gcr_track_len(3));
        const Seen s = scan(trk, len, track, sector);
        EXPECT_EQ(s.any_sync, c.want.any_sync);
        EXPECT_EQ(s.header, c.want.header);
        EXPECT_EQ(s.good_sectors, c.want.good_sectors);
        if (!c.want.header) continue;
        EXPECT_EQ(s.header_sum, c.want.header_sum);
        EXPECT_EQ(s.other_id, c.want.other_id);
        EXPECT_EQ(s.data_mark, c.want.data_mark);
        EXPECT_EQ(s.data_sum, c.want.data_sum);
        EXPECT_EQ(s.data_gcr, c.want.data_gcr);
    }
}

TEST(Gcr, FaultsAreWrittenBackOnlyWhereASectorWasWrittenOver) {
    const int track = 3, first = d64_first_sector(track);
    std::vector<u8> img = k4_pattern(GCR_IMAGE_35, 8);
    std::vector<u8> errors(GCR_SECTORS_35, 1);
    // 23 and 22: data faults; 27, 20, 29: header faults, which a write of
    // the data block leaves as they are
    const int s23 = 5, s22 = 6, s27 = 7, s20 = 8, s29 = 9;
    errors[first + s23] = 5, errors[first + s22] = 4, errors[first + s27] = 9, errors[first + s20] = 2,
                   errors[first + s29] = 11;
    static u8 trk[GCR_TRACK_MAX];
    const int len = gcr_build_track(img.data(), GCR_SECTORS_35, track, kId1, kId2, trk, errors.data());

    // read and decoded back without a write: nothing changes
    std::vector<u8> back = img, back_err = errors;
    gcr_decode_track(trk, len, track, back.data(), GCR_SECTORS_35, back_err.data());
    EXPECT_TRUE(back == img);
    EXPECT_TRUE(back_err == errors);

    // the drive writes new data into all five sectors: a data block is
    // whole after its write, a header stays what it was
    std::vector<u8> wrote = img, wrote_err = errors;
    for (int s : {s23, s22, s27, s20, s29}) {
        const std::vector<u8> data = k4_pattern(256, u32(100 + s));
        memcpy(wrote.data() + size_t(first + s) * 256, data.data(), 256);
    }
    wrote_err[first + s23] = wrote_err[first + s22] = 1;
    gcr_build_track(wrote.data(), GCR_SECTORS_35, track, kId1, kId2, trk, wrote_err.data());
    back = img, back_err = errors;
    gcr_decode_track(trk, len, track, back.data(), GCR_SECTORS_35, back_err.data());
    for (int s : {s23, s22, s27, s29}) {
        SCOPED_TRACE(s);
        EXPECT_EQ(memcmp(back.data() + size_t(first + s) * 256, wrote.data() + size_t(first + s) * 256, 256),
                  0);
    }
    // no header, so nothing could be written there
    EXPECT_EQ(memcmp(back.data() + size_t(first + s20) * 256, img.data() + size_t(first + s20) * 256, 256),
              0);
    const std::vector<int> want = {1, 1, 9, 2, 11};
    const int at[] = {s23, s22, s27, s20, s29};
    for (int i = 0; i < 5; i++) EXPECT_EQ(back_err[first + at[i]], want[i]) << at[i];
}

u8 run_job(Drive1541 &d, int job, u8 code, u8 track, u8 sector) {
    d.ram[0x06 + 2 * job] = track;
    d.ram[0x07 + 2 * job] = sector;
    d.ram[job] = code;
    for (int i = 0; i < 40 && (d.ram[job] & 0x80); i++) d.run_until(d.clock + 50000);
    return d.ram[job];
}

TEST(Drive1541, OurDosMeetsTheFaultsOfAnImageWithErrorBytes) {
    K4Disk disk;
    ASSERT_TRUE(disk.make({{"DATA", k4_pattern(9000, 3)}}));
    std::vector<u8> img = k4_read_file(disk.image);
    std::vector<u8> errors(GCR_SECTORS_35, 1);
    auto mark = [&](int t, int s, u8 e) { errors[size_t(d64_first_sector(t) + s)] = e; };
    mark(3, 5, 2);
    mark(3, 6, 4);
    mark(3, 7, 5);
    for (int s = 0; s < d64_sectors(30); s++) mark(30, s, 3);
    std::vector<u8> file = img;
    file.insert(file.end(), errors.begin(), errors.end());
    const std::string path = disk.dir.file("errors.d64");
    ASSERT_TRUE(k4_write_file(path, file.data(), file.size()));

    static Drive1541 d;
    d.reset();
    ASSERT_EQ(d.insert(path.c_str()), DRIVE_OK);
    ASSERT_TRUE(d.disk.has_errors);
    d.run_until(d.clock + 100000);
    struct Case {
        u8 track, sector, result;
    };
    const Case cases[] = {{3, 4, 0x01}, {3, 5, 0x02}, {3, 6, 0x04},
                          {3, 7, 0x05}, {3, 8, 0x01}, {30, 2, 0x03}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "track " << int(c.track) << " sector " << int(c.sector));
        EXPECT_EQ(run_job(d, 2, 0x80, c.track, c.sector), c.result);
        if (c.result == 0x01) {
            EXPECT_EQ(
                memcmp(d.ram + 0x500, img.data() + size_t(d64_first_sector(c.track) + c.sector) * 256, 256),
                0);
        }
    }
    // written back (as after a write elsewhere on the disk): the faults
    // only read go back as they came, error bytes and all
    d.image_dirty = 1;
    ASSERT_EQ(d.eject(), DRIVE_OK);
    EXPECT_TRUE(k4_read_file(path) == file);
}

}  // namespace
