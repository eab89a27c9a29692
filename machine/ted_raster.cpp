// The raster engine: one PAL frame per ted_process() call.
//
// Stand-in until the raster work lands: 312 lines of 114 slots, each slot
// one processor cycle, no pixels, no timers.
#include <cstring>

#include "machine/cpu.h"
#include "machine/tedmem.h"

#define X40(s) s s s s s s s s s s s s s s s s s s s s s s s s s s s s s s s s s s s s s s s s
#define X6(s) s s s s s s
#define X5(s) s s s s s
#define X4(s) s s s s
#define X12(s) X6(s) X6(s)
#define X46(s) X40(s) X6(s)
#define X92(s) X46(s) X46(s)

const char DMA[230] = "-p-p-*-*-*-" X40("SF") "pRpRpRpRpRp" X6("-p") "\0"
                      "pppp" "-*-*-*-" X40("SF") "pRpRpRpRpRp" X12("p");
const char Normal[230] = X6("-p") X40("Fp") X5("Rp") X6("-p") "\0"
                         "pppp" X4("-p") X40("Fp") X5("Rp") X12("p");
const char Border[230] = X46("-p") X5("Rp") X6("-p") "\0"
                         X92("p") X5("Rp") X12("p");

void MEM::ted_process() {
    for (int line = 0; line < 312; line++)
        for (int slot = 0; slot < 114; slot++) cpu->process();
}
