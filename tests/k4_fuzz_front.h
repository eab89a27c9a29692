// Fuzz entry points and seeds for the front end's readers of outside data
// (they need SDL, so they live apart from k4_fuzz_targets.h): the help
// text, the file requester's listing and sort over a directory tree made
// from the input, and pictures from the file bytes to the converted
// surface the menus draw. Same contract as there: 0, or 1 when one of the
// entry point's own checks fails.
#pragma once

#include <ftw.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "k4_fuzz_seeds.h"
#include "k4_tempdir.h"
#include "ui/psp_fmgr.h"
#include "ui/psp_menu_help.h"
#include "ui/psp_picture.h"
#include "ui/psp_sdl.h"

// The help viewer's text: every line held whole or cut to the buffer, no
// line end left in a line, never more lines than the viewer keeps.
inline int k4_fuzz_help(const std::string &dir, const uint8_t *data, size_t size) {
    std::string path = dir + "/f.txt";
    if (!k4_write_file(path, data, size)) return 1;
    psp_help_forget();
    psp_help_load(path.c_str());
    int n = psp_help_line_count();
    int bad = n < 0 || n > HELP_MAX_LINES;
    for (int i = 0; i < n && !bad; i++) {
        const char *l = psp_help_line(i);
        bad = !l || strlen(l) >= size_t(HELP_LINE_BUFFER) || strchr(l, '\n') || strchr(l, '\r');
    }
    psp_help_forget();
    return bad;
}

// A directory tree from the input: records of a kind byte, a length byte
// and that many name bytes ('/' and 0 become '_'). Kinds: 0 file, 1
// directory (later files and directories of kind 5 go into the last one),
// 2 link to a directory, 3 dangling link, 4 FIFO, 5 file in the last
// directory made.
inline void k4_fuzz_make_tree(const std::string &root, const uint8_t *data, size_t size) {
    mkdir(root.c_str(), 0755);
    std::string last = root;
    size_t at = 0;
    for (int made = 0; at + 2 <= size && made < 120; made++) {
        int kind = data[at] % 6;
        size_t n = data[at + 1] % 48;
        at += 2;
        std::string name;
        for (size_t i = 0; i < n && at < size; i++, at++)
            name += char(data[at] == '/' || data[at] == 0 ? '_' : data[at]);
        if (name.empty() || name == "." || name == "..") continue;
        std::string path = (kind == 5 ? last : root) + "/" + name;
        struct stat st;
        if (lstat(path.c_str(), &st) == 0) continue;  // writing into a FIFO made before would wait
        switch (kind) {
            case 0:
            case 5: k4_write_file(path, std::string(1, 'x')); break;
            case 1:
                if (mkdir(path.c_str(), 0755) == 0) last = path;
                break;
            case 2:
                if (symlink(".", path.c_str())) {
                }
                break;
            case 3:
                if (symlink("nowhere", path.c_str())) {
                }
                break;
            default: mkfifo(path.c_str(), 0600); break;
        }
    }
}

inline void k4_fuzz_remove_tree(const std::string &root) {
    nftw(
        root.c_str(), [](const char *p, const struct stat *, int, struct FTW *) { return remove(p); }, 16,
        FTW_DEPTH | FTW_PHYS);
}

// The requester's listing of the tree for every kind of request, and the
// skin list's directory reader: ".." first below the start, then the
// entries in order (directories first, the names compared as shown), each
// a directory ending in '/' or a file of a listed type, no entry twice.
inline int k4_fuzz_requester(const std::string &dir, const uint8_t *data, size_t size) {
    std::string root = dir + "/f.tree";
    k4_fuzz_remove_tree(root);
    k4_fuzz_make_tree(root, data, size);
    std::string listed = root + "/";
    int bad = 0;
    for (int kind : {FMGR_FORMAT_PRG, FMGR_FORMAT_KBD, FMGR_FORMAT_SET, FMGR_FORMAT_STA}) {
        user_file_format = kind;
        if (getDir(listed.c_str()) != 0) bad = 1;
        if (nfiles < 1 || nfiles > FMGR_MAX_ENTRIES || strcmp(sortfiles[0]->name, "..")) bad = 1;
        std::vector<bool> seen(size_t(FMGR_MAX_ENTRIES), false);
        for (int i = 0; i < nfiles && !bad; i++) {
            const fmgr_entry_t *e = sortfiles[i];
            long at = e - files;
            if (at < 0 || at >= nfiles || seen[size_t(at)]) bad = 1;
            if (bad) break;
            seen[size_t(at)] = true;
            size_t len = strlen(e->name);
            if (len == 0 || len >= size_t(FMGR_NAME_MAX)) bad = 1;
            if (i > 0 && (e->is_dir != (e->name[len - 1] == '/'))) bad = 1;
            if (i > 0 && !e->is_dir && psp_fmgr_getExtId(e->name) == FMGR_FORMAT_NONE) bad = 1;
            if (i > 1 && psp_fmgr_compare(sortfiles[i - 1], e) > 0) bad = 1;
        }
    }
    char *list[64];
    int n = psp_fmgr_get_dir_list(listed.c_str(), 64, list);
    if (n < 0 || n > 64) bad = 1;
    for (int i = 0; i < n && n <= 64; i++) {
        size_t len = strlen(list[i]);
        if (len == 0 || list[i][len - 1] != '/' || list[i][0] == '.') bad = 1;
        free(list[i]);
    }
    k4_fuzz_remove_tree(root);
    return bad;
}

