// The 6522's timers, flags and ports; see via6522.h for the timer model.
#include "peripherals/via6522.h"

namespace {
// The enable bits in ier use the same positions, so irq() can AND the two registers directly.
constexpr u8 IFR_CA2 = 0x01, IFR_CA1 = 0x02, IFR_CB2 = 0x08, IFR_CB1 = 0x10;
constexpr u8 IFR_T2 = 0x20, IFR_T1 = 0x40;
// Later than any cycle a timer reaches, so a plain less-than picks the earlier event without a
// special case.
constexpr u64 NEVER = ~u64(0);
}  // namespace

void VIA6522::reset() {
    // Reset clears the registers but not the timers' counters and latches.
    orb = ora = ddrb = ddra = 0;
    sr = acr = pcr = ifr = ier = 0;
    // The counters run on, but a one-shot underflow raises nothing until register 5 or 9 is
    // written again.
    t1armed = t2armed = 0;
}

static bool free_run(u8 acr) {
    return (acr & 0x40) != 0;
}

// Nothing ticks: the count is worked out from the cycles since t1base. Free-running with count and
// latch 3 and base 0, cycles 0 to 5 give 3, 2, 1, 0, $FFFF, 3; at cycle 5, m is (5 - 3 - 1) % 5 =
// 1, which shows the full latch.
u16 VIA6522::t1_at(u64 t) const {
    if (t < t1base) return 0xFFFF;  // the cycle between an underflow and its reload
    const u64 d = t - t1base;
    if (d <= t1c) return u16(t1c - d);
    if (!free_run(acr)) return u16(t1c - d);  // one-shot: counts on through $FFFF
    const u64 period = u64(t1ll | (t1lh << 8)) + 2;
    const u64 m = (d - t1c - 1) % period;
    return m == 0 ? 0xFFFF : u16((t1ll | (t1lh << 8)) - (m - 1));
}

u16 VIA6522::t2_at(u64 t) const {
    // The cut to 16 bits gives the wrap: loaded with 2, it shows $FFFF three cycles later.
    return u16(t2c - (t - t2base));
}

void VIA6522::advance_to(u64 t) {
    if (t <= now) return;
    // T1: its underflows are at u1 = base + count + 1, then every latch + 2
    // cycles while free-running.
    if (t1base <= t) {
        const u64 u1 = t1base + u64(t1c) + 1;
        if (free_run(acr)) {
            if (u1 <= t) {
                const u64 period = u64(t1ll | (t1lh << 8)) + 2;
                // an underflow in (now, t]?
                u64 last = u1 + (t - u1) / period * period;
                // With u1 = 4, period 5 and t = 12, last is 9: a chip brought up to 7 gets the
                // flag, one already at 9 does not get it twice. Several underflows in one span
                // merge into one flag.
                if (last > now) set_ifr(IFR_T1);
            }
        } else if (t1armed && u1 > now && u1 <= t) {
            set_ifr(IFR_T1);
            t1armed = 0;
        }
    }
    if (t2armed) {
        const u64 u = t2base + u64(t2c) + 1;
        if (u > now && u <= t) {
            set_ifr(IFR_T2);
            t2armed = 0;
        }
    }
    now = t;
}

u64 VIA6522::next_event() const {
    u64 e = NEVER;
    if (free_run(acr) || t1armed) {
        u64 u = t1base + u64(t1c) + 1;
        if (u <= now) {
            if (free_run(acr)) {
                const u64 period = u64(t1ll | (t1lh << 8)) + 2;
                // Strictly after now, even when now is itself an underflow: u = 4, period 5 and
                // now = 9 give 14.
                u += ((now - u) / period + 1) * period;
            } else {
                u = NEVER;
            }
        }
        e = u;
    }
    if (t2armed) {
        const u64 u = t2base + u64(t2c) + 1;
        if (u > now && u < e) e = u;
    }
    return e;
}

u64 VIA6522::next_irq_event() const {
    // Only a flag that is enabled and not yet up can change the output.
    const u8 want = u8(ier & ~ifr & (IFR_T1 | IFR_T2));
    if (!want) return NEVER;
    VIA6522 probe = *this;
    // A copy is changed so that next_event() skips the timers that cannot matter. T1 needs both
    // its arming and ACR bit 6 cleared, as either one makes it count as active.
    if (!(want & IFR_T1)) probe.t1armed = 0, probe.acr &= u8(~0x40);
    if (!(want & IFR_T2)) probe.t2armed = 0;
    return probe.next_event();
}

