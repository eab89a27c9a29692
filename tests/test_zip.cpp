// ZIP listing and extraction, on archives built here with zlib and on
// archives damaged on purpose at each field the reader trusts.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "config/global.h"
#include "config/zip.h"
#include "k4_tempdir.h"
#include "k4_zipbuild.h"

namespace {

const char prg_filter[8] = {'.', 'p', 'r', 'g', 0, 0, 0, 0};

struct ZipTest : ::testing::Test {
    K4TempDir dir;
    void SetUp() override {
        ASSERT_TRUE(dir.ok());
        snprintf(ZEFT.zeft_home_dir, sizeof ZEFT.zeft_home_dir, "%s", dir.path().c_str());
    }
    void TearDown() override { strcpy(ZEFT.zeft_home_dir, "."); }

    int list(const k4_bytes &zip, const char *filter = prg_filter) {
        std::string p = dir.file("a.zip");
        EXPECT_TRUE(k4_write_file(p, zip));
        zip_info.zip_name = strdup_keep(p);
        zip_info.zip_filter = filter;
        return zip_dir(&zip_info);
    }
    int extract(const k4_bytes &zip, u32 offset, const char *ext = "prg") {
        std::string p = dir.file("b.zip");
        EXPECT_TRUE(k4_write_file(p, zip));
        char temp[256];
        return zip_extract(p.c_str(), temp, offset, ext);
    }
    std::string name_;
    const char *strdup_keep(const std::string &s) {
        name_ = s;
        return name_.c_str();
    }
};

k4_bytes text(const char *s) { return k4_bytes(s, s + strlen(s)); }

TEST_F(ZipTest, ListsTheProgramAndExtractsItsBytes) {
    k4_bytes game = k4_program(0x1001, 3000);
    k4_bytes zip = k4_build_zip({{"readme.txt", text("hello"), 8, 6}, {"GAME.PRG", game, 8, 6}});
    ASSERT_EQ(list(zip), ZIP_OK);
    ASSERT_EQ(zip_info.zip_count, 1);
    // the list entry: name, zero, 32-bit offset of the local header
    const u8 *l = zip_info.zip_list;
    EXPECT_EQ(memcmp(l, "GAME.PRG\0", 9), 0);
    u32 off = l[9] | l[10] << 8 | l[11] << 16 | u32(l[12]) << 24;
    u32 off2 = 0;
    EXPECT_STREQ(zip_list_entry(&zip_info, 0, &off2), "GAME.PRG");
    EXPECT_EQ(off, off2);
    EXPECT_EQ(zip_list_entry(&zip_info, 1, nullptr), nullptr);

    char temp[256];
    ASSERT_EQ(zip_extract(zip_info.zip_name, temp, off, "PRG"), ZIP_OK);
    EXPECT_EQ(std::string(temp), dir.file("unzip.PRG"));
    EXPECT_EQ(k4_read_file(temp), game);
}

TEST_F(ZipTest, FilterListAndNameEndings) {
    k4_bytes zip = k4_build_zip({{"a.PrG", text("x"), 8, 6},
                                 {"b.seq", text("x"), 8, 6},
                                 {"prg", text("x"), 8, 6},  // shorter than an ending
                                 {std::string("c\0.prg", 6), text("x"), 8, 6},
                                 {"d.tap", text("x"), 8, 6}});
    ASSERT_EQ(list(zip), ZIP_OK);
    EXPECT_EQ(zip_info.zip_count, 1);
    const char two[12] = {'.', 'p', 'r', 'g', '.', 't', 'a', 'p', 0, 0, 0, 0};
    ASSERT_EQ(list(zip, two), ZIP_OK);
    ASSERT_EQ(zip_info.zip_count, 2);
    EXPECT_STREQ(zip_list_entry(&zip_info, 0, nullptr), "a.PrG");
    EXPECT_STREQ(zip_list_entry(&zip_info, 1, nullptr), "d.tap");
    const char none[4] = {0, 0, 0, 0};
    EXPECT_EQ(list(zip, none), ZIP_ERR_NOMATCH);
}

TEST_F(ZipTest, ResultCodesOfListing) {
    EXPECT_EQ(list(k4_build_zip({{"readme.txt", text("hi"), 8, 6}})), ZIP_ERR_NOMATCH);
    EXPECT_EQ(list(text("this is not an archive, just some text that goes on")), ZIP_ERR_FORMAT);
    EXPECT_EQ(list(k4_bytes()), ZIP_ERR_FORMAT);
    EXPECT_EQ(list(k4_build_zip({})), ZIP_ERR_FORMAT);  // no entries
    zip_info.zip_name = "/nonexistent/k4/a.zip";
    EXPECT_EQ(zip_dir(&zip_info), ZIP_ERR_OPEN);
}

// The end record is found whatever the comment length, in the first window
// (comment of 10: record 224 bytes into the last 256) or across windows.
TEST_F(ZipTest, EndRecordBehindAComment) {
    for (size_t len : {0u, 10u, 233u, 234u, 235u, 255u, 256u, 1000u, 65535u}) {
        k4_bytes zip = k4_build_zip({{"GAME.PRG", k4_program(0x1001, 50), 8, 6}}, std::string(len, 'c'));
        EXPECT_EQ(list(zip), ZIP_OK) << "comment " << len;
    }
    // a large archive: the record lies beyond the first work-buffer window
    K4ZipEntry big{"big.bin", k4_program(0, 300000), 0, 0};
    k4_bytes zip = k4_build_zip({big, {"GAME.PRG", k4_program(0x1001, 50), 8, 6}}, std::string(200, 'c'));
    EXPECT_EQ(list(zip), ZIP_OK);
}

TEST_F(ZipTest, DamagedDirectoryFieldsGiveFourteen) {
    K4ZipLayout lay;
    k4_bytes good = k4_build_zip({{"ONE.PRG", text("x"), 8, 6}, {"TWO.PRG", text("y"), 8, 6}}, "", &lay);
    ASSERT_EQ(list(good), ZIP_OK);
    struct {
        const char *what;
        size_t at;
        int width;
        uint32_t value;
    } cases[] = {
        {"directory size 0", lay.eocd + 12, 32, 0},
        {"directory larger than the work buffer", lay.eocd + 12, 32, 0x30000},
        {"directory larger than the file", lay.eocd + 12, 32, 0xFFF0},
        {"directory offset past the end", lay.eocd + 16, 32, 0x7FFFFFF0},
        {"more entries than present", lay.eocd + 10, 16, 3},
        {"first name runs past the directory", lay.central[0] + 28, 16, 0xFFFF},
        {"last name runs past the directory", lay.central[1] + 28, 16, 200},
        {"first entry's extra pushes the second out", lay.central[0] + 30, 16, 0xFF00},
    };
    for (auto &c : cases) {
        k4_bytes z = good;
        if (c.width == 16) k4_put16(z, c.at, c.value);
        else k4_put32(z, c.at, c.value);
        EXPECT_EQ(list(z), ZIP_ERR_FORMAT) << c.what;
        EXPECT_EQ(zip_info.zip_count, 0) << c.what;
    }
    // extra and comment bytes of the last entry beyond the directory are
    // not needed and do no harm
    k4_bytes z = good;
    k4_put16(z, lay.central[1] + 32, 0x4000);
    EXPECT_EQ(list(z), ZIP_OK);
}

TEST_F(ZipTest, ExtractionFailuresGiveSixteen) {
    K4ZipLayout lay;
    k4_bytes game = k4_program(0x1001, 5000);
    k4_bytes zip = k4_build_zip({{"GAME.PRG", game, 8, 6}}, "", &lay);
    u32 off = u32(lay.local[0]);
    EXPECT_EQ(extract(zip, off), ZIP_OK);

    k4_bytes stored = k4_build_zip({{"GAME.PRG", game, 0, 0}}, "", &lay);
    EXPECT_EQ(extract(stored, u32(lay.local[0])), ZIP_ERR_EXTRACT);

    k4_bytes cut(zip.begin(), zip.begin() + long(lay.cdir) / 2);  // data cut off
    EXPECT_EQ(extract(cut, off), ZIP_ERR_EXTRACT);

    EXPECT_EQ(extract(zip, u32(zip.size())), ZIP_ERR_EXTRACT);       // header outside
    EXPECT_EQ(extract(zip, u32(zip.size() - 10)), ZIP_ERR_EXTRACT);  // header cut
    EXPECT_EQ(extract(zip, 0xFFFFFFF0u), ZIP_ERR_EXTRACT);

    k4_bytes z = zip;
    k4_put16(z, off + 28, 0xFFFF);  // extra field pushes the data past the end
    EXPECT_EQ(extract(z, off), ZIP_ERR_EXTRACT);
    z = zip;
    k4_put32(z, off + 18, 0);  // no compressed bytes
    EXPECT_EQ(extract(z, off), ZIP_ERR_EXTRACT);
    EXPECT_FALSE(k4_exists(dir.file("unzip.prg")));  // no partial program left
    z = zip;
    k4_put32(z, off + 18, 0xFFFFFFFFu);  // more than there is: the stream still ends
    EXPECT_EQ(extract(z, off), ZIP_OK);

    char temp[256];
    EXPECT_EQ(zip_extract(dir.file("missing.zip").c_str(), temp, 0, "prg"), ZIP_ERR_EXTRACT);
    EXPECT_FALSE(k4_exists(dir.file("unzip.prg")));
    EXPECT_EQ(extract(zip, off, "../x"), ZIP_ERR_EXTRACT);
    snprintf(ZEFT.zeft_home_dir, sizeof ZEFT.zeft_home_dir, "%s/nodir", dir.path().c_str());
    EXPECT_EQ(extract(zip, off), ZIP_ERR_EXTRACT);
}

// Output sizes around the limit of a program (64 KiB + load address), with
// data that fills zlib's output buffer many times over.
TEST_F(ZipTest, InflatedSizeLimit) {
    struct {
        size_t size;
        int level;
        bool zeros;  // highly compressible: a little input fills the output
        int rc;
    } cases[] = {
        {ZIP_ENTRY_MAX, 9, false, ZIP_OK},
        {ZIP_ENTRY_MAX, 0, false, ZIP_OK},
        {ZIP_ENTRY_MAX, 9, true, ZIP_OK},
        {ZIP_ENTRY_MAX + 1, 9, false, ZIP_ERR_EXTRACT},
        {ZIP_ENTRY_MAX + 1, 9, true, ZIP_ERR_EXTRACT},
        {16384, 9, true, ZIP_OK},
        {32768, 1, false, ZIP_OK},
        {10u << 20, 9, true, ZIP_ERR_EXTRACT},  // a bomb: 10 MiB of zeros
    };
    for (auto &c : cases) {
        k4_bytes data = c.zeros ? k4_bytes(c.size, 0) : k4_program(0x1001, c.size - 2);
        K4ZipLayout lay;
        k4_bytes zip = k4_build_zip({{"GAME.PRG", data, 8, c.level}}, "", &lay);
        EXPECT_EQ(extract(zip, u32(lay.local[0])), c.rc) << c.size;
        if (c.rc == ZIP_OK) {
            EXPECT_EQ(k4_read_file(dir.file("unzip.prg")), data) << c.size;
        } else {
            EXPECT_FALSE(k4_exists(dir.file("unzip.prg"))) << c.size;
        }
    }
}

// Found by the archive fuzzer: the archive load takes the extension from
// the entry's name, so an entry "a.pRg" whose data does not inflate left
// HOME/unzip.pRg behind, which nothing ever removed.
TEST_F(ZipTest, FailedArchiveLoadLeavesNoFile) {
    k4_bytes damaged = k4_build_zip({{"a.pRg", k4_program(0x1001, 400), 8, 6}});
    damaged[30 + 5] ^= 0xFF;  // into the deflated data behind the local header and name
    damaged[30 + 6] ^= 0xFF;
    std::string p = dir.file("f.zip");
    ASSERT_TRUE(k4_write_file(p, damaged));
    EXPECT_EQ(loc_zeft_load_prg(p.c_str(), 1), 1);
    EXPECT_FALSE(k4_exists(dir.file("unzip.pRg")));
}

}  // namespace
