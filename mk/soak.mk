# `make soak`: an hour of emulated time (180,000 frames) of seeded random use
# (tests/soak/), under AddressSanitizer and UndefinedBehaviorSanitizer, then
# the same session in the plain build, where resident memory means what the
# program holds and is judged. Its two-minute form is part of `make test`.
SOAK_FRAMES ?= 180000
SOAK_SEED   ?= 1

.PHONY: soak
soak: build asan
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  bash tests/soak/run_soak.sh $(ASAN_BUILD)/tests/soak/kesto4-soak $(SOAK_FRAMES) $(SOAK_SEED)
	bash tests/soak/run_soak.sh $(BUILD)/tests/soak/kesto4-soak $(SOAK_FRAMES) $(SOAK_SEED)
