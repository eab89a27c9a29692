// SoC clock registers (see cpulcd.h).
#include "hw/cpulcd.h"

#if K4_GP2X
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

gp2x_dev_t gp2x_dev;
volatile u8 *MEM_REG;
volatile u16 *gp2x_memregs;
volatile u32 *gp2x_memregl;

namespace {

#if !K4_GP2X
alignas(4) u8 loc_host_window[CPULCD_WINDOW_BYTES];
#endif

void loc_set_window(void *p) {
    MEM_REG = static_cast<volatile u8 *>(p);
    gp2x_memregs = static_cast<volatile u16 *>(p);
    gp2x_memregl = static_cast<volatile u32 *>(p);
}

}  // namespace

u8 *cpulcd_host_window() {
#if K4_GP2X
    return nullptr;
#else
    return loc_host_window;
#endif
}

void cpulcd_init() {
#if K4_GP2X
    if (!gp2x_dev.fd) {
        int fd = open("/dev/mem", O_RDWR);
        if (fd < 0) return;
        gp2x_dev.fd = fd;
    }
    if (MEM_REG) return;
    void *p = mmap(nullptr, CPULCD_WINDOW_BYTES, PROT_READ | PROT_WRITE, MAP_SHARED, gp2x_dev.fd, 0xC0000000);
    if (p != MAP_FAILED) loc_set_window(p);
#else
    loc_set_window(loc_host_window);
#endif
}

void cpulcd_deinit() {
#if K4_GP2X
    if (gp2x_dev.fd) close(gp2x_dev.fd);
#endif
    gp2x_dev.fd = 0;
}

void set_speed_clock(int mhz) {
    if (!gp2x_memregs) return;
    // The PLL runs at M x 7.3728 / 3 MHz with pre-divider 1 and post-divider
    // 0; M is rounded down, so the clock is at most the one asked for.
    u32 m = u32(mhz) * 3000000u / 7372800u;
    u32 d = u32(14 * mhz / 200);
    if (d > 63) d = 63;
    volatile u16 *r = gp2x_memregs;
    r[CPULCD_REG_DISP >> 1] = u16((r[CPULCD_REG_DISP >> 1] & 0x00FF) | ((0x40 + d) << 8));
    r[CPULCD_REG_PLL >> 1] = u16(((m - 8) & 0xFF) << 8 | 0x04);
    // Display clock divider to 0 first, then the processor clock divider.
    u16 v = u16(r[CPULCD_REG_CLKDIV >> 1] & ~0x01C0);
    r[CPULCD_REG_CLKDIV >> 1] = v;
    v = u16(v & ~0x0003);
    r[CPULCD_REG_CLKDIV >> 1] = v;
}
