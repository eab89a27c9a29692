// The on-screen keyboard: what each stick position and button gives, the
// skin list and its start-up choice, and where the pictures are drawn.
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "config/kbd_map.h"
#include "hw/gp2x_psp.h"
#include "tests/k4_tempdir.h"
#include "ui/psp_orbik.h"

namespace {

// One poll of the on-screen keyboard with exactly these buttons down. The keyboard remembers the
// buttons between calls, so a held button gives its character once. The tests therefore put
// read(0), or a read without the button, between two presses.
int read(u32 mask) {
    gp2xCtrlData c = {mask, 0};
    return orbik_readInput(&c);
}

// Turns a column and row, each 0 to 2, into direction bits. 1 is the middle and adds no bit, so
// stick(1, 1) is 0 and stick(2, 0) is RIGHT with UP.
u32 stick(int x, int y) {
    return (x == 0 ? GP2X_LEFT : x == 2 ? GP2X_RIGHT : 0u) | (y == 0 ? GP2X_UP : y == 2 ? GP2X_DOWN : 0u);
}

class Orbik : public ::testing::Test {
protected:
    // Layout, selected cell and held buttons outlive a test: the button test below ends on the
    // digits with X down. Without the reset the next test would start from there.
    void SetUp() override { orbik_reset_state(); }
};

// The four layouts as the player sees them, cell by cell in reading order,
// Y A X B; control codes are the named keys' codes (4 BACKSPACE, 6 SHIFT,
// 7 RETURN, 8 INSERT, 9 RUN/STOP, 11-17 F1-F7, 18 CLEAR, 19 HOME,
// 20 ESCAPE, 21 CONTROL, 23 COMMODORE), 0 nothing.
const int kLayouts[2][2][9][4] = {
    {{{',', 'A', 'B', 'C'}, {'.', 'D', 'E', 'F'}, {'!', 'G', 'H', 'I'},
      {'-', 'J', 'K', 'L'}, {4, 'M', ' ', 'N'}, {'?', 'O', 'P', 'Q'},
      {'(', 'R', 'S', 'T'}, {':', 'U', 'V', 'W'}, {')', 'X', 'Y', 'Z'}},
     {{'^', 'A', 'B', 'C'}, {'@', 'D', 'E', 'F'}, {'*', 'G', 'H', 'I'},
      {'-', 'J', 'K', 'L'}, {4, 'M', ' ', 'N'}, {'"', 'O', 'P', 'Q'},
      {'=', 'R', 'S', 'T'}, {';', 'U', 'V', 'W'}, {'/', 'X', 'Y', 'Z'}}},
    {{{21, 11, 6, '1'}, {20, 12, 9, '2'}, {3, 13, 6, '3'},
      {0, 14, 18, '4'}, {4, 15, ' ', '5'}, {7, 16, 5, '6'},
      {19, 17, 19, '7'}, {0, 0, 0, '8'}, {23, 0, '0', '9'}},
     {{',', '(', '.', ')'}, {'"', '<', '\'', '>'}, {'-', '[', '_', ']'},
      {'!', '{', '?', '}'}, {8, 0, ' ', 0}, {'+', '\\', '=', '/'},
      {':', '@', ';', '#'}, {'~', '$', '`', '%'}, {'*', '^', '|', '&'}}},
};

TEST_F(Orbik, EveryCellPositionLayoutAndShiftGivesItsCharacter) {
    const u32 buttons[4] = {GP2X_Y, GP2X_A, GP2X_X, GP2X_B};
    for (int mode = 0; mode < 2; mode++) {
        if (mode == 1) {
            // L gives no character of its own; it only switches the layout. The read(0) after it
            // lets go of L, so that the next poll starts with nothing held.
            EXPECT_EQ(read(GP2X_LTRIGGER), ORBIK_NONE);
            read(0);
        }
        ASSERT_EQ(orbik_get_mode(), mode);
        for (int shift = 0; shift < 2; shift++)
            for (int cell = 0; cell < 9; cell++)
                for (int p = 0; p < 4; p++) {
                    // Cells count in reading order, so cell 5 is column 5 % 3 = 2, row 5 / 3 = 1:
                    // right, middle. R is held along with the stick to select the shifted half of
                    // the table.
                    u32 base = stick(cell % 3, cell / 3) | (shift ? GP2X_RTRIGGER : 0u);
                    SCOPED_TRACE(testing::Message() << "mode " << mode << " shift " << shift << " cell " << cell
                                                    << " position " << p);
                    EXPECT_EQ(read(base | buttons[p]), kLayouts[mode][shift][cell][p]);
                    EXPECT_EQ(orbik_get_shifted(), shift);
                    // Lets go of the button but keeps stick and shift, so that the next button
                    // counts as a new press in the same cell.
                    read(base);
                }
    }
    // Another L returns to the letters.
    read(GP2X_LTRIGGER);
    read(0);
    EXPECT_EQ(read(GP2X_A), 'M');
}

TEST_F(Orbik, ButtonsActOncePerPressWhileStickAndShiftFollowAtOnce) {
    EXPECT_EQ(read(GP2X_A), 'M');
    EXPECT_EQ(read(GP2X_A), ORBIK_NONE);                 // held: no second M
    EXPECT_EQ(read(GP2X_A | GP2X_LEFT), ORBIK_NONE);     // still held
    int x, y;
    // The selection has already moved from column 1 to column 0 although A is still held and types
    // nothing.
    orbik_get_selected(&x, &y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(read(GP2X_LEFT), ORBIK_NONE);
    EXPECT_EQ(read(GP2X_LEFT | GP2X_A), 'J');
    read(0);
    EXPECT_EQ(read(GP2X_LEFT | GP2X_RIGHT | GP2X_A), 'M');  // both sides: middle column
    read(0);
    // Opposite directions cancel on both axes, which leaves the centre cell, where B is N.
    EXPECT_EQ(read(GP2X_UP | GP2X_DOWN | GP2X_LEFT | GP2X_RIGHT | GP2X_B), 'N');
    read(0);
    EXPECT_EQ(read(GP2X_Y | GP2X_A), 4);  // two at once: Y wins
    read(0);
    EXPECT_EQ(read(GP2X_UP | GP2X_LEFT | GP2X_B), 'C');
    read(0);
    EXPECT_EQ(read(GP2X_UP | GP2X_LEFT | GP2X_RTRIGGER | GP2X_Y), '^');
    EXPECT_EQ(zeft_get_key_from_ascii('^'), -1);  // which types nothing
    read(0);
    EXPECT_EQ(read(GP2X_SELECT), ORBIK_SELECT);
    read(0);
    EXPECT_EQ(read(GP2X_START), ORBIK_START);
    EXPECT_EQ(read(GP2X_START), ORBIK_NONE);
    read(0);
    // The layout switch acts once per press too.
    read(GP2X_LTRIGGER);
    // L is still held here. If it acted on each poll, this second one would switch back to the
    // letters and the mode below would be 0.
    read(GP2X_LTRIGGER);
    EXPECT_EQ(orbik_get_mode(), 1);
    read(0);
    EXPECT_EQ(read(GP2X_B), '5');
    read(0);
    EXPECT_EQ(read(GP2X_DOWN | GP2X_RIGHT | GP2X_X), '0');
}

TEST_F(Orbik, EveryTypableCharacterHasAKeyAndTheOthersTypeNothing) {
    // Codes with no key of the machine: 3, 5 and the signs the keyboard lacks.
    const std::string untypable = std::string("\x03\x05") + "^[]{}_\\~`|";
    // 180 entries are 2 layouts x 2 shift states x 9 cells x 5 entries. This loop goes through all
    // five of a cell, not just the four that the buttons give.
    for (int i = 0; i < 180; i++) {
        int c = modeChar[i];
        // Values up to ORBIK_START are the keyboard's own results, not characters, so no key is
        // looked up for them.
        if (c <= ORBIK_START) continue;
        SCOPED_TRACE(c);
        bool none = untypable.find(char(c)) != std::string::npos;
        // Compares both ways: a listed character must have no key, and one not listed must have
        // one. A change to the key table or to modeChar may need a change in the list.
        EXPECT_EQ(zeft_get_key_from_ascii(c) < 0, none);
    }
}

// ---- skins -------------------------------------------------------------------

struct Rgb {
    unsigned char r, g, b;
};

// A picture of one colour, or with `tiles` set a transparent one with a
// 10 x 10 opaque square at the centre of each 64 x 64 tile, each tile its
// own colour.
bool write_png(const std::string &path, int w, int h, Rgb colour, bool tiles, int seed) {
    FILE *f = fopen(path.c_str(), "wb");
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, f);
    png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Four bytes a pixel, to match the 8-bit RGB_ALPHA header; the one buffer is refilled for each
    // row.
    std::vector<unsigned char> row(size_t(4 * w));
    for (int y = 0; y < h; y++) {
        for (int x = 0; x < w; x++) {
            unsigned char *p = &row[size_t(4 * x)];
            Rgb c = colour;
            bool opaque = true;
            if (tiles) {
                int tx = x / 64, ty = y / 64, ix = x % 64, iy = y % 64;
                // 27 to 36 is ten pixels. The drawing test relies on these edges: it probes 32
                // inside the square and 26 just left of it.
                opaque = ix >= 27 && ix < 37 && iy >= 27 && iy < 37;
                // Red tells the picture, green the column, blue the row. All are multiples of 8,
                // so they stay distinct in a 16-bit 5-6-5 surface: picture 2, tile (2, 1) is 24,
                // 88, 48.
                c = {static_cast<unsigned char>(8 * (seed + 1)), static_cast<unsigned char>(40 * tx + 8),
                     static_cast<unsigned char>(40 * ty + 8)};
            }
            p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = opaque ? 255 : 0;
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Closing flushes what stdio still holds, so a write that fails only then is reported too.
    return fclose(f) == 0;
}

// Red falls by 8 and green rises by 4 per picture, one step each in 5-6-5, so neighbouring
// pictures still differ on the screen. Picture 4 is 168, 16, 248.
Rgb keyboard_colour(int picture) {
    return {static_cast<unsigned char>(200 - 8 * picture), static_cast<unsigned char>(4 * picture), 248};
}

void make_skin(const K4TempDir &dir, const std::string &name) {
    dir.mkdir("graphics");
    std::string d = dir.mkdir("graphics/" + name);
    // Pictures come in threes: two keyboards of 150 x 150, then their sheet of 3 x 3 tiles of 64,
    // hence 192. The name is appended without a separator, so the directory string or guiStrings
    // must supply it.
    for (int i = 0; i < ORBIK_PICTURES; i++) {
        bool sheet = i % 3 == 2;
        ASSERT_TRUE(write_png(d + guiStrings[i], sheet ? 192 : 150, sheet ? 192 : 150, keyboard_colour(i), sheet, i));
    }
}

class Skins : public ::testing::Test {
protected:
    K4TempDir dir;
    char old_cwd[1024];
    SDL_Surface *screen = nullptr;

    void SetUp() override {
        ASSERT_TRUE(getcwd(old_cwd, sizeof old_cwd));
        // Skins are found under graphics/ in the working directory, so each test runs inside its
        // own temporary one. TearDown must change back before dir is destroyed.
        ASSERT_EQ(chdir(dir.path().c_str()), 0);
        orbik_free();
        orbik_reset_state();
        // -1 means no skin is chosen yet, which makes orbik_init_skin pick one.
        psp_kbd_skin = -1;
        psp_kbd_skin_first = 1;
    }
    void TearDown() override {
        orbik_free();
        // The keyboard must drop its pointer to the surface before the surface is freed.
        orbik_set_screen(nullptr);
        if (screen) SDL_FreeSurface(screen);
        ASSERT_EQ(chdir(old_cwd), 0);
    }
    std::string chosen() { return psp_kbd_skin >= 0 ? psp_kbd_skin_dir[psp_kbd_skin] : ""; }
};

TEST_F(Skins, StartUpTakesDefaultInAnyCaseElseTheFirstInOrder) {
    dir.mkdir("graphics");
    dir.mkdir("graphics/zulu");
    dir.mkdir("graphics/alpha");
    dir.mkdir("graphics/.hidden");
    ASSERT_TRUE(k4_write_file(dir.file("graphics/beta"), "a file, not a skin"));
    orbik_init_skin();
    // The last index, not a count: 1 means two skins. The hidden directory and the plain file are
    // not in the list.
    EXPECT_EQ(psp_kbd_last_skin, 1);
    EXPECT_EQ(chosen(), "alpha/");
    EXPECT_STREQ(psp_kbd_skin_dir[1], "zulu/");
    EXPECT_EQ(psp_kbd_skin_first, 0);

    dir.mkdir("graphics/Default");
    psp_kbd_skin = -1;
    orbik_init_skin();
    EXPECT_EQ(psp_kbd_last_skin, 2);
    EXPECT_EQ(chosen(), "Default/");
}

// More skins than the list holds: the whole directory is read and the names
// that sort first are kept, whatever order the file system gives.
TEST_F(Skins, EverySkinDirectoryIsRead) {
    dir.mkdir("graphics");
    // Creates the names from the highest number down, so creation order is the reverse of the
    // sorted order the list must have.
    for (int i = ORBIK_MAX_SKINS + 100; i-- > 0;) {
        char name[32];
        snprintf(name, sizeof name, "graphics/s%05d", i);
        dir.mkdir(name);
    }
    dir.mkdir("graphics/Default");
    testing::internal::CaptureStderr();
    orbik_init_skin();
    std::string err = testing::internal::GetCapturedStderr();
    ASSERT_EQ(psp_kbd_last_skin, ORBIK_MAX_SKINS - 1);
    EXPECT_EQ(chosen(), "Default/");
    EXPECT_STREQ(psp_kbd_skin_dir[0], "Default/");
    EXPECT_STREQ(psp_kbd_skin_dir[1], "s00000/");
    char last[32];
    // Default takes place 0 and s00000 place 1, so the last place, ORBIK_MAX_SKINS - 1, holds
    // number ORBIK_MAX_SKINS - 2. With Default there are ORBIK_MAX_SKINS + 101 directories, hence
    // the 101 left out.
    snprintf(last, sizeof last, "s%05d/", ORBIK_MAX_SKINS - 2);
    EXPECT_STREQ(psp_kbd_skin_dir[ORBIK_MAX_SKINS - 1], last);
    EXPECT_NE(err.find("101 left out"), std::string::npos) << err;
}

TEST_F(Skins, ANameTooLongForThePathIsSkippedWithAWord) {
    dir.mkdir("graphics");
    dir.mkdir("graphics/" + std::string(102, 'k'));  // the longest that fits
    dir.mkdir("graphics/" + std::string(103, 'l'));
    testing::internal::CaptureStderr();
    orbik_init_skin();
    std::string err = testing::internal::GetCapturedStderr();
    ASSERT_EQ(psp_kbd_last_skin, 0);
    EXPECT_EQ(chosen(), std::string(102, 'k') + "/");
    EXPECT_NE(err.find(std::string(103, 'l')), std::string::npos) << err;
}

TEST_F(Skins, PicturesAreDrawnAtTheCornerWithTheSelectedCellsTile) {
    make_skin(dir, "default");
    ASSERT_EQ(orbik_load(), 1);
    ASSERT_TRUE(orbik_isinitialized());
    screen = SDL_CreateRGBSurface(SDL_SWSURFACE, 320, 240, 16, 0xF800, 0x07E0, 0x001F, 0);
    ASSERT_TRUE(screen);
    orbik_set_screen(screen);
    auto pixel = [&](int x, int y) { return static_cast<u16 *>(screen->pixels)[y * 320 + x]; };
    auto colour = [&](Rgb c) { return u16(SDL_MapRGB(screen->format, c.r, c.g, c.b)); };
    // Must repeat the colour formula of write_png, with the picture number as its seed.
    auto tile = [&](int picture, int tx, int ty) {
        return colour({static_cast<unsigned char>(8 * (picture + 1)), static_cast<unsigned char>(40 * tx + 8),
                       static_cast<unsigned char>(40 * ty + 8)});
    };
    // The cases run in order and share the keyboard's state: the one with L switches to the
    // digits, and those after it stay there, with pictures 6 and up.
    struct Case {
        u32 mask;
        int x, y;      // selected cell
        int picture;   // keyboard drawn (the sheet is the role-2 picture of its group)
    } cases[] = {
        {0, 1, 1, 0},
        {GP2X_UP | GP2X_LEFT, 0, 0, 1},
        {GP2X_DOWN | GP2X_RIGHT | GP2X_RTRIGGER, 2, 2, 4},
        {GP2X_RTRIGGER, 1, 1, 3},
        {GP2X_LTRIGGER, 1, 1, 6},   // switches to digits
        {GP2X_RIGHT, 2, 1, 7},
        {GP2X_UP | GP2X_RTRIGGER, 1, 0, 10},
        {GP2X_RTRIGGER, 1, 1, 9},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.picture);
        SDL_FillRect(screen, nullptr, 0);
        read(c.mask);
        // The first read may switch the layout; these two drop L and keep stick and shift, so the
        // state drawn is settled.
        read(c.mask & ~GP2X_LTRIGGER);
        read(c.mask & ~GP2X_LTRIGGER);
        EXPECT_TRUE(orbik_dirty() || c.mask == 0);
        // Negative offsets count from the right and bottom edges: x is 320 - 150 - 10 = 160, y is
        // 240 - 150 - 65 = 25.
        orbik_moveTo(-10, -65);
        orbik_render();
        EXPECT_FALSE(orbik_dirty());
        const int cx = 160, cy = 25;
        EXPECT_EQ(pixel(cx - 1, cy), 0);
        EXPECT_EQ(pixel(cx, cy - 1), 0);
        EXPECT_EQ(pixel(cx, cy), colour(keyboard_colour(c.picture)));
        EXPECT_EQ(pixel(cx + 149, cy + 149), colour(keyboard_colour(c.picture)));
        EXPECT_EQ(pixel(cx + 150, cy + 149), 0);
        // The last picture of the group of three: for 7 it is 7 - 1 + 2 = 8.
        int sheet = c.picture - c.picture % 3 + 2;
        // Cells are 43 pixels apart though tiles are 64 wide, so tiles overlap their neighbours;
        // the last one ends at 2 x 43 + 64 = 150, the keyboard's edge.
        int tx = cx + 43 * c.x, ty = cy + 43 * c.y;
        EXPECT_EQ(pixel(tx + 32, ty + 32), tile(sheet, c.x, c.y));
        EXPECT_EQ(pixel(tx + 26, ty + 32), colour(keyboard_colour(c.picture)));  // the tile's clear part
    }
    orbik_moveTo(-10, -50);  // where the mapping menu shows it
    orbik_render();
    // The last case left the digits with shift and the centre cell, picture 9. With -50 the top is
    // 240 - 150 - 50 = 40.
    EXPECT_EQ(pixel(160, 40), colour(keyboard_colour(9)));

    // A skin change reloads; a skin number the list does not have falls
    // back to the first skin.
    orbik_free();
    EXPECT_FALSE(orbik_isinitialized());
    psp_kbd_skin = 57;
    EXPECT_EQ(orbik_change_skin(), 1);
    EXPECT_TRUE(orbik_isinitialized());
    EXPECT_EQ(psp_kbd_skin, 0);
}

}  // namespace
