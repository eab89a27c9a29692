// libFuzzer driver: the help viewer's text file.
#include "fuzz/k4_fuzz_driver.h"
#include "k4_fuzz_front.h"

const bool k4_driver_uses_drive = false;

std::vector<K4FuzzSeed> k4_driver_seeds() {
    return k4_seeds_help(K4_SOURCE_DIR);
}

int k4_driver_entry(const std::string &dir, const uint8_t *data, size_t size) {
    return k4_fuzz_help(dir, data, size);
}
