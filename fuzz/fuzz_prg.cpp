// libFuzzer driver: program files through the loader (c_zeft_load_prg,
// load_file), of any size and load address.
#include "fuzz/k4_fuzz_driver.h"

const bool k4_driver_uses_drive = true;  // the program may save

std::vector<K4FuzzSeed> k4_driver_seeds() {
    return k4_seeds_prg();
}

int k4_driver_entry(const std::string &dir, const uint8_t *data, size_t size) {
    return k4_fuzz_prg(dir, data, size);
}
