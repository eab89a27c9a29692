// Fuzz entry points for the readers of outside data: each takes the bytes
// of one file, writes them into dir and runs the reader on them the way the
// program would. They return 0 and check their own invariants (a failed
// check returns 1); crashes and out-of-bounds access are for the sanitizers
// to catch. A libFuzzer driver only needs to call one per input with a
// scratch directory.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "config/global.h"
#include "config/kbd_map.h"
#include "config/zip.h"
#include "k4_tempdir.h"
#include "machine/tedmem.h"
#include "shell/loader.h"

// A ZIP archive: listed with the program filter, every listed entry
// extracted, then loaded through the deferred loader's archive road.
inline int k4_fuzz_zip(const std::string &dir, const uint8_t *data, size_t size) {
    std::string path = dir + "/f.zip";
    if (!k4_write_file(path, data, size)) return 1;
    snprintf(ZEFT.zeft_home_dir, sizeof ZEFT.zeft_home_dir, "%s", dir.c_str());
    static const char filter[8] = {'.', 'p', 'r', 'g', 0, 0, 0, 0};
    zip_info.zip_name = path.c_str();
    zip_info.zip_filter = filter;
    int rc = zip_dir(&zip_info);
    if (rc != ZIP_OK && rc != ZIP_ERR_FORMAT && rc != ZIP_ERR_NOMATCH) return 1;
    if (rc == ZIP_OK) {
        if (zip_info.zip_count <= 0) return 1;
        for (int i = 0; i < zip_info.zip_count && i < 8; i++) {
            u32 offset = 0;
            const char *name = zip_list_entry(&zip_info, i, &offset);
            if (!name || strlen(name) < 4) return 1;
            char temp[256];
            int x = zip_extract(path.c_str(), temp, offset, "prg");
            if (x != ZIP_OK && x != ZIP_ERR_EXTRACT) return 1;
            if (x == ZIP_OK && k4_read_file(temp).size() > size_t(ZIP_ENTRY_MAX)) return 1;
            remove(temp);
        }
    }
    int lr = loc_zeft_load_prg(path.c_str(), 1);
    strcpy(ZEFT.zeft_home_dir, ".");
    // a failed extraction may leave its temporary file behind
    remove((dir + "/unzip.prg").c_str());
    remove((dir + "/unzip.PRG").c_str());
    return (lr == 0 || lr == 1) ? 0 : 1;
}

// A program file, loaded and started; nothing but RAM and I/O may change.
inline int k4_fuzz_prg(const std::string &dir, const uint8_t *data, size_t size) {
    std::string path = dir + "/f.prg";
    if (!k4_write_file(path, data, size)) return 1;
    int rc = c_zeft_load_prg(path.c_str());
    if (size < 2) return rc == 1 ? 0 : 1;
    return rc == 0 ? 0 : 1;
}

// A settings file and a mapping file with the same bytes.
inline int k4_fuzz_settings(const std::string &dir, const uint8_t *data, size_t size) {
    std::string path = dir + "/f.set";
    if (!k4_write_file(path, data, size)) return 1;
    if (loc_zeft_load_settings(path.c_str()) != 0) return 1;
    if (psp_kbd_load_mapping(path.c_str()) != 0) return 1;
    return (kbd_ltrigger_mapping_active || kbd_rtrigger_mapping_active) ? 1 : 0;
}
