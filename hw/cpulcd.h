// The MMSP2 system-on-chip's clock registers: the only code that touches
// hardware registers.
//
// On the handheld (K4_GP2X) the register window is /dev/mem mapped at
// 0xC0000000. Everywhere else it is a plain 64 KiB array in memory, so that
// clock requests can be seen by tests and a desktop run as root can never
// write a PC's physical memory: a host build does not even contain the
// device's path.
#pragma once

#include "machine/types.h"

constexpr u32 CPULCD_WINDOW_BYTES = 0x10000;
constexpr u32 CPULCD_REG_PLL = 0x910;    // main, pre and post divider
constexpr u32 CPULCD_REG_CLKDIV = 0x91C; // display and processor clock dividers
constexpr u32 CPULCD_REG_DISP = 0x924;   // bits 8-15: display clock divider setting

struct gp2x_dev_t {
    int fd;  // /dev/mem, 0 while not open
};
extern gp2x_dev_t gp2x_dev;
// Three views of the same window; null when there is none.
extern volatile u8 *MEM_REG;
extern volatile u16 *gp2x_memregs;
extern volatile u32 *gp2x_memregl;

void cpulcd_init();
void cpulcd_deinit();
void set_speed_clock(int mhz);

// The in-memory window of host builds (null on the handheld), for tests.
u8 *cpulcd_host_window();
