// libFuzzer driver: a D64 image damaged by the input, in the drive, worked
// through the drive's port (tests/k4_fuzz_d64.h).
#include "fuzz/k4_fuzz_driver.h"
#include "k4_fuzz_d64.h"

const bool k4_driver_uses_drive = false;

std::vector<K4FuzzSeed> k4_driver_seeds() {
    return k4_seeds_d64();
}

int k4_driver_entry(const std::string &dir, const uint8_t *data, size_t size) {
    return k4_fuzz_d64(dir, data, size);
}
