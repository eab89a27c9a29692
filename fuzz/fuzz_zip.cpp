// libFuzzer driver: ZIP archives through the listing, the extraction of
// every entry and the archive load.
#include "fuzz/k4_fuzz_driver.h"

const bool k4_driver_uses_drive = false;

std::vector<K4FuzzSeed> k4_driver_seeds() {
    return k4_seeds_zip();
}

int k4_driver_entry(const std::string &dir, const uint8_t *data, size_t size) {
    return k4_fuzz_zip(dir, data, size);
}
