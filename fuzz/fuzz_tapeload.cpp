// libFuzzer driver: tape images played into our KERNAL's LOAD (a bad tape
// never hangs the machine).
#include "fuzz/k4_fuzz_driver.h"
#include "k4_fuzz_tapeload.h"

const bool k4_driver_uses_drive = false;

std::vector<K4FuzzSeed> k4_driver_seeds() {
    return k4_seeds_tapeload();
}

int k4_driver_entry(const std::string &dir, const uint8_t *data, size_t size) {
    return k4_fuzz_tapeload(dir, data, size);
}