// A picture file: as the menus' background (converted to the 24-bit RGB
// the menus draw from) and as a skin picture. Whatever is accepted fits
// the bound.
inline int k4_fuzz_picture(const std::string &dir, const uint8_t *data, size_t size) {
    std::string path = dir + "/f.png";
    if (!k4_write_file(path, data, size)) return 1;
    int bad = 0;
    if (back2_surface) SDL_FreeSurface(back2_surface);
    back2_surface = nullptr;
    fflush(stderr);
    if (psp_sdl_load_background_from(path.c_str())) {
        SDL_Surface *b = back2_surface;
        bad = !b || b->format->BytesPerPixel != 3 || b->w > PICTURE_MAX_SIDE || b->h > PICTURE_MAX_SIDE;
    } else if (back2_surface) {
        bad = 1;
    }
    if (back2_surface) SDL_FreeSurface(back2_surface);
    back2_surface = nullptr;
    const char *why = nullptr;
    SDL_Surface *s = psp_picture_load(path.c_str(), PICTURE_MAX_SIDE, PICTURE_MAX_SIDE, &why);
    if (s) {
        bad |= s->w > PICTURE_MAX_SIDE || s->h > PICTURE_MAX_SIDE;
        SDL_FreeSurface(s);
    } else if (!why) {
        bad = 1;
    }
    return bad;
}

// --- seeds

inline std::vector<uint8_t> k4_seed_png(int w, int h, int channels) {
    std::vector<uint8_t> px(size_t(w) * h * channels);
    for (size_t i = 0; i < px.size(); i++) px[i] = uint8_t(i * 37);
    png_image img = {};
    img.version = PNG_IMAGE_VERSION;
    img.width = png_uint_32(w);
    img.height = png_uint_32(h);
    img.format = channels == 4 ? PNG_FORMAT_RGBA : channels == 3 ? PNG_FORMAT_RGB : PNG_FORMAT_GRAY;
    png_alloc_size_t n = 0;
    png_image_write_to_memory(&img, nullptr, &n, 0, px.data(), 0, nullptr);
    std::vector<uint8_t> out(n);
    if (!png_image_write_to_memory(&img, out.data(), &n, 0, px.data(), 0, nullptr)) out.clear();
    out.resize(n);
    return out;
}

// runtime: the build's runtime directory (its background.jpg and skins),
// or empty.
inline std::vector<K4FuzzSeed> k4_seeds_picture(const std::string &runtime) {
    std::vector<K4FuzzSeed> v = {
        {"rgba", k4_seed_png(16, 12, 4)},
        {"rgb", k4_seed_png(9, 5, 3)},
        {"gray", k4_seed_png(3, 40, 1)},
        {"jpeg-header", {0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F', 0, 1, 1, 0,    0, 1,    0,   1,
                         0,    0,    0xFF, 0xC0, 0, 11, 8,   0,   8,   0,   8, 1, 1, 0x11, 0, 0xFF, 0xD9}},
    };
    if (!runtime.empty()) {
        std::vector<uint8_t> jpg = k4_read_file(runtime + "/background.jpg");
        if (!jpg.empty()) v.push_back({"background", jpg});
        std::vector<uint8_t> skin = k4_read_file(runtime + "/graphics/default/keys_s.png");
        if (!skin.empty()) v.push_back({"skin", skin});
    }
    return v;
}

// source: the source tree, whose help.txt is the real input.
inline std::vector<K4FuzzSeed> k4_seeds_help(const std::string &source) {
    std::vector<K4FuzzSeed> v = {
        {"lines", k4_seed_text("one\r\ntwo\n\nthree")},
        {"long", k4_seed_text(std::string(1500, 'x') + "\n" + std::string(511, 'y') + "\r\n")},
        {"zero", {'a', 0, 'b', '\n', 0, '\n'}},
    };
    std::vector<uint8_t> help = k4_read_file(source + "/resources/help.txt");
    if (!help.empty()) v.push_back({"help", help});
    return v;
}

inline std::vector<uint8_t> k4_seed_tree(const std::vector<std::pair<int, std::string>> &entries) {
    std::vector<uint8_t> b;
    for (auto &e : entries) {
        b.push_back(uint8_t(e.first));
        b.push_back(uint8_t(e.second.size()));
        b.insert(b.end(), e.second.begin(), e.second.end());
    }
    return b;
}

inline std::vector<K4FuzzSeed> k4_seeds_requester() {
    return {
        {"kinds", k4_seed_tree({{0, "game.prg"},
                                {0, "Disk.D64"},
                                {0, "t.tap"},
                                {0, "a.zip"},
                                {0, "pad.kbd"},
                                {0, "x.set"},
                                {0, "sav_x_1.sta"},
                                {0, "notes.txt"},
                                {1, "sub"},
                                {5, "in.prg"},
                                {1, "Zeta"},
                                {2, "loop"},
                                {3, "gone.prg"},
                                {4, "pipe.prg"},
                                {0, ".hidden.prg"}})},
        {"names", k4_seed_tree({{0, "b.prg"},
                                {0, "B.PRG"},
                                {0, "a.prg"},
                                {0, "\x82\xa0z.prg"},
                                {0, "\x82\x60y.prg"},
                                {1,
                                 "\xe0\x40"
                                 "dir"},
                                {0, "~.prg"},
                                {0, std::string(40, 'q') + ".prg"}})},
    };
}
