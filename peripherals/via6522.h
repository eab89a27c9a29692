// VIA6522: the 6522 versatile interface adapter of the 1541 (two of them),
// with its two ports, its two timers and its interrupt flags.
//
// Time is the owner's cycle count. The timers are kept lazily: each access
// first brings the chip up to the cycle it is made in (advance_to), and
// the owner asks next_event() for the next cycle at which a timer flag can
// rise, so it can run its processor in one stretch up to there.
//
// Timer model: a counter loaded with N at cycle w shows N at w, N-1 at
// w+1, ... 0 at w+N and $FFFF at w+N+1, the cycle its flag rises. In
// free-running mode (ACR bit 6) it shows the latch again one cycle later,
// so the period is latch + 2 cycles; in one-shot mode it counts on through
// $FFFF without raising the flag again until it is reloaded. T2 counts
// cycles only: pulse counting on PB6 (ACR bit 5) is not built (the 1541
// leaves PB6 to its device jumper).
//
// The ports: pins are given by the owner (pa_pins, pb_pins); a read shows
// the output register where DDR bits are 1 and the pins elsewhere. CA1
// edges come from the owner (ca1()); CA2/CB2 are outputs only, read back
// from the PCR by the owner (ca2_high(), cb2_high()). The shift register is
// not built: SR reads what was written and never raises its flag.
#pragma once

#include "machine/types.h"

typedef unsigned long long u64;

class VIA6522 {
   public:
    // register file
    u8 orb = 0, ora = 0, ddrb = 0, ddra = 0;
    u8 t1ll = 0, t1lh = 0, t2ll = 0;
    u8 sr = 0, acr = 0, pcr = 0, ifr = 0, ier = 0;
    // pins driven from outside
    u8 pa_pins = 0xFF, pb_pins = 0xFF;
    u8 pa_latch = 0;  // port A as latched at the last CA1 edge
    u8 ca1_level = 0;
    // timers: counter value at cycle *_base
    u16 t1c = 0, t2c = 0;
    u64 t1base = 0, t2base = 0;
    u8 t1armed = 0, t2armed = 0;  // the flag rises at the next underflow
    u64 now = 0;                  // the cycle the chip has been brought up to

    void reset();
    // Brings the timers (and their flags) up to cycle t (t >= now).
    void advance_to(u64 t);
    // The next cycle after now at which a timer flag rises (~0 if none).
    u64 next_event() const;
    // The next cycle at which the interrupt output can go active by a timer.
    u64 next_irq_event() const;

    u8 read(u32 reg);  // at cycle now
    void write(u32 reg, u8 v);
    // CA1 input level; an edge of the kind PCR bit 0 selects raises the flag
    // (1 = rising).
    void ca1(u8 level);

    bool irq() const { return (ifr & ier & 0x7F) != 0; }
    u8 port_b_out() const { return u8((orb & ddrb) | ~ddrb); }  // undriven pins float high
    u8 port_a_out() const { return u8((ora & ddra) | ~ddra); }
    bool ca2_high() const { return (pcr & 0x0E) == 0x0E || (pcr & 0x0E) == 0x00; }
    bool cb2_high() const { return (pcr & 0xE0) == 0xE0 || (pcr & 0xE0) == 0x00; }

   private:
    u16 t1_at(u64 t) const;
    u16 t2_at(u64 t) const;
    void set_ifr(u8 bits) { ifr = u8(ifr | bits); }
};
