/* The frame's hot code on the handheld, side by side at the start of the
   program text (linked with -ffunction-sections, cmake/cross.cmake).

   The ARM920T's instruction cache holds 16 KB; the code an emulated frame
   runs is about that much. Spread over the program, each hot function
   shares its first and last cache lines with cold neighbours, and the
   cache's sets fill unevenly; side by side they waste no line between them
   and fill the eight sets alike. Measured with `make arm-cost` (and
   tools/arm_profile.py for the functions and their lines).

   Names are as the compiler emits them (C++ mangled). A function renamed or
   merged away no longer matches and falls back to the ordinary text: that
   costs cache misses only, never a wrong program; tools/arm_profile.py
   shows what is hot and missing here. Order: most hot lines first. */
SECTIONS
{
  .text.hot_frame : ALIGN(32)
  {
    *(.text._ZN3CPU10run_cyclesIN12_GLOBAL__N_16MemBusEEEvv)  /* void CPU::run_cycles<(anonymous namespace)::MemBus>() */
    *(.text._ZN3ted12window_batchER3MEMR3CPURNS_3RunEj)  /* ted::window_batch(MEM&, CPU&, ted::Run&, unsigned int) */
    *(.text._ZN3ted10start_lineER3MEM)  /* ted::start_line(MEM&) */
    *(.text._ZN3ted15make_text_wordsERK3MEMh)  /* ted::make_text_words(MEM const&, unsigned char) */
    *(.text._ZN3ted9run_frameI3CPUEEvR3MEMRT_)  /* void ted::run_frame<CPU>(MEM&, CPU&) */
    *libc.a:memcpy.o(.text)  /* the C library's memcpy (a static link) */
    *(.text._ZN3ted17make_colour_wordsERK3MEMNS_10RenderKindE)  /* ted::make_colour_words(MEM const&, ted::RenderKind) */
    *(.text._Z14sound_generateRK9SoundRegsPhi)  /* sound_generate(SoundRegs const&, unsigned char*, int) */
    *(.text._ZN3MEM6wrt_ioEjh)  /* MEM::wrt_io(unsigned int, unsigned char) */
    *(.text._ZN3ted12_GLOBAL__N_111draw_windowINS_13WordsMcBitmapELb0EEEvR3MEMj)  /* void ted::(anonymous namespace)::draw_window<ted::WordsMcBitmap, false>(MEM&, unsigned int) */
    *(.text._ZN3ted12_GLOBAL__N_111draw_windowINS_11WordsHiTextILb1EEELb0EEEvR3MEMj)  /* void ted::(anonymous namespace)::draw_window<ted::WordsHiText<true>, false>(MEM&, unsigned int) */
    *(.text._ZN3ted12_GLOBAL__N_111draw_windowINS_13WordsHiBitmapELb0EEEvR3MEMj)  /* void ted::(anonymous namespace)::draw_window<ted::WordsHiBitmap, false>(MEM&, unsigned int) */
    *(.text._ZN3ted12_GLOBAL__N_111draw_windowINS_11WordsHiTextILb0EEELb0EEEvR3MEMj)  /* void ted::(anonymous namespace)::draw_window<ted::WordsHiText<false>, false>(MEM&, unsigned int) */
    *(.text._ZN3ted12_GLOBAL__N_116recolour_painterINS_13WordsMcBitmapEEEvR3MEM)  /* void ted::(anonymous namespace)::recolour_painter<ted::WordsMcBitmap>(MEM&) */
    *(.text._ZN3ted12_GLOBAL__N_19run_stepsER3MEMR3CPURNS_3RunERKNS0_6StrideEjj)  /* ted::(anonymous namespace)::run_steps(MEM&, CPU&, ted::Run&, ted::(anonymous namespace)::Stride const&, unsigned int, unsigned int) */
    *(.text._Z19palette_show_windowPKhPt)  /* palette_show_window(unsigned char const*, unsigned short*) */
    *(.text._ZN3MEM8ted_readEj)  /* MEM::ted_read(unsigned int) */
    *(.text._ZN3MEM9read_highEj)  /* MEM::read_high(unsigned int) */
    *(.text._ZN3ted16make_outer_pairsEhh)  /* ted::make_outer_pairs(unsigned char, unsigned char) */
    *(.text._ZN3ted12colour_writeER3MEMjh)  /* ted::colour_write(MEM&, unsigned int, unsigned char) */
    *(.text._ZN3tedL12fetch_matrixER3MEMPhji)  /* ted::fetch_matrix(MEM&, unsigned char*, unsigned int, int) */
    *(.text._ZN3tedL9start_dmaER3MEMhi.part.0)  /* ted::start_dma(MEM&, unsigned char, int) [clone .part.0] */
    *(.text._Z19sound_render_bufferRK3MEMiiiPhi)  /* sound_render_buffer(MEM const&, int, int, int, unsigned char*, int) */
    *(.text._ZN3MEM15refresh_readmapEv)  /* MEM::refresh_readmap() */
    *(.text._ZN3ted13catch_up_readER3MEMj)  /* ted::catch_up_read(MEM&, unsigned int) */
    *(.text._ZN4KEYS7feedjoyEh)  /* KEYS::feedjoy(unsigned char) */
    *libc.a:memset.o(.text)  /* the C library's memset (a static link) */
    *(.text._ZN3MEM14select_charsetEv)  /* MEM::select_charset() */
    *(.text._ZN3ted12_GLOBAL__N_111draw_borderER3MEMj)  /* ted::(anonymous namespace)::draw_border(MEM&, unsigned int) */
    *(.text._ZN3ted8catch_upER3MEM)  /* ted::catch_up(MEM&) */
    *(.text._ZN4KEYS7feedkeyEh)  /* KEYS::feedkey(unsigned char) */
  }
}
INSERT BEFORE .text;
