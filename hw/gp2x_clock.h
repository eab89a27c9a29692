// What the clock requests of the front end asked for, for tests: the last
// clock gp2xPowerSetClockFrequency passed on to set_speed_clock (0 before
// the first) and how many it passed on; requests outside 33-266 MHz change
// neither.
#pragma once

#include "hw/gp2x_psp.h"

extern unsigned int gp2x_clock_last_request;
extern unsigned int gp2x_clock_request_count;
