/* A qemu-user plugin that counts what a program costs on the handheld's
 * ARM920T and prints it at exit on standard error:
 *   qemu-arm -plugin ./qemu_insn_count.so program ...
 *   insns: N          guest instructions executed
 *   icache_misses: N  instruction-cache misses
 *   dcache_misses: N  data-cache misses (loads; stores do not allocate)
 *   cycles: N         an estimate of the processor cycles (model below)
 *
 * The caches are modelled as the ARM920T has them: 16 KB each, 32-byte
 * lines, 64 ways in 8 sets (address bits 5-7 choose the set), a victim
 * pointer per set that goes round the ways (round-robin), and a data cache
 * that allocates on loads only (a store that misses goes to the write
 * buffer). The instruction side is fetched a translated block at a time:
 * every 32-byte line the block covers is looked up once per execution.
 *
 * The cycle estimate is the ARM9TDMI's pipeline in its simplest terms:
 *   1 a instruction;
 *   +1 a single load (its result comes a cycle late; the interlock with the
 *      next instruction is taken as always paid);
 *   +N-1 for a load or store of N registers (+1 more for a load);
 *   +2 a multiply (the ARM9TDMI's early termination gives 1 to 4);
 *   +2 a taken branch or any other jump (no branch prediction: the fetch
 *      and decode stages refill);
 *   +24 a cache miss of either kind (an eight-word line fill from SDRAM at
 *      about half the core clock, with its latency).
 * A block counts as jumped to when it does not start where the block before
 * it ended. Write-buffer stalls and TLB misses are left out.
 *
 * Debian's qemu packages ship no plugin header, so the entry points of
 * QEMU's plugin interface used here (API version 1, as in QEMU 7) are
 * declared below; QEMU resolves them in its own binary when it loads this
 * library. The guest is single-threaded, so plain counters are exact. */
#include <inttypes.h>
#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

typedef uint64_t qemu_plugin_id_t;
typedef uint32_t qemu_plugin_meminfo_t;
struct qemu_plugin_tb;
struct qemu_plugin_insn;
struct qemu_info_t;
enum qemu_plugin_cb_flags { QEMU_PLUGIN_CB_NO_REGS, QEMU_PLUGIN_CB_R_REGS, QEMU_PLUGIN_CB_RW_REGS };
enum qemu_plugin_mem_rw { QEMU_PLUGIN_MEM_R = 1, QEMU_PLUGIN_MEM_W, QEMU_PLUGIN_MEM_RW };
typedef void (*qemu_plugin_vcpu_udata_cb_t)(unsigned int vcpu_index, void *userdata);
typedef void (*qemu_plugin_vcpu_mem_cb_t)(unsigned int vcpu_index, qemu_plugin_meminfo_t info,
                                          uint64_t vaddr, void *userdata);

void qemu_plugin_register_vcpu_tb_trans_cb(qemu_plugin_id_t id,
                                           void (*cb)(qemu_plugin_id_t, struct qemu_plugin_tb *));
size_t qemu_plugin_tb_n_insns(const struct qemu_plugin_tb *tb);
uint64_t qemu_plugin_tb_vaddr(const struct qemu_plugin_tb *tb);
struct qemu_plugin_insn *qemu_plugin_tb_get_insn(const struct qemu_plugin_tb *tb, size_t idx);
const void *qemu_plugin_insn_data(const struct qemu_plugin_insn *insn);
size_t qemu_plugin_insn_size(const struct qemu_plugin_insn *insn);
uint64_t qemu_plugin_insn_vaddr(const struct qemu_plugin_insn *insn);
void qemu_plugin_register_vcpu_tb_exec_cb(struct qemu_plugin_tb *tb, qemu_plugin_vcpu_udata_cb_t cb,
                                          enum qemu_plugin_cb_flags flags, void *userdata);
void qemu_plugin_register_vcpu_mem_cb(struct qemu_plugin_insn *insn, qemu_plugin_vcpu_mem_cb_t cb,
                                      enum qemu_plugin_cb_flags flags, enum qemu_plugin_mem_rw rw,
                                      void *userdata);
