// Writes programs as TAP images in the 264 series' KERNAL tape format,
// from the format's description alone (no part of our KERNAL's code): the
// encoder of tools/prg2tap and of the tests' independent tape images.
//
// Whole waves short : long : word = 1 : 2 : 4, nominally 53 TAP units of
// 8 ticks for a short one. A bit is short+long (0) or long+short (1); a
// byte is word+long, 8 bits from the lowest, and odd parity. A block is a
// leader of short waves, the countdown $89..$81 (first copy) or $09..$01
// (second), the type byte (none for program data), the payload, the XOR of
// type and payload, then one long and 194 short waves; each block twice.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tapenc {

struct Options {
    int shortw = 53;          // TAP units of a whole short wave (long 2x, word 4x)
    int header_lead = 16382;  // short waves before the header's first copy
    int data_lead = 510;      // before a data block's first copy
    int copy_lead = 243;      // before every second copy
    uint32_t gap = 0;         // ticks of silence between the blocks
    bool half = false;        // version 2: one byte per half wave
    bool absolute = false;    // header type 3: loads at its own address
    bool eot = false;         // an end-of-tape block after the program
};

class Writer {
   public:
    explicit Writer(const Options &o) : o_(o) {}

    std::vector<uint8_t> image() const {
        std::vector<uint8_t> b = {
            'C', '1', '6', '-', 'T', 'A', 'P', 'E', '-', 'R', 'A', 'W', uint8_t(o_.half ? 2 : 1), 2, 0, 0};
        const uint32_t n = uint32_t(data_.size());
        for (int i = 0; i < 4; i++) b.push_back(uint8_t(n >> (8 * i)));
        b.insert(b.end(), data_.begin(), data_.end());
        return b;
    }

    // kind 0 short, 1 long, 2 word
    void wave(int kind) {
        const int units = o_.shortw << kind;
        if (!o_.half) {
            put_units(units);
        } else {
            put_units(units / 2);
            put_units(units - units / 2);
        }
    }
    void byte(uint8_t v) {
        wave(2);
        wave(1);
        int ones = 0;
        for (int i = 0; i < 8; i++) {
            const int bit = (v >> i) & 1;
            ones += bit;
            bitw(bit);
        }
        bitw(1 ^ (ones & 1));
    }
    // One copy. type < 0: program data, no type byte.
    void copy(bool first, int lead, int type, const std::vector<uint8_t> &payload) {
        for (int i = 0; i < lead; i++) wave(0);
        for (int c = 9; c >= 1; c--) byte(uint8_t(c | (first ? 0x80 : 0)));
        uint8_t sum = 0;
        if (type >= 0) {
            byte(uint8_t(type));
            sum = uint8_t(type);
        }
        for (uint8_t v : payload) {
            byte(v);
            sum ^= v;
        }
        byte(sum);
        wave(1);
        for (int i = 0; i < 194; i++) wave(0);
    }
    void block(int first_lead, int type, const std::vector<uint8_t> &payload) {
        silence();
        copy(true, first_lead, type, payload);
        copy(false, o_.copy_lead, type, payload);
    }
    void silence() {
        if (!o_.gap) return;
        // the 24-bit form; in version 2 two halves keep the level's phase
        const int parts = o_.half ? 2 : 1;
        for (int p = 0; p < parts; p++) {
            const uint32_t t = o_.gap / parts;
            data_.push_back(0);
            data_.push_back(uint8_t(t));
            data_.push_back(uint8_t(t >> 8));
            data_.push_back(uint8_t(t >> 16));
        }
    }

    // A whole program file: load address, then its bytes.
    bool program(const std::vector<uint8_t> &prg, const std::string &name) {
        if (prg.size() < 2 || prg.size() > 65536 + 2) return false;
        const uint32_t start = prg[0] | (prg[1] << 8);
        const uint32_t end = start + uint32_t(prg.size() - 2);
        if (end > 0x10000) return false;
        std::vector<uint8_t> hdr(191, 0x20);
        hdr[0] = uint8_t(start);
        hdr[1] = uint8_t(start >> 8);
        hdr[2] = uint8_t(end);
        hdr[3] = uint8_t(end >> 8);
        for (size_t i = 0; i < name.size() && i < 16; i++) hdr[4 + i] = uint8_t(name[i]);
        block(o_.header_lead, o_.absolute ? 3 : 1, hdr);
        block(o_.data_lead, -1, std::vector<uint8_t>(prg.begin() + 2, prg.end()));
        if (o_.eot) block(o_.header_lead, 5, std::vector<uint8_t>(191, 0x20));
        return true;
    }

    // The image's data bytes, for tests that damage them.
    std::vector<uint8_t> &data() { return data_; }

   private:
    void bitw(int bit) {
        wave(bit ? 1 : 0);
        wave(bit ? 0 : 1);
    }
    void put_units(int u) {
        if (u >= 1 && u <= 255) {
            data_.push_back(uint8_t(u));
        } else {
            const uint32_t t = uint32_t(u) * 8;
            data_.push_back(0);
            data_.push_back(uint8_t(t));
            data_.push_back(uint8_t(t >> 8));
            data_.push_back(uint8_t(t >> 16));
        }
    }
    Options o_;
    std::vector<uint8_t> data_;
};

}  // namespace tapenc
