#!/usr/bin/env bash
# The handheld program as cross-built: a 32-bit ARM executable for the EABI
# with soft float, linked, its own code generated for the ARM920T (ARMv4T)
# with no floating-point unit, the SoC layer on /dev/mem compiled in. And the
# desktop program, run for a moment, never opens /dev/mem.
#   GP2X_PROG   the gp2x kesto4     GP2X_OBJS  a directory of its object files
#   HOST_PROG   the host kesto4     READELF    the cross readelf
set -u
fail() { echo "FAIL: $*"; exit 1; }
[ -x "$GP2X_PROG" ] || fail "no gp2x program at $GP2X_PROG"

hdr=$("$READELF" -h "$GP2X_PROG") || fail "readelf"
grep -q 'Class:.*ELF32' <<<"$hdr" || fail "not a 32-bit ELF file"
grep -q 'Machine:.*ARM' <<<"$hdr" || fail "not an ARM program"
grep -q 'soft-float ABI' <<<"$hdr" || fail "not the soft-float ABI: $(grep Flags <<<"$hdr")"
# Linked: every library it needs is named, with an interpreter to load them.
"$READELF" -l "$GP2X_PROG" | grep -q 'Requesting program interpreter' || fail "no program interpreter"
"$READELF" -d "$GP2X_PROG" | grep -q 'NEEDED.*libSDL' || fail "not linked against SDL"

# The C library's start-up files in Debian's armel tree are ARMv5TE, which
# marks the whole program so; our own objects must all be ARMv4T.
objs=$(find "$GP2X_OBJS" -name '*.o' | wc -l)
[ "$objs" -gt 10 ] || fail "only $objs object files under $GP2X_OBJS"
while IFS= read -r o; do
  attrs=$("$READELF" -A "$o")
  grep -q 'Tag_CPU_arch: v4T' <<<"$attrs" || fail "$o is not ARMv4T: $(grep Tag_CPU_arch <<<"$attrs")"
  grep -q 'Tag_FP_arch' <<<"$attrs" && fail "$o uses a floating-point unit"
done < <(find "$GP2X_OBJS" -name '*.o')
# The attribute is the compiler's word; the disassembly shows what is there.
# The check itself must see an ARMv5 instruction.
objdump=${READELF%readelf}objdump
probe=$(mktemp -d)
printf '\t.text\n\t.arm\nf:\tclz r0, r1\n\tbx lr\n' > "$probe/v5.s"
${READELF%readelf}as -march=armv5te -o "$probe/v5.o" "$probe/v5.s" || fail "cannot assemble the probe"
bash "$(dirname "$0")/../../tools/armv4t_check.sh" "$objdump" "$probe/v5.o" >/dev/null &&
  fail "the ARMv4T check passed an object with CLZ"
rm -rf "$probe"
mapfile -t objfiles < <(find "$GP2X_OBJS" -name '*.o')
bash "$(dirname "$0")/../../tools/armv4t_check.sh" "$objdump" "${objfiles[@]}" ||
  fail "our own objects hold instructions the ARM920T does not have"
# What the libraries linked in bring: Debian's armel zlib and start-up files
# are ARMv5TE. Reported, not failed here: a device build links the
# handheld's own libraries (README).
newer=$(bash "$(dirname "$0")/../../tools/armv4t_check.sh" "$objdump" "$GP2X_PROG" | wc -l)
grep -a -q '/dev/mem' "$GP2X_PROG" || fail "the gp2x program has no SoC layer on /dev/mem"
grep -a -q '/usr/gp2x/gp2xmenu' "$GP2X_PROG" || fail "the gp2x program does not hand over to the system menu"

# The desktop program under strace: every open it makes, for a few seconds
# of its frame loop, under SDL's dummy drivers.
[ -x "$HOST_PROG" ] || fail "no host program at $HOST_PROG"
command -v strace >/dev/null || fail "strace is not installed"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
# The working directory as the build lays it out, with the speed limited.
cp -r "$(dirname "$HOST_PROG")/runtime/." "$dir/" || fail "no runtime directory beside $HOST_PROG"
mkdir -p "$dir/set"
echo "zeft_speed_limiter=50" > "$dir/set/default.set"
(cd "$dir" && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy HOME="$dir" \
  timeout -s TERM 3 strace -f -qq -o trace.txt -e trace=open,openat,openat2 "$HOST_PROG" >out.txt 2>&1)
rc=$?
[ $rc -eq 124 ] || fail "the host program ended by itself (status $rc): $(cat "$dir/out.txt")"
grep -q 'open' "$dir/trace.txt" || fail "strace saw no open at all: $(cat "$dir/out.txt")"
grep -q 'set/default.set' "$dir/trace.txt" || fail "the host program did not start: $(cat "$dir/out.txt")"
grep -q 'graphics/' "$dir/trace.txt" || fail "the host program did not reach its skins: $(cat "$dir/out.txt")"
if grep '/dev/mem' "$dir/trace.txt"; then fail "the host program opened /dev/mem"; fi
echo "gp2x program: ARM, soft float, linked, $objs objects ARMv4T by their code ($newer newer instructions from the linked libraries); host program: $(grep -c open "$dir/trace.txt") opens, none of /dev/mem"
