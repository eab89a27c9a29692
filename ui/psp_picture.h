// Pictures the front end reads from disk (the keyboard skins and the menu
// background): PNG and JPEG only, recognised by their content, and no
// larger than the front end can use, known from the header before anything
// is decoded. Any other kind of picture SDL_image could decode (PCX, TIFF,
// ... named .png) is refused, and a header claiming 10000 x 10000 pixels
// costs nothing.
#pragma once

#include <SDL.h>

#include <cstddef>

#include "machine/types.h"

constexpr int PICTURE_PNG = 1;
constexpr int PICTURE_JPEG = 2;
// Far above what is drawn (a 150 x 150 skin, a 320 x 240 background) and
// far below what would take memory worth speaking of.
constexpr int PICTURE_MAX_SIDE = 1024;
// A file this long is no picture of the front end's.
constexpr size_t PICTURE_MAX_FILE = 8u << 20;

// The kind and size of the picture in data, from its header alone: 0 when
// it is neither a PNG nor a baseline or progressive JPEG whose size can be
// read.
int psp_picture_probe(const u8 *data, size_t size, int *w, int *h);

// Decodes a PNG or JPEG held in memory, of at most max_w x max_h pixels;
// nullptr with *why set otherwise (why may be null).
SDL_Surface *psp_picture_decode(const u8 *data, size_t size, int max_w, int max_h, const char **why);

// Reads and decodes the picture file path (a regular file only: a FIFO is
// refused without waiting); nullptr with *why set otherwise.
SDL_Surface *psp_picture_load(const char *path, int max_w, int max_h, const char **why);
