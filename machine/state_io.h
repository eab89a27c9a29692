// The byte stream of a machine state: little-endian words written into and
// read out of a caller's fixed buffer. Each object's save_state and
// restore_state (CPU, MEM, KEYS, TAP, the sound generator, the drive) sit
// next to its fields and speak only this; the file around them (header,
// sections, checksum) is machine/state.cpp's.
//
// A writer that runs out of room and a reader that runs past its section
// only note it (ok() goes false, reads give 0), so a save or restore is
// written as a straight list of fields and checked once at the end.
#pragma once

#include <cstring>

#include "machine/types.h"

class StateOut {
   public:
    StateOut(u8 *buf, u32 cap) : buf_(buf), cap_(cap) {}
    void put8(u8 v) { bytes(&v, 1); }
    void put16(u16 v) {
        const u8 b[2] = {u8(v), u8(v >> 8)};
        bytes(b, 2);
    }
    void put32(u32 v) {
        const u8 b[4] = {u8(v), u8(v >> 8), u8(v >> 16), u8(v >> 24)};
        bytes(b, 4);
    }
    void puti32(i32 v) { put32(u32(v)); }
    void bytes(const void *p, u32 n) {
        if (!ok_ || n > cap_ - len_) {
            ok_ = false;
            return;
        }
        memcpy(buf_ + len_, p, n);
        len_ += n;
    }
    // A section: its four-letter tag and a length that end() fills in.
    u32 begin(const char tag[4]) {
        bytes(tag, 4);
        put32(0);
        return len_;
    }
    void end(u32 start) {
        if (!ok_) return;
        const u32 n = len_ - start;
        for (int i = 0; i < 4; i++) buf_[start - 4 + i] = u8(n >> (8 * i));
    }
    u32 size() const { return len_; }
    bool ok() const { return ok_; }
    u8 *data() { return buf_; }

   private:
    u8 *buf_;
    u32 cap_;
    u32 len_ = 0;
    bool ok_ = true;
};

class StateIn {
   public:
    StateIn(const u8 *p, u32 n) : p_(p), n_(n) {}
    u8 get8() {
        u8 v = 0;
        bytes(&v, 1);
        return v;
    }
    u16 get16() {
        u8 b[2] = {0, 0};
        bytes(b, 2);
        return u16(b[0] | (b[1] << 8));
    }
    u32 get32() {
        u8 b[4] = {0, 0, 0, 0};
        bytes(b, 4);
        return u32(b[0]) | (u32(b[1]) << 8) | (u32(b[2]) << 16) | (u32(b[3]) << 24);
    }
    i32 geti32() { return i32(get32()); }
    void bytes(void *dst, u32 n) {
        const u8 *src = take(n);
        if (src)
            memcpy(dst, src, n);
        else
            memset(dst, 0, n);
    }
    // n bytes in place, or null (and the stream failed) when fewer are left.
    const u8 *take(u32 n) {
        if (!ok_ || n > n_ - pos_) {
            ok_ = false;
            return nullptr;
        }
        const u8 *at = p_ + pos_;
        pos_ += n;
        return at;
    }
    // A value the restore found impossible: the state is refused.
    void fail() { ok_ = false; }
    // Whether the stream is still good with this check passed: false as
    // well when an earlier read or check failed.
    bool check(bool good) {
        if (!good) ok_ = false;
        return ok_;
    }
    bool ok() const { return ok_; }
    u32 left() const { return n_ - pos_; }

   private:
    const u8 *p_;
    u32 n_;
    u32 pos_ = 0;
    bool ok_ = true;
};
