// prg2tap: a program file (.prg) as a TAP image in the 264 series' KERNAL
// tape format, for the datasette of Kesto/4 or any other TAP player.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tools/tap_encode.h"

namespace {

const char USAGE[] =
    "usage: prg2tap [OPTION]... IN.prg OUT.tap\n"
    "Writes the program IN.prg as a tape image in the KERNAL's format (header and data, each twice).\n"
    "  --name NAME         the name on the tape (default: IN's file name, up to 16 characters)\n"
    "  --absolute          the program always loads at its own address (header type 3)\n"
    "  --eot               an end-of-tape block after the program\n"
    "  --short N           TAP units (8 ticks) of a short wave, 42-64 (default 53; long 2x, word 4x)\n"
    "  --leader N          short waves before the header (default 16382), at least 64\n"
    "  --data-leader N     short waves before the data block (default 510), at least 64\n"
    "  --gap TICKS         silence between the blocks (default 0)\n"
    "  --half              a version 2 image (half waves) instead of version 1\n"
    "  --help              print this text and stop\n";

// Accepts a decimal number only if the whole string is used up: "12x" stops at the x and is
// refused. An empty string needs its own test, since strtol then leaves end on the terminator. On
// failure out keeps its value.
bool number(const char *s, long lo, long hi, long &out) {
    char *end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so an old error would refuse
    // a good number.
    errno = 0;
    const long n = strtol(s, &end, 10);
    if (errno || !*s || *end || n < lo || n > hi) return false;
    out = n;
    return true;
}

int fail(const char *what, const char *arg) {
    fprintf(stderr, "prg2tap: %s%s\n", what, arg);
    return 2;
}

}  // namespace

int main(int argc, char **argv) {
    tapenc::Options o;
    std::string name;
    // Set apart from the name itself, so that --name with an empty string still counts as given.
    bool named = false;
    const char *in = nullptr, *out = nullptr;
    for (int i = 1; i < argc; i++) {
        const std::string a = argv[i];
        // Moves i on to the option's value, so the loop does not take it for a file name; with no
        // argument left, the short circuit leaves argv alone.
        auto val = [&](long lo, long hi, long &v) { return i + 1 < argc && number(argv[++i], lo, hi, v); };
        long v = 0;
        if (a == "--help") {
            fputs(USAGE, stdout);
            return 0;
        } else if (a == "--name") {
            if (i + 1 >= argc) return fail("--name needs a name", "");
            name = argv[++i];
            named = true;
        } else if (a == "--absolute") {
            o.absolute = true;
        } else if (a == "--eot") {
            o.eot = true;
        } else if (a == "--half") {
            o.half = true;
        } else if (a == "--short") {
            // At 64 a word wave is 64 * 4 = 256 units, too many for one byte, so in version 1 the
            // writer gives it the 24-bit form.
            if (!val(42, 64, v)) return fail("--short takes 42 to 64", "");
            o.shortw = int(v);
        } else if (a == "--leader") {
            if (!val(64, 100000, v)) return fail("--leader takes 64 to 100000", "");
            o.header_lead = int(v);
        } else if (a == "--data-leader") {
            if (!val(64, 100000, v)) return fail("--data-leader takes 64 to 100000", "");
            o.data_lead = int(v);
        } else if (a == "--gap") {
            if (!val(0, 100000000, v)) return fail("--gap takes 0 to 100000000 ticks", "");
            o.gap = uint32_t(v);
        } else if (a.size() > 1 && a[0] == '-') {
            // A lone "-" does not get here; it counts as a file name.
            return fail("unknown option: ", a.c_str());
        } else if (!in) {
            in = argv[i];
        } else if (!out) {
            out = argv[i];
        } else {
            return fail("one program and one image only: ", a.c_str());
        }
    }
    if (!in || !out) {
        fputs(USAGE, stderr);
        return 2;
    }
    FILE *f = fopen(in, "rb");
    if (!f) return fail("cannot read ", in);
    // Reading stops at 65539 bytes, one more than the largest program (2 + 65536), so the writer
    // still sees that a longer file is too long.
    std::vector<uint8_t> prg;
    int c;
    while ((c = fgetc(f)) != EOF && prg.size() <= 65538) prg.push_back(uint8_t(c));
    fclose(f);
    if (!named) {
        const char *base = strrchr(in, '/');
        name = base ? base + 1 : in;
        const size_t dot = name.rfind('.');
        // Cuts the last extension only: "a.b.prg" gives "a.b", while ".prg" stays whole.
        if (dot != std::string::npos && dot > 0) name.resize(dot);
        for (char &ch : name)
            if (ch >= 'a' && ch <= 'z') ch = char(ch - 32);
    }
    if (name.size() > 16) name.resize(16);
    tapenc::Writer w(o);
    if (!w.program(prg, name)) return fail("not a program (a load address, then at most up to $FFFF): ", in);
    // Has to follow program(), as the image's header holds the length of the waves written so far.
    const std::vector<uint8_t> img = w.image();
    // written beside and renamed, so a failed write leaves no half image
    const std::string tmp = std::string(out) + ".tmp";
    FILE *g = fopen(tmp.c_str(), "wb");
    if (!g) return fail("cannot write ", out);
    // A short write is only noted here, so that the file is still closed before it is removed.
    const bool ok = fwrite(img.data(), 1, img.size(), g) == img.size();
    // The order matters: fclose writes out what is still buffered and can fail, and the rename
    // happens only once all bytes are written.
    if (fclose(g) != 0 || !ok || rename(tmp.c_str(), out) != 0) {
        remove(tmp.c_str());
        return fail("cannot write ", out);
    }
    return 0;
}