bool qemu_plugin_mem_is_store(qemu_plugin_meminfo_t info);
void qemu_plugin_register_atexit_cb(qemu_plugin_id_t id, void (*cb)(qemu_plugin_id_t, void *),
                                    void *userdata);
void qemu_plugin_outs(const char *string);

__attribute__((visibility("default"))) int qemu_plugin_version = 1;

enum { LINE_SHIFT = 5, SETS = 8, WAYS = 64, MISS_CYCLES = 24, INDEX_BITS = 16 };

/* One cache: the tags (line number + 1, 0 for an empty way) and the victim
 * pointers, plus an index from a line to the way that may hold it, so that
 * a hit does not search the 64 ways (the index is checked against the tags,
 * so a stale or shared slot only costs the search). */
struct cache {
    uint32_t tag[SETS][WAYS];
    uint8_t victim[SETS];
    uint8_t way_of[1u << INDEX_BITS];
    uint64_t misses;
};

static struct cache icache, dcache;

/* With the argument lines=PATH, the instruction side's misses and lookups
 * per 32-byte line are written there at exit ("address misses lookups" in
 * hex and decimal, one line each) for tools/arm_profile.py. */
enum { MAX_LINES = 1u << 18 };
static const char *lines_path;
static uint32_t *line_misses, *line_lookups;

/* 1 when the line is present; else 0, after allocating it when asked (only
 * allocating accesses count as misses: a store that misses costs nothing). */
static int cache_access(struct cache *c, uint32_t line, int allocate) {
    unsigned set = line & (SETS - 1);
    uint32_t t = line + 1;
    uint8_t *slot = &c->way_of[line & ((1u << INDEX_BITS) - 1)];
    if (c->tag[set][*slot] == t) return 1;
    for (unsigned w = 0; w < WAYS; w++)
        if (c->tag[set][w] == t) {
            *slot = (uint8_t)w;
            return 1;
        }
    if (allocate) {
        c->misses++;
        unsigned w = c->victim[set];
        c->victim[set] = (uint8_t)((w + 1) % WAYS);
        c->tag[set][w] = t;
        *slot = (uint8_t)w;
    }
    return 0;
}

struct block {
    uint32_t start, end;  /* guest addresses: first byte, one past the last */
    uint32_t insns;
    uint32_t extra;       /* cycles beyond one an instruction, from the decode */
    uint64_t runs, imiss; /* for the profile: executions and I-cache misses */
    struct block *next;   /* all blocks, for the profile */
};

static struct block *blocks;
static const char *profile_path;

static uint64_t insns, cycles, jumps;
static uint32_t last_end;

static void on_block(unsigned int vcpu, void *p) {
    (void)vcpu;
    struct block *b = p;
    insns += b->insns;
    cycles += b->insns + b->extra;
    if (b->start != last_end) jumps++;
    last_end = b->end;
    b->runs++;
    for (uint32_t line = b->start >> LINE_SHIFT; line <= (b->end - 1) >> LINE_SHIFT; line++)
        if (!cache_access(&icache, line, 1)) {
            cycles += MISS_CYCLES;
            b->imiss++;
            if (line_misses && line < MAX_LINES) line_misses[line]++;
        }
    if (line_lookups)
        for (uint32_t line = b->start >> LINE_SHIFT; line <= (b->end - 1) >> LINE_SHIFT; line++)
            if (line < MAX_LINES) line_lookups[line]++;
}

static void on_memory(unsigned int vcpu, qemu_plugin_meminfo_t info, uint64_t vaddr, void *p) {
    (void)vcpu;
    (void)p;
    int store = qemu_plugin_mem_is_store(info);
    if (!cache_access(&dcache, (uint32_t)(vaddr >> LINE_SHIFT), !store) && !store) cycles += MISS_CYCLES;
}

static int popcount16(uint32_t v) {
    int n = 0;
    for (v &= 0xFFFF; v; v &= v - 1) n++;
    return n;
}

/* Extra cycles of one ARM instruction word by its class (condition codes
 * ignored: a skipped instruction is counted as executed). */
