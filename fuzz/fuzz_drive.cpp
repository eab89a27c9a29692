// libFuzzer driver: byte streams from the emulated program into the drive's
// ports, with a drive directory of its own.
#include "fuzz/k4_fuzz_driver.h"

const bool k4_driver_uses_drive = true;

std::vector<K4FuzzSeed> k4_driver_seeds() {
    return k4_seeds_drive();
}

int k4_driver_entry(const std::string &dir, const uint8_t *data, size_t size) {
    return k4_fuzz_drive(dir, data, size);
}
