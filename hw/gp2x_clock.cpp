// Clock request seam (see gp2x_clock.h).
#include "hw/gp2x_clock.h"

unsigned int gp2x_clock_last_request = 0;
unsigned int gp2x_clock_request_count = 0;

void gp2xPowerSetClockFrequency(unsigned int mhz) {
    // Below 33 MHz the handheld cannot run its own system code, above 266
    // its PLL is outside what the chip is known to survive.
    if (mhz < 33 || mhz > 266) return;
    gp2x_clock_last_request = mhz;
    gp2x_clock_request_count++;
}
