// Processor clock requests of the front end (settings, start-up, exit).
//
// gp2xPowerSetClockFrequency passes 33-266 MHz on to the SoC layer and
// ignores anything else. Until the SoC register layer exists this is the
// seam: it records the last request passed on, so that the core and its
// tests can see what the settings asked for. On the host build nothing
// else ever happens; the handheld's register writes come with the SoC
// layer, behind this same call.
#pragma once

void gp2xPowerSetClockFrequency(unsigned int mhz);

// Last clock passed on (0 before the first) and the number of requests
// passed on so far; requests outside 33-266 MHz change neither.
extern unsigned int gp2x_clock_last_request;
extern unsigned int gp2x_clock_request_count;
