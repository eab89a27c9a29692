// The common part of the libFuzzer drivers in this folder. A driver defines
// its seeds and its entry point (tests/k4_fuzz_targets.h) and includes this:
// every process gets one scratch directory, which is also the drive
// directory's parent, so that nothing a reader does can reach a file of the
// user's; it is removed at exit.
//
// Run with K4_FUZZ_WRITE_SEEDS=DIR, a driver writes its seeds into DIR and
// exits: the corpora are made from code, never kept as binary files.
//
// After every input the scratch directory may hold only the entry point's
// own file ("f.*") and the drive directory, which only the drive target may
// leave non-empty. Any broken check aborts, which libFuzzer reports as a
// crash with the input saved.
#pragma once

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "k4_fuzz_seeds.h"
#include "k4_fuzz_targets.h"
#include "peripherals/archdep.h"
#include "peripherals/diskio.h"

std::vector<K4FuzzSeed> k4_driver_seeds();
int k4_driver_entry(const std::string &dir, const uint8_t *data, size_t size);
// Whether the input may leave files in the drive directory.
extern const bool k4_driver_uses_drive;

namespace {

K4TempDir *k4_scratch;

void k4_driver_fail(const char *what) {
    fprintf(stderr, "k4 fuzz check failed: %s\n", what);
    abort();
}

void k4_driver_cleanup() {
    ad_set_drive_dir(nullptr);
    delete k4_scratch;
    k4_scratch = nullptr;
}

int k4_driver_write_seeds(const char *out) {
    mkdir(out, 0755);
    int n = 0;
    for (const K4FuzzSeed &s : k4_driver_seeds()) {
        if (!k4_write_file(std::string(out) + "/seed-" + s.name, s.bytes)) return 1;
        n++;
    }
    printf("%d seeds written to %s\n", n, out);
    return 0;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    if (const char *out = getenv("K4_FUZZ_WRITE_SEEDS")) exit(k4_driver_write_seeds(out));
    k4_scratch = new K4TempDir();
    if (!k4_scratch->ok()) k4_driver_fail("no scratch directory");
    k4_scratch->mkdir("disk");
    if (!ad_set_drive_dir(k4_scratch->file("disk").c_str())) k4_driver_fail("drive directory");
    atexit(k4_driver_cleanup);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const std::string &dir = k4_scratch->path();
    IEC_Reset();
    if (k4_driver_entry(dir, data, size) != 0) k4_driver_fail("the entry point's own invariants");
    for (const std::string &n : k4_fuzz_names(dir)) {
        if (n == "disk" || n.rfind("f.", 0) == 0) continue;
        if (k4_driver_uses_drive && n == k4_fuzz_outside_name()) continue;
        fprintf(stderr, "unexpected %s/%s\n", dir.c_str(), n.c_str());
        k4_driver_fail("a file beside the reader's own");
    }
    if (!k4_driver_uses_drive && !k4_fuzz_names(k4_scratch->file("disk")).empty())
        k4_driver_fail("a file in the drive directory");
    return 0;
}