void VIA6522::ca1(u8 level) {
    level = level ? 1 : 0;
    if (level == ca1_level) return;
    ca1_level = level;
    // PCR bit 0 holds the level after the wanted edge: 1 matches a rise, 0 a fall. The other edge
    // only updates ca1_level.
    if (level == (pcr & 1)) {
        set_ifr(IFR_CA1);
        pa_latch = pa_pins;
    }
}

// Reading has side effects: registers 0, 1, 4 and 8 drop their flags, while 5 and 9 leave them up.
u8 VIA6522::read(u32 reg) {
    switch (reg & 15) {
        case 0: ifr &= u8(~(IFR_CB1 | IFR_CB2)); return u8((orb & ddrb) | (pb_pins & ~ddrb));
        case 1: ifr &= u8(~(IFR_CA1 | IFR_CA2)); return u8((ora & ddra) | (pa_pins & ~ddra));
        case 2: return ddrb;
        case 3: return ddra;
        case 4: ifr &= u8(~IFR_T1); return u8(t1_at(now));
        case 5: return u8(t1_at(now) >> 8);
        case 6: return t1ll;
        case 7: return t1lh;
        case 8: ifr &= u8(~IFR_T2); return u8(t2_at(now));
        case 9: return u8(t2_at(now) >> 8);
        case 10: return sr;
        case 11: return acr;
        case 12: return pcr;
        case 13: return u8(ifr | (irq() ? 0x80 : 0));
        case 14: return u8(ier | 0x80);
        // Register 15 is port A without touching the CA1 and CA2 flags.
        default: return u8((ora & ddra) | (pa_pins & ~ddra));
    }
}

void VIA6522::write(u32 reg, u8 v) {
    switch (reg & 15) {
        case 0:
            orb = v;
            ifr &= u8(~(IFR_CB1 | IFR_CB2));
            break;
        case 1:
            ora = v;
            ifr &= u8(~(IFR_CA1 | IFR_CA2));
            break;
        case 2: ddrb = v; break;
        case 3: ddra = v; break;
        case 4:
        case 6: t1ll = v; break;
        case 5:
            t1lh = v;
            t1c = u16(t1ll | (v << 8));
            t1base = now;
            t1armed = 1;
            ifr &= u8(~IFR_T1);
            break;
        case 7: {
            // A new latch is taken at the next reload; the count goes on.
            const u16 c = t1_at(now);
            // $FFFF may also be a freshly loaded count; only more than t1c elapsed cycles mark an
            // underflow. The reload is then due in the next cycle, hence t1base = now + 1 below.
            // Taking $FFFF as the count instead would put the next flag 65536 cycles away.
            const bool at_underflow = free_run(acr) && now >= t1base && c == 0xFFFF && now - t1base > t1c;
            t1lh = v;
            ifr &= u8(~IFR_T1);
            if (at_underflow) {
                t1c = u16(t1ll | (v << 8));
                t1base = now + 1;
            } else {
                t1c = c;
                t1base = now;
            }
            break;
        }
        case 8: t2ll = v; break;
        case 9:
            t2c = u16(t2ll | (v << 8));
            t2base = now;
            t2armed = 1;
            ifr &= u8(~IFR_T2);
            break;
        case 10: sr = v; break;
        case 11: {
            // The mode change takes the count as it stands.
            const u16 c = t1_at(now);
            // The count had to be read first, since t1_at() chooses its formula by acr.
            acr = v;
            t1c = c;
            t1base = now;
            break;
        }
        case 12: pcr = v; break;
        // Ones clear: writing $40 to flags $60 leaves $20. Bit 7 is never stored, as read()
        // derives it.
        case 13: ifr &= u8(~v); break;
        case 14:
            // Bit 7 chooses between setting and clearing the bits given as ones: $C0 enables T1,
            // $40 disables it, and the other enables stay.
            if (v & 0x80)
                ier |= u8(v & 0x7F);
            else
                ier &= u8(~v);
            break;
        default: ora = v; break;
    }
}
