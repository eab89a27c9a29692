// libFuzzer driver: the check of a file the user chose, before any load
// (kesto4 FILE, kesto4-run --load, the requester's Load PRG).
#include "fuzz/k4_fuzz_driver.h"

const bool k4_driver_uses_drive = false;

std::vector<K4FuzzSeed> k4_driver_seeds() {
    return k4_seeds_load_check();
}

int k4_driver_entry(const std::string &dir, const uint8_t *data, size_t size) {
    return k4_fuzz_load_check(dir, data, size);
}
