// The computer's side of the serial bus played against a bare 1541 in a
// few-microsecond steps: the bus commands, a byte each way with EOI, and
// what the KERNAL builds from them (OPEN, CLOSE, a command, the status
// line, GET# as TALK / one byte / UNTALK). No Plus/4 is needed, so tests
// of the drive DOS's channels run fast and see every byte.
#pragma once

#include <string>
#include <vector>

#include "peripherals/drive1541.h"
#include "peripherals/iecbus.h"

struct IecHost {
    Drive1541 &d;
    u8 mine = 0;  // the lines we pull
    static constexpr int kStep = 3;
    static constexpr int kHoldOff = 10000000;  // a DOS busy with blocks: up to 10 s

    void set(u8 p) {
        mine = p;
        d.set_host(p);
    }
    void wait(u32 us) { d.run_until(d.clock + us); }
    bool low(u8 line) const { return (mine | d.pulls(mine & IEC_ATN)) & line; }
    // microseconds until the line is (low) as asked, or -1 after limit
    int until(u8 line, bool lo, int limit) {
        for (int t = 0; t <= limit; t += kStep) {
            if (low(line) == lo) return t;
            wait(kStep);
        }
        return -1;
    }

    // One byte as talker (the last of a stream with eoi).
    bool send(u8 b, bool eoi = false) {
        set(mine & ~IEC_CLK);
        if (until(IEC_DATA, false, kHoldOff) < 0) return false;
        if (eoi && (until(IEC_DATA, true, 1000) < 0 || until(IEC_DATA, false, 1000) < 0)) return false;
        const u8 atn = mine & IEC_ATN;
        for (int i = 0; i < 8; i++) {
            const u8 p = u8(atn | IEC_CLK | (((b >> i) & 1) ? 0 : IEC_DATA));
            set(p);
            wait(40);
            set(u8(p & ~IEC_CLK));
            wait(40);
            set(u8(atn | IEC_CLK));
        }
        return until(IEC_DATA, true, 1000) >= 0;
    }
    // Bytes under ATN; the drive answers ATN by pulling DATA.
    bool atn(std::initializer_list<u8> bytes) {
        set(IEC_ATN | IEC_CLK);
        wait(20);
        if (until(IEC_DATA, true, 1000) < 0) return false;
        for (u8 b : bytes)
            if (!send(b)) return false;
        return true;
    }
    bool listen(u8 sa) {
        if (!atn({0x28, sa})) return false;
        set(IEC_CLK);  // ATN released: we talk on
        wait(40);
        return true;
    }
    bool unlisten() {
        const bool ok = atn({0x3F});
        set(0);
        wait(100);
        return ok;
    }
    bool talk(u8 sa) {
        if (!atn({0x48, sa})) return false;
        set(IEC_DATA);  // turnaround: we listen, the drive takes CLK
        return until(IEC_CLK, true, 2000) >= 0;
    }
    bool untalk() {
        const bool ok = atn({0x5F});
        set(0);
        wait(100);
        return ok;
    }
    // One byte as listener: the byte, or -1 when the talker has none.
    int recv(bool *eoi) {
        *eoi = false;
        if (until(IEC_CLK, false, kHoldOff) < 0) return -1;
        set(mine & ~IEC_DATA);
        if (until(IEC_CLK, true, 200) < 0) {
            *eoi = true;  // held past 200 us: the last byte, acknowledged
            set(mine | IEC_DATA);
            wait(80);
            set(mine & ~IEC_DATA);
            if (until(IEC_CLK, true, 1000) < 0) return -1;
        }
        int b = 0;
        for (int i = 0; i < 8; i++) {
            if (until(IEC_CLK, false, 1000) < 0) return -1;
            if (!low(IEC_DATA)) b |= 1 << i;
            if (i < 7 && until(IEC_CLK, true, 1000) < 0) return -1;
        }
        until(IEC_CLK, true, 1000);
        set(mine | IEC_DATA);  // the frame taken (an UNTALK may follow at once)
        return b;
    }

    // --- what the KERNAL makes of them -----------------------------------
    bool send_all(const std::string &s) {
        for (size_t i = 0; i < s.size(); i++)
            if (!send(u8(s[i]), i + 1 == s.size())) return false;
        return true;
    }
    bool open(int sa, const std::string &name) {
        return listen(u8(0xF0 | sa)) && send_all(name) && unlisten();
    }
    bool close(int sa) { return listen(u8(0xE0 | sa)) && unlisten(); }
    bool command(const std::string &c) { return listen(0x6F) && send_all(c) && unlisten(); }
    bool print(int sa, const std::vector<u8> &bytes) {
        if (!listen(u8(0x60 | sa))) return false;
        for (size_t i = 0; i < bytes.size(); i++)
            if (!send(bytes[i], i + 1 == bytes.size())) return false;
        return unlisten();
    }
    // Bytes from a channel until EOI (or until it has none, or max).
    std::vector<u8> read(int sa, size_t max = 70000, bool *ended = nullptr) {
        std::vector<u8> out;
        bool eoi = false;
        if (talk(u8(0x60 | sa))) {
            while (out.size() < max) {
                const int b = recv(&eoi);
                if (b < 0) break;
                out.push_back(u8(b));
                if (eoi) break;
            }
        }
        untalk();
        if (ended) *ended = eoi;
        return out;
    }
    // GET#: TALK, one byte, UNTALK. -1 when the channel has nothing.
    int get(int sa, bool *eoi) {
        int b = -1;
        *eoi = false;
        if (talk(u8(0x60 | sa))) b = recv(eoi);
        untalk();
        return b;
    }
    std::string status() {
        std::vector<u8> s = read(15, 64);
        return std::string(s.begin(), s.end());
    }
    // The status line's code: "70,NO CHANNEL,00,00\r" -> 70.
    int code() { return std::stoi("0" + status().substr(0, 2)); }
};
