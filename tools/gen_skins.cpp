// Draws the on-screen keyboard's skins: for each skin a directory of twelve
// RGBA PNG pictures, from the keyboard's own character table and the 6 x 10
// font of the menus.
//
//   k4_gen_skins OUTDIR      writes OUTDIR/default/ and OUTDIR/contrast/
//
// A keyboard picture is 150 x 150: nine cells 43 pixels apart, each a 43 x
// 43 box 11 pixels in from its 64 x 64 tile, with the characters of the four
// face buttons where the buttons sit on the pad (Y top, A left, X bottom,
// B right). The 11-pixel margins carry the layout's name and whether SHIFT
// is held (top) and what the shoulders do (bottom). The "stick pushed"
// pictures dim the centre cell and light the frame; the highlight sheets
// hold one 64 x 64 tile per cell, opaque only over the cell's box.
// Characters that type nothing are drawn dimmed.
#include <png.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "config/kbd_map.h"
#include "ui/psp_font.h"
#include "ui/psp_orbik_chars.h"

namespace {

struct Rgba {
    unsigned char r, g, b, a;
};

struct Style {
    const char *name;
    Rgba panel, frame, frame_pushed, box, box_dim, box_edge;
    Rgba text, text_dim, margin_text, shift_back, shift_text;
    Rgba hi_box, hi_edge, hi_text, hi_text_dim;
};

// Opaque cells on a translucent panel, so that the game shows between them,
// and a plain one for bright games and small screens. Only the panel is
// blended: SDL blends a translucent pixel about twenty times slower than it
// copies an opaque one, and the keyboard is drawn every frame (keyboard and
// tile cost about 0.55 M host instructions a frame with translucent cells).
const Style kStyles[] = {
    {"default", {12, 20, 44, 200}, {90, 110, 170, 255}, {255, 200, 60, 255}, {34, 48, 90, 255},
     {24, 30, 52, 255}, {80, 100, 150, 255}, {255, 255, 255, 255}, {120, 125, 150, 255},
     {190, 200, 255, 255}, {255, 160, 0, 255}, {0, 0, 0, 255}, {255, 220, 64, 255},
     {255, 255, 255, 255}, {0, 0, 0, 255}, {110, 90, 40, 255}},
    {"contrast", {0, 0, 0, 255}, {255, 255, 255, 255}, {255, 0, 0, 255}, {0, 0, 0, 255},
     {40, 40, 40, 255}, {255, 255, 255, 255}, {255, 255, 0, 255}, {128, 128, 128, 255},
     {255, 255, 255, 255}, {255, 0, 0, 255}, {255, 255, 255, 255}, {255, 255, 255, 255},
     {255, 0, 0, 255}, {0, 0, 0, 255}, {110, 110, 110, 255}},
};

struct Canvas {
    int w, h;
    std::vector<Rgba> px;
    Canvas(int w_, int h_) : w(w_), h(h_), px(size_t(w_ * h_), Rgba{0, 0, 0, 0}) {}
    void put(int x, int y, Rgba c) {
        if (x >= 0 && y >= 0 && x < w && y < h) px[size_t(y * w + x)] = c;
    }
    void fill(int x, int y, int fw, int fh, Rgba c) {
        for (int j = y; j < y + fh; j++)
            for (int i = x; i < x + fw; i++) put(i, j, c);
    }
    void frame(int x, int y, int fw, int fh, Rgba c) {
        fill(x, y, fw, 1, c);
        fill(x, y + fh - 1, fw, 1, c);
        fill(x, y, 1, fh, c);
        fill(x + fw - 1, y, 1, fh, c);
    }
    // A rectangle with its corners cut round (radius r), so that the
    // picture's alpha gives it a shape.
    void rounded(int x, int y, int fw, int fh, int r, Rgba c) {
        for (int j = 0; j < fh; j++)
            for (int i = 0; i < fw; i++) {
                int dx = i < r ? r - i : i >= fw - r ? i - (fw - r - 1) : 0;
                int dy = j < r ? r - j : j >= fh - r ? j - (fh - r - 1) : 0;
                if (dx * dx + dy * dy <= r * r) put(x + i, y + j, c);
            }
    }
    void text(int x, int y, const char *s, Rgba c) {
        for (; *s; s++, x += 6) {
            const unsigned char *g = psp_font_6x10 + 10 * static_cast<unsigned char>(*s);
            for (int row = 0; row < 10; row++)
                for (int col = 0; col < 6; col++)
                    if (g[row] & (0x20 >> col)) put(x + col, y + row, c);
        }
    }
};

int text_width(const char *s) { return 6 * int(strlen(s)); }

// What a cell shows for a character code; empty for none.
std::string label(int ch) {
    switch (ch) {
    case 0: return "";
    case ' ': return "SP";
    case 4: return "DEL";
    case 6: return "SHF";
    case 7: return "RET";
    case 8: return "INS";
    case 9: return "STOP";
    case 18: return "CLR";
    case 19: return "HOM";
    case 20: return "ESC";
    case 21: return "CTL";
    case 23: return "C=";
    default: break;
    }
    if (ch >= 11 && ch <= 17) return "F" + std::to_string(ch - 10);
    if (ch > ' ' && ch < 127) return std::string(1, char(ch));
    return "\xB7";  // a control code without a key: a middle dot
}

bool types_something(int ch) { return ch > 2 && zeft_get_key_from_ascii(ch) >= 0; }

constexpr int BOX_IN = 11;   // the cell's box starts this far into its tile
constexpr int BOX = 43;
constexpr int MID = 32;      // centre of a tile

// The four characters of cell (cx, cy) drawn into a tile whose top left
// corner is at (ox, oy).
void draw_cell(Canvas &c, int ox, int oy, int mode, int shift, int cx, int cy, Rgba box, Rgba edge,
               Rgba text, Rgba dim) {
    c.fill(ox + BOX_IN + 1, oy + BOX_IN + 1, BOX - 2, BOX - 2, box);
    c.frame(ox + BOX_IN, oy + BOX_IN, BOX, BOX, edge);
    for (int p = 0; p < 4; p++) {
        int ch = modeChar[90 * mode + 45 * shift + 15 * cy + 5 * cx + p];
        std::string s = label(ch);
        if (s.empty()) continue;
        int w = text_width(s.c_str());
        int x = 0, y = 0;
        switch (p) {
        case 0: x = MID - w / 2, y = 14; break;   // Y, top
        case 1: x = BOX_IN + 3, y = 27; break;            // A, left
        case 2: x = MID - w / 2, y = 41; break;           // X, bottom
        case 3: x = BOX_IN + BOX - 3 - w, y = 27; break;  // B, right
        }
        c.text(ox + x, oy + y, s.c_str(), types_something(ch) ? text : dim);
    }
}

Canvas keyboard(const Style &st, int mode, int shift, bool pushed) {
    Canvas c(ORBIK_SIZE, ORBIK_SIZE);
    c.rounded(0, 0, ORBIK_SIZE, ORBIK_SIZE, 6, pushed ? st.frame_pushed : st.frame);
    c.rounded(1, 1, ORBIK_SIZE - 2, ORBIK_SIZE - 2, 5, st.panel);
    for (int cy = 0; cy < 3; cy++)
        for (int cx = 0; cx < 3; cx++) {
            bool dimmed = pushed && cx == 1 && cy == 1;
            draw_cell(c, ORBIK_CELL_STEP * cx, ORBIK_CELL_STEP * cy, mode, shift, cx, cy,
                      dimmed ? st.box_dim : st.box, st.box_edge, dimmed ? st.text_dim : st.text, st.text_dim);
        }
    const char *layout = mode ? (shift ? "SYMBOLS" : "123 KEYS") : "LETTERS";
    c.text(5, 1, layout, st.margin_text);
    if (shift) {
        int w = text_width("SHIFT");
        c.fill(ORBIK_SIZE - 7 - w, 0, w + 4, 11, st.shift_back);
        c.text(ORBIK_SIZE - 5 - w, 1, "SHIFT", st.shift_text);
    }
    const char *hint = mode ? "L:ABC  R:SHIFT" : "L:123  R:SHIFT";
    c.text((ORBIK_SIZE - text_width(hint)) / 2, 140, hint, st.margin_text);
    return c;
}

Canvas sheet(const Style &st, int mode, int shift) {
    Canvas c(3 * ORBIK_TILE, 3 * ORBIK_TILE);
    for (int cy = 0; cy < 3; cy++)
        for (int cx = 0; cx < 3; cx++)
            draw_cell(c, ORBIK_TILE * cx, ORBIK_TILE * cy, mode, shift, cx, cy, st.hi_box, st.hi_edge,
                      st.hi_text, st.hi_text_dim);
    return c;
}

bool write_png(const std::string &path, const Canvas &c) {
    FILE *f = fopen(path.c_str(), "wb");
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, png_uint_32(c.w), png_uint_32(c.h), 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < c.h; y++)
        png_write_row(png, reinterpret_cast<png_const_bytep>(&c.px[size_t(y * c.w)]));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return fclose(f) == 0;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: k4_gen_skins OUTDIR\n");
        return 2;
    }
    std::string root = argv[1];
    mkdir(root.c_str(), 0777);
    for (const Style &st : kStyles) {
        std::string dir = root + "/" + st.name;
        mkdir(dir.c_str(), 0777);
        for (int i = 0; i < ORBIK_PICTURES; i++) {
            int mode = i / 6, shift = i / 3 % 2, role = i % 3;
            Canvas c = role == 2 ? sheet(st, mode, shift) : keyboard(st, mode, shift, role == 1);
            std::string path = dir + guiStrings[i];
            if (!write_png(path, c)) {
                fprintf(stderr, "k4_gen_skins: cannot write %s\n", path.c_str());
                return 1;
            }
        }
    }
    return 0;
}