static uint32_t extra_cycles(uint32_t w) {
    if ((w & 0x0FC000F0) == 0x00000090 || (w & 0x0F8000F0) == 0x00800090) return 2; /* MUL, MLA, long */
    if ((w & 0x0C000000) == 0x04000000) return (w >> 20) & 1;                        /* LDR/STR (+1 load) */
    if ((w & 0x0E000090) == 0x00000090 && (w & 0x60)) return (w >> 20) & 1;          /* LDRH/STRH/LDRS */
    if ((w & 0x0E000000) == 0x08000000) {                                            /* LDM/STM */
        int n = popcount16(w);
        return (uint32_t)(n > 0 ? n - 1 : 0) + ((w >> 20) & 1);
    }
    return 0;
}

static void on_translate(qemu_plugin_id_t id, struct qemu_plugin_tb *tb) {
    (void)id;
    size_t n = qemu_plugin_tb_n_insns(tb);
    struct block *b = calloc(1, sizeof *b);
    if (!b || n == 0) return;
    b->start = (uint32_t)qemu_plugin_tb_vaddr(tb);
    b->insns = (uint32_t)n;
    for (size_t i = 0; i < n; i++) {
        struct qemu_plugin_insn *insn = qemu_plugin_tb_get_insn(tb, i);
        size_t size = qemu_plugin_insn_size(insn);
        if (size == 4) {
            uint32_t w;
            memcpy(&w, qemu_plugin_insn_data(insn), 4);
            b->extra += extra_cycles(w);
        }
        b->end = (uint32_t)(qemu_plugin_insn_vaddr(insn) + size);
        qemu_plugin_register_vcpu_mem_cb(insn, on_memory, QEMU_PLUGIN_CB_NO_REGS, QEMU_PLUGIN_MEM_RW, NULL);
    }
    b->next = blocks;
    blocks = b;
    qemu_plugin_register_vcpu_tb_exec_cb(tb, on_block, QEMU_PLUGIN_CB_NO_REGS, b);
}

/* profile=PATH: one line a translated block, "start end runs insns imiss"
 * (hex addresses), for a per-function breakdown (tools/arm_profile.py). */
static void write_profile(void) {
    FILE *f = fopen(profile_path, "w");
    if (!f) return;
    for (const struct block *b = blocks; b; b = b->next)
        if (b->runs)
            fprintf(f, "%08" PRIx32 " %08" PRIx32 " %" PRIu64 " %" PRIu64 " %" PRIu64 "\n", b->start, b->end,
                    b->runs, b->runs * b->insns, b->imiss);
    fclose(f);
}

static void on_exit_cb(qemu_plugin_id_t id, void *p) {
    (void)id;
    (void)p;
    char line[256];
    snprintf(line, sizeof line,
             "insns: %" PRIu64 "\nicache_misses: %" PRIu64 "\ndcache_misses: %" PRIu64 "\ncycles: %" PRIu64 "\n",
             insns, icache.misses, dcache.misses, cycles + 2 * jumps);
    qemu_plugin_outs(line);
    if (profile_path) write_profile();
    FILE *f = lines_path ? fopen(lines_path, "w") : NULL;
    if (f) {
        for (uint32_t l = 0; l < MAX_LINES; l++)
            if (line_lookups[l]) fprintf(f, "%08x %u %u\n", l << LINE_SHIFT, line_misses[l], line_lookups[l]);
        fclose(f);
    }
}

__attribute__((visibility("default"))) int qemu_plugin_install(qemu_plugin_id_t id,
                                                               const struct qemu_info_t *info,
                                                               int argc, char **argv) {
    (void)info;
    for (int i = 0; i < argc; i++) {
        if (!strncmp(argv[i], "profile=", 8)) profile_path = argv[i] + 8;
        if (strncmp(argv[i], "lines=", 6) == 0) lines_path = argv[i] + 6;
    }
    if (lines_path) {
        line_misses = calloc(MAX_LINES, sizeof *line_misses);
        line_lookups = calloc(MAX_LINES, sizeof *line_lookups);
        if (!line_misses || !line_lookups) lines_path = NULL;
    }
    qemu_plugin_register_vcpu_tb_trans_cb(id, on_translate);
    qemu_plugin_register_atexit_cb(id, on_exit_cb, NULL);
    return 0;
}
