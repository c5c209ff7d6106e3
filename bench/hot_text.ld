/* The machine's hot functions in the order they are laid out, before the
   rest of the code (written by bench/hot_text.py from profiles of the games;
   see there). */
SECTIONS
{
  .text.kivo_hot : ALIGN(4096)
  {
    . = ALIGN(32);
    *(.text._Z11VdpFillVramj)
    . = ALIGN(32);
    *(.text._ZN12_GLOBAL__N_16OpMainILj50ELi0EEEvR10Z80Context)
    . = ALIGN(32);
    *(.text._ZN12_GLOBAL__N_114TakeLineFieldsEv)
    . = ALIGN(32);
    *(.text._ZN3z807RdBSlowER10Z80Contextj)
    . = ALIGN(32);
    *(.text._ZN3z8012_GLOBAL__N_111ProbeListenE12CpuHookEventjj)
    . = ALIGN(32);
    *(.text._ZN3z8012_GLOBAL__N_19ProbePassER10Z80Contextj)
    . = ALIGN(32);
    *(.text._Z12VdpChargeDmav)
    . = ALIGN(32);
    *(.text._Z11VdpStartDmaj)
    . = ALIGN(32);
    *(.text._ZN3z807WrBSlowER10Z80Contextjj)
    . = ALIGN(32);
    *(.text._ZN4m68k12_GLOBAL__N_111OpImmediateINS_10MainTraitsELi4ELi0ELi0EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k12_GLOBAL__N_15OpCmpINS_10MainTraitsELi4ELi1EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k12_GLOBAL__N_16OpCmpaINS_10MainTraitsELi4ELi0EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k12_GLOBAL__N_117OpSubFromRegisterINS_10MainTraitsELi4ELi0EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k6OpMoveINS_10MainTraitsELi2ELi10ELi0EEEvj)
    . = ALIGN(32);
    *(.text._Z20VdpLineCacheFrameEndjjb)
    . = ALIGN(32);
    *(.text._ZN12_GLOBAL__N_113SyncVramWatchEm)
    . = ALIGN(32);
    *(.text._ZN4m68k6OpMoveINS_10MainTraitsELi4ELi0ELi8EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k6OpMoveINS_10MainTraitsELi2ELi11ELi8EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k12_GLOBAL__N_16OpAddaINS_10MainTraitsELi4ELi11EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k12_GLOBAL__N_15OpJmpINS_10MainTraitsELi10EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k12_GLOBAL__N_117OpSubFromRegisterINS_10MainTraitsELi4ELi1EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k12_GLOBAL__N_110OpShiftRegINS_10MainTraitsELi4ELi0ELb0ELb0EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k12_GLOBAL__N_17OpUnaryINS_10MainTraitsELi1ELi4ELi8EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k12_GLOBAL__N_15OpExgINS_10MainTraitsELi0EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k6OpMoveINS_10MainTraitsELi4ELi11ELi3EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k12_GLOBAL__N_112OpBranchWordINS_10MainTraitsELi5EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k6OpMoveINS_10MainTraitsELi2ELi3ELi3EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k12_GLOBAL__N_110OpAddToRegINS_10MainTraitsELi1ELi3EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k6OpMoveINS_10MainTraitsELi4ELi1ELi0EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k6OpMoveINS_10MainTraitsELi4ELi1ELi1EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k12_GLOBAL__N_110OpShiftRegINS_10MainTraitsELi2ELi1ELb0ELb1EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k12_GLOBAL__N_16OpCmpaINS_10MainTraitsELi4ELi1EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k6OpMoveINS_10MainTraitsELi4ELi5ELi2EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k12_GLOBAL__N_17OpUnaryINS_10MainTraitsELi4ELi1ELi4EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k12_GLOBAL__N_110OpAndToRegINS_10MainTraitsELi4ELi0EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k12_GLOBAL__N_17OpUnaryINS_10MainTraitsELi4ELi4ELi0EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k12_GLOBAL__N_111OpImmediateINS_10MainTraitsELi4ELi3ELi0EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k12_GLOBAL__N_110OpAddToRegINS_10MainTraitsELi4ELi1EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k12_GLOBAL__N_15OpEorINS_10MainTraitsELi2ELi0EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k12_GLOBAL__N_112OpBranchByteINS_10MainTraitsELi1EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k12_GLOBAL__N_17OpUnaryINS_10MainTraitsELi4ELi4ELi8EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k6OpMoveINS_10MainTraitsELi4ELi8ELi1EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k12_GLOBAL__N_15OpCmpINS_10MainTraitsELi2ELi5EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k12_GLOBAL__N_112OpBranchWordINS_10MainTraitsELi0EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k12_GLOBAL__N_17OpUnaryINS_10MainTraitsELi4ELi1ELi3EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k12_GLOBAL__N_16OpCmpaINS_10MainTraitsELi4ELi11EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k12_GLOBAL__N_16OpSwapINS_10MainTraitsEEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k6OpMoveINS_10MainTraitsELi1ELi3ELi3EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k12_GLOBAL__N_17OpUnaryINS_10MainTraitsELi2ELi4ELi0EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k6OpMoveINS_10MainTraitsELi2ELi0ELi8EEEvj)
    . = ALIGN(32);
    *(.text._ZN9vdp_parts12_GLOBAL__N_19MarkPlaneINS0_7Avx2IsaELb0ELb0EEEvRKNS0_7CellRunERKNS0_9PlaneLineEjjj.constprop.0.isra.0)
    . = ALIGN(32);
    *(.text._ZN9vdp_parts12_GLOBAL__N_116DrawPlanesInTurnINS0_7Avx2IsaELb0ELb0ELb0EEEvPtRKNS0_9PlaneLineEjjjjjj.constprop.0)
    . = ALIGN(32);
    *(.text._ZN9vdp_parts12_GLOBAL__N_120DecodeScreenRowsAvx2ILb0ELb0EEEvRNS0_7CellRunEjjjjjjjj.constprop.0)
    . = ALIGN(32);
    *(.text._ZN9vdp_parts12_GLOBAL__N_114DrawWholeCellsINS0_7Avx2IsaELb0EEEPtS3_RNS0_7CellRunEj.constprop.0)
    . = ALIGN(32);
    *(.text._ZN9vdp_parts18DrawLineLayersAvx2EPtjbbb)
    . = ALIGN(32);
    *(.text._Z23VdpDrawLineLayersChosenPtjbb)
    . = ALIGN(32);
    *(.text._ZN4m68k12_GLOBAL__N_110OpShiftRegINS_10MainTraitsELi4ELi1ELb0ELb0EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k13ProbePollLoopINS_10MainTraitsEEEvjj)
    . = ALIGN(32);
    *(.text._ZN4m68k12_GLOBAL__N_15OpLeaINS_10MainTraitsELi2EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k6OpMoveINS_10MainTraitsELi4ELi3ELi1EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k6OpMoveINS_10MainTraitsELi4ELi1ELi4EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k6OpMoveINS_10MainTraitsELi2ELi3ELi2EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k12_GLOBAL__N_15OpSccINS_10MainTraitsELi7ELi0EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k6OpMoveINS_10MainTraitsELi1ELi0ELi5EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k6OpMoveINS_10MainTraitsELi1ELi11ELi3EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k12_GLOBAL__N_15OpCmpINS_10MainTraitsELi4ELi8EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k6OpMoveINS_10MainTraitsELi2ELi0ELi4EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k12_GLOBAL__N_16OpAddaINS_10MainTraitsELi4ELi0EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k12_GLOBAL__N_110OpShiftRegINS_10MainTraitsELi2ELi0ELb0ELb1EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k6OpMoveINS_10MainTraitsELi2ELi1ELi0EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k12_GLOBAL__N_15OpPeaINS_10MainTraitsELi7EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k6OpMoveINS_10MainTraitsELi4ELi11ELi0EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k12_GLOBAL__N_111OpImmediateINS_10MainTraitsELi2ELi0ELi0EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k6OpMoveINS_10MainTraitsELi4ELi8ELi0EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k12_GLOBAL__N_112OpBranchByteINS_10MainTraitsELi11EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k6OpMoveINS_10MainTraitsELi4ELi3ELi0EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k12_GLOBAL__N_114OpOrToRegisterINS_10MainTraitsELi2ELi0EEEvj)
    . = ALIGN(32);
    *(.text._ZN3z8015TrySkipWaitLoopER10Z80Contextjj)
    . = ALIGN(32);
    *(.text._ZN12_GLOBAL__N_118Main68kRomReadByteILj6EEEjj)
    . = ALIGN(32);
    *(.text._ZN4m68k12_GLOBAL__N_111OpImmediateINS_10MainTraitsELi2ELi3ELi0EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k12_GLOBAL__N_112OpBranchWordINS_10MainTraitsELi1EEEvj)
    . = ALIGN(32);
    *(.text._ZN9vdp_parts11LinePaletteEPt)
    . = ALIGN(32);
    *(.text._ZN4m68k6OpMoveINS_10MainTraitsELi4ELi3ELi3EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k12_GLOBAL__N_15OpLeaINS_10MainTraitsELi6EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k12_GLOBAL__N_110OpShiftRegINS_10MainTraitsELi4ELi1ELb1ELb0EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k12_GLOBAL__N_17OpUnaryINS_10MainTraitsELi1ELi4ELi5EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k6OpMoveINS_10MainTraitsELi1ELi0ELi3EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k12_GLOBAL__N_110OpShiftRegINS_10MainTraitsELi2ELi0ELb0ELb0EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k10WatchSliceINS_10MainTraitsEEEjjRA8_Kjmj)
    . = ALIGN(32);
    *(.text._Z19PeekControllerPort2v)
    . = ALIGN(32);
    *(.text._Z20WriteControllerPort2j)
    . = ALIGN(32);
    *(.text._ZN4m68k12_GLOBAL__N_114OpOrToRegisterINS_10MainTraitsELi1ELi0EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k12_GLOBAL__N_15OpJsrINS_10MainTraitsELi2EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k12_GLOBAL__N_17OpQuickINS_10MainTraitsELi4ELb1ELi0EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k12_GLOBAL__N_15OpJsrINS_10MainTraitsELi8EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k6OpMoveINS_10MainTraitsELi2ELi6ELi0EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k6OpMoveINS_10MainTraitsELi4ELi11ELi1EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k12_GLOBAL__N_111OpImmediateINS_10MainTraitsELi1ELi1ELi0EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k6OpMoveINS_10MainTraitsELi1ELi0ELi8EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k12_GLOBAL__N_111OpImmediateINS_10MainTraitsELi1ELi2ELi0EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k12_GLOBAL__N_111OpImmediateINS_10MainTraitsELi4ELi6ELi0EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k6OpMoveINS_10MainTraitsELi1ELi0ELi0EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k12_GLOBAL__N_110OpAddToRegINS_10MainTraitsELi2ELi1EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k12_GLOBAL__N_110OpMoveToSrINS_10MainTraitsELi11EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k12_GLOBAL__N_17OpQuickINS_10MainTraitsELi2ELb1ELi0EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k12_GLOBAL__N_110OpAddToRegINS_10MainTraitsELi1ELi0EEEvj)
    . = ALIGN(32);
    *(.text._ZN12_GLOBAL__N_19PartsAvx2ILb1ELb0EEEjRKNS_9PartsLineERKN9vdp_parts10KeptSourceEjmRKNS_9HostTableERKNS_9TailTableE.constprop.0)
    . = ALIGN(32);
    *(.text._ZN4m68k12_GLOBAL__N_17OpUnaryINS_10MainTraitsELi1ELi4ELi0EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k12_GLOBAL__N_15OpExtINS_10MainTraitsELi2EEEvj)
    . = ALIGN(32);
    *(.text._ZN9vdp_parts12_GLOBAL__N_111DrawSpritesINS0_7Avx2IsaELb0ELb0EEEvPtii)
    . = ALIGN(32);
    *(.text._ZN9vdp_parts21DrawChosenSpritesAvx2EPtjbb)
    . = ALIGN(32);
    *(.text._ZN9vdp_parts21DrawLineChosenSpritesEPtjbb)
    . = ALIGN(32);
    *(.text._ZN4m68k12_GLOBAL__N_17OpQuickINS_10MainTraitsELi4ELb0ELi1EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k12_GLOBAL__N_112OpBranchWordINS_10MainTraitsELi6EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k12_GLOBAL__N_110OpShiftRegINS_10MainTraitsELi1ELi1ELb1ELb0EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k6OpMoveINS_10MainTraitsELi1ELi6ELi0EEEvj)
    . = ALIGN(32);
    *(.text._ZN12_GLOBAL__N_118Main68kRomReadWordILj1EEEjj)
    . = ALIGN(32);
    *(.text._ZN4m68k12_GLOBAL__N_17OpUnaryINS_10MainTraitsELi4ELi1ELi0EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k12_GLOBAL__N_115OpMovemToMemoryINS_10MainTraitsELi4ELi4EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k12_GLOBAL__N_118OpMovemToRegistersINS_10MainTraitsELi4ELi3EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k12_GLOBAL__N_16OpStopINS_10MainTraitsEEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k12_GLOBAL__N_112OpBranchByteINS_10MainTraitsELi12EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k12_GLOBAL__N_112OpBranchByteINS_10MainTraitsELi15EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k12_GLOBAL__N_117OpSubFromRegisterINS_10MainTraitsELi2ELi0EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k6OpMoveINS_10MainTraitsELi4ELi5ELi0EEEvj)
    . = ALIGN(32);
    *(.text._ZN9vdp_parts16LineOutputBesideEjbPtiRKNS_10KeptSourceE)
    . = ALIGN(32);
    *(.text._ZN4m68k12_GLOBAL__N_15OpRteINS_10MainTraitsEEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k6OpMoveINS_10MainTraitsELi4ELi5ELi1EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k12_GLOBAL__N_15OpCmpINS_10MainTraitsELi4ELi0EEEvj)
    . = ALIGN(32);
    *(.text._Z13VdpReadStatusv)
    . = ALIGN(32);
    *(.text._ZN4m68k6OpMoveINS_10MainTraitsELi2ELi3ELi0EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k6OpMoveINS_10MainTraitsELi4ELi0ELi1EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k12_GLOBAL__N_15OpJsrINS_10MainTraitsELi7EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k6OpMoveINS_10MainTraitsELi4ELi0ELi3EEEvj)
    . = ALIGN(32);
    *(.text._Z18Main68kRamReadBytej)
    . = ALIGN(32);
    *(.text._ZN4m68k12_GLOBAL__N_17OpQuickINS_10MainTraitsELi2ELb0ELi0EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k6OpMoveINS_10MainTraitsELi1ELi8ELi0EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k12_GLOBAL__N_15OpLeaINS_10MainTraitsELi8EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k12_GLOBAL__N_17OpUnaryINS_10MainTraitsELi2ELi3ELi0EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k6OpMoveINS_10MainTraitsELi4ELi0ELi4EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k6OpMoveINS_10MainTraitsELi2ELi5ELi0EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k6OpMoveINS_10MainTraitsELi1ELi5ELi0EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k12_GLOBAL__N_112OpBranchByteINS_10MainTraitsELi5EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k12_GLOBAL__N_15OpLeaINS_10MainTraitsELi5EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k6OpMoveINS_10MainTraitsELi4ELi0ELi0EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k12_GLOBAL__N_110OpShiftRegINS_10MainTraitsELi4ELi3ELb1ELb0EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k12_GLOBAL__N_15OpEorINS_10MainTraitsELi4ELi0EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k6OpMoveINS_10MainTraitsELi2ELi0ELi3EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k12_GLOBAL__N_17OpQuickINS_10MainTraitsELi2ELb0ELi5EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k12_GLOBAL__N_111OpImmediateINS_10MainTraitsELi1ELi6ELi8EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k12_GLOBAL__N_111OpImmediateINS_10MainTraitsELi1ELi6ELi2EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k12_GLOBAL__N_15OpCmpINS_10MainTraitsELi1ELi5EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k6OpMoveINS_10MainTraitsELi1ELi3ELi0EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k12_GLOBAL__N_111OpImmediateINS_10MainTraitsELi1ELi6ELi0EEEvj)
    . = ALIGN(32);
    *(.text._ZN9vdp_parts12_GLOBAL__N_113SelectSpritesINS0_7Avx2IsaEEEviii)
    . = ALIGN(32);
    *(.text._ZN9vdp_parts21SelectLineSpritesAvx2Ej)
    . = ALIGN(32);
    *(.text._Z20VdpSelectLineSpritesj)
    . = ALIGN(32);
    *(.text._ZN12_GLOBAL__N_118FrameAndTailToAvx2ILb1EEEvPjPKtPtjRKNS_9HostTableERKNS_9TailTableE)
    . = ALIGN(32);
    *(.text._ZN4m68k6OpMoveINS_10MainTraitsELi2ELi0ELi5EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k12_GLOBAL__N_112OpBranchByteINS_10MainTraitsELi2EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k12_GLOBAL__N_111OpImmediateINS_10MainTraitsELi2ELi5ELi0EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k13M68kExceptionINS_10MainTraitsEEEvjb)
    . = ALIGN(32);
    *(.text._ZN12_GLOBAL__N_118Main68kRomReadByteILj0EEEjj)
    . = ALIGN(32);
    *(.text._ZN12_GLOBAL__N_111PrefixIndexILi1EEEvR10Z80Context)
    . = ALIGN(32);
    *(.text._ZN4m68k12_GLOBAL__N_110OpShiftRegINS_10MainTraitsELi2ELi1ELb1ELb0EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k12_GLOBAL__N_111OpImmediateINS_10MainTraitsELi4ELi1ELi0EEEvj)
    . = ALIGN(32);
    *(.text._ZN12_GLOBAL__N_17PadReadERKNS_7ButtonsEbjj)
    . = ALIGN(32);
    *(.text._Z19PeekControllerPort1v)
    . = ALIGN(32);
    *(.text._Z19ReadControllerPort1v)
    . = ALIGN(32);
    *(.text._Z20WriteControllerPort1j)
    . = ALIGN(32);
    *(.text._Z18Main68kIoWriteBytejj)
    . = ALIGN(32);
    *(.text._Z16Main68kWriteBytejj)
    . = ALIGN(32);
    *(.text._ZN4m68k10MainTraits12BusWriteByteEjj)
    . = ALIGN(32);
    *(.text._ZN4m68k6OpMoveINS_10MainTraitsELi1ELi11ELi2EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k12_GLOBAL__N_111OpImmediateINS_10MainTraitsELi2ELi6ELi0EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k12_GLOBAL__N_17OpQuickINS_10MainTraitsELi1ELb0ELi0EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k12_GLOBAL__N_17OpMoveqINS_10MainTraitsEEEvj)
    . = ALIGN(32);
    *(.text._Z16VdpCounterWordAtjPj)
    . = ALIGN(32);
    *(.text._Z15VdpWriteControlj)
    . = ALIGN(32);
    *(.text._ZN4m68k12_GLOBAL__N_110OpShiftRegINS_10MainTraitsELi2ELi1ELb0ELb0EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k12_GLOBAL__N_15OpCmpINS_10MainTraitsELi2ELi0EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k12_GLOBAL__N_110OpAddToRegINS_10MainTraitsELi2ELi0EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k6OpMoveINS_10MainTraitsELi2ELi0ELi0EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k16TrySkipDelayLoopINS_10MainTraitsEEEvjjRj)
    . = ALIGN(32);
    *(.text._Z13VdpHCounterAtjPj)
    . = ALIGN(32);
    *(.text._ZN4m68k6OpMoveINS_10MainTraitsELi2ELi0ELi2EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k12_GLOBAL__N_112OpBranchByteINS_10MainTraitsELi7EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k6OpMoveINS_10MainTraitsELi1ELi2ELi0EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k12_GLOBAL__N_15OpNopINS_10MainTraitsEEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k6OpMoveINS_10MainTraitsELi4ELi0ELi2EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k12_GLOBAL__N_17OpQuickINS_10MainTraitsELi4ELb0ELi0EEEvj)
    . = ALIGN(32);
    *(.text._Z15Z80BankReadWordj)
    . = ALIGN(32);
    *(.text._ZN12_GLOBAL__N_18ReusableILb0EEEbRNS_8KeptLineERKNS_8KeptBulkEjjPKtm)
    . = ALIGN(32);
    *(.text._ZN12_GLOBAL__N_115LookUpFrameLineEjb)
    . = ALIGN(32);
    *(.text._ZN4m68k16CrossCounterPollINS_10MainTraitsEEEbRNS_11CounterSiteE)
    . = ALIGN(32);
    *(.text._ZN12_GLOBAL__N_113MainCounterAtEjjjPj)
    . = ALIGN(32);
    *(.text._Z15Z80BankReadBytej)
    . = ALIGN(32);
    *(.text._Z10Z80RunLoopILb0EEjR10Z80Contextj)
    . = ALIGN(32);
    *(.text._Z15Z80BankRegWritejj)
    . = ALIGN(32);
    *(.text._Z14Z80YmWriteBytejj)
    . = ALIGN(32);
    *(.text._Z11Ym2612Writejj)
    . = ALIGN(32);
    *(.text._ZN4m68k12_GLOBAL__N_111OpImmediateINS_10MainTraitsELi2ELi1ELi0EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k6OpMoveINS_10MainTraitsELi2ELi2ELi0EEEvj)
    . = ALIGN(32);
    *(.text._Z14Z80RamReadBytej)
    . = ALIGN(32);
    *(.text._Z17Main68kIoReadWordj)
    . = ALIGN(32);
    *(.text._ZN4m68k10MainTraits11BusReadWordEj)
    . = ALIGN(32);
    *(.text._ZN4m68k6OpMoveINS_10MainTraitsELi2ELi8ELi0EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k12_GLOBAL__N_112OpBranchWordINS_10MainTraitsELi7EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k12_GLOBAL__N_15OpBitINS_10MainTraitsELb1ELi0ELi0EEEvj)
    . = ALIGN(32);
    *(.text._ZN12_GLOBAL__N_115MainPollableKeyEjjPj)
    . = ALIGN(32);
    *(.text._ZN4m68k17RunCandidateSliceINS_10MainTraitsEEEjj)
    . = ALIGN(32);
    *(.text._Z7M68kRunj)
    . = ALIGN(32);
    *(.text._Z16RunFrameTimelineI10FrameHooksEiRT_i.isra.0)
    . = ALIGN(32);
    *(.text._Z14SoundLineBegini)
    . = ALIGN(32);
    *(.text._Z21TickSixButtonCountersv)
    . = ALIGN(32);
    *(.text._Z18VdpRenderFrameLineb)
    . = ALIGN(32);
    *(.text._ZN9vdp_parts15CachedFrameLineEjb)
    . = ALIGN(32);
    *(.text._ZN4m68k7RunImplINS_10MainTraitsEEEjj)
    . = ALIGN(32);
    *(.text._ZN4m68k12_GLOBAL__N_112OpBranchByteINS_10MainTraitsELi6EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k12_GLOBAL__N_110BranchBackINS_10MainTraitsEEEvjj)
    . = ALIGN(32);
    *(.text._Z7Z80ExecP10Z80Contextj)
    . = ALIGN(32);
    *(.text._Z14Z80SetOdometerP10Z80Contextj)
    . = ALIGN(32);
    *(.text._Z12VdpUpdateIrqv)
    . = ALIGN(32);
    *(.text._Z21M68kMainInterruptBytev)
    . = ALIGN(32);
    *(.text._Z18Main68kVdpReadWordj)
    . = ALIGN(32);
    *(.text._Z15VdpReadHCounterv)
    . = ALIGN(32);
    *(.text._Z16M68kReadOdometerv)
    . = ALIGN(32);
    *(.text._Z16VdpReadHVCounterv)
    . = ALIGN(32);
    *(.text._Z13VdpVCounterAtjPj)
    . = ALIGN(32);
    *(.text._ZN12_GLOBAL__N_16SteadyEv)
    . = ALIGN(32);
    *(.text._Z18Main68kVdpReadBytej)
    . = ALIGN(32);
    *(.text._ZN4m68k10MainTraits11BusReadByteEj)
    . = ALIGN(32);
    *(.text._ZN4m68k15WaitLoopSiteMetINS_10MainTraitsEEEvRNS_8LoopSiteEjj)
    . = ALIGN(32);
    *(.text._ZN4m68k12_GLOBAL__N_112OpBranchByteINS_10MainTraitsELi0EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k12_GLOBAL__N_110OpAddToRegINS_10MainTraitsELi4ELi0EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k12_GLOBAL__N_16OpDbccINS_10MainTraitsELi1EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k12_GLOBAL__N_15OpCmpINS_10MainTraitsELi1ELi0EEEvj)
    . = ALIGN(32);
    *(.text._ZN12_GLOBAL__N_114WatchLineStateEb)
    . = ALIGN(32);
    *(.text._Z19VdpSpriteListUpkeepb)
    . = ALIGN(32);
    *(.text._ZN3z8014ResumeWaitLoopER10Z80Context)
    . = ALIGN(32);
    *(.text._ZN3z8012_GLOBAL__N_117RunKeptToSliceEndER10Z80Contextjj)
    . = ALIGN(32);
    *(.text._ZN12_GLOBAL__N_115PollableZ80ReadEjj)
    . = ALIGN(32);
    *(.text._Z13Z80YmReadBytej)
    . = ALIGN(32);
    *(.text._Z16Ym2612ReadStatusj)
    . = ALIGN(32);
    *(.text._ZN4m68k10MainTraits12BusWriteWordEjj)
    . = ALIGN(32);
    *(.text._Z16Main68kWriteWordjj)
    . = ALIGN(32);
    *(.text._Z19Main68kVdpWriteWordjj)
    . = ALIGN(32);
    *(.text._Z16VdpWriteDataWordj)
    . = ALIGN(32);
    *(.text._Z21VdpFrameStartSet4Copyv)
    . = ALIGN(32);
    *(.text._ZN12_GLOBAL__N_19WriteCramEj)
    . = ALIGN(32);
    *(.text._Z17Main68kIoReadBytej)
    . = ALIGN(32);
    *(.text._ZN12_GLOBAL__N_118Main68kRomReadWordILj0EEEjj)
    . = ALIGN(32);
    *(.text._ZN4m68k13SliceListenerINS_10MainTraitsEEEv12CpuHookEvent)
    . = ALIGN(32);
    *(.text._ZN4m68k6OpMoveINS_10MainTraitsELi2ELi11ELi0EEEvj)
    . = ALIGN(32);
    *(.text._ZN12_GLOBAL__N_111PrefixIndexILi2EEEvR10Z80Context)
    . = ALIGN(32);
    *(.text._ZN3z807RunNopsER10Z80Context)
    . = ALIGN(32);
    *(.text._ZN12_GLOBAL__N_18CopyAvx2ILj672EEEvPvPKv)
    . = ALIGN(32);
    *(.text._ZN4m68k6OpMoveINS_10MainTraitsELi4ELi11ELi2EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k6OpMoveINS_10MainTraitsELi4ELi0ELi5EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k12_GLOBAL__N_15OpCmpINS_10MainTraitsELi1ELi2EEEvj)
    . = ALIGN(32);
    *(.text._ZN12_GLOBAL__N_18CopyAvx2ILj1312EEEvPvPKv)
    . = ALIGN(32);
    *(.text._ZN4m68k12_GLOBAL__N_15OpRtsINS_10MainTraitsEEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k6OpMoveINS_10MainTraitsELi1ELi2ELi3EEEvj)
    . = ALIGN(32);
    *(.text._ZN9vdp_parts12RecolorPartsEjbPKtPtPvS1_j)
    . = ALIGN(32);
    *(.text._ZN12_GLOBAL__N_19HostBytesERKNS_9TailTableE)
    . = ALIGN(32);
    *(.text._ZN12_GLOBAL__N_15PartsILb0EEEjbRKNS_9PartsLineERKN9vdp_parts10KeptSourceEjb)
    . = ALIGN(32);
    *(.text._ZN12_GLOBAL__N_19TailCodesEv)
    . = ALIGN(32);
    *(.text._ZN12_GLOBAL__N_116ColorsDifferAvx2EPKtS1_.constprop.0)
    . = ALIGN(32);
    *(.text._ZN12_GLOBAL__N_117WindowReadThroughEPFjjEj)
    . = ALIGN(32);
    *(.text._ZN4m68k16PollPassListenerINS_10MainTraitsEEEv12CpuHookEvent)
    . = ALIGN(32);
    *(.text._ZN12_GLOBAL__N_19WriteVramEj)
    . = ALIGN(32);
    *(.text._Z10M68kSetIrqji)
    . = ALIGN(32);
    *(.text._ZN4m68k15FindFetchRegionINS_10MainTraitsEEEbj)
    . = ALIGN(32);
    *(.text._ZN4m68k10MainTraits12AckInterruptEv)
    . = ALIGN(32);
    *(.text._Z15VdpAckInterruptv)
    . = ALIGN(32);
    *(.text._ZN12_GLOBAL__N_110BesideKeptEjjbRN9vdp_parts10KeptSourceE)
    . = ALIGN(32);
    *(.text._ZN12_GLOBAL__N_116DrawCachedLayersEPtPKNS_10PlanesDrawE)
    . = ALIGN(32);
    *(.text._ZN12_GLOBAL__N_119Main68kSramReadByteEj)
    . = ALIGN(32);
    *(.text._ZN12_GLOBAL__N_113ChangedColorsERKNS_9TailTableEPKt)
    . = ALIGN(32);
    *(.text._ZN12_GLOBAL__N_19PartsAvx2ILb1ELb1EEEjRKNS_9PartsLineERKN9vdp_parts10KeptSourceEjmRKNS_9HostTableERKNS_9TailTableE)
    . = ALIGN(32);
    *(.text._ZN12_GLOBAL__N_16OpMainILj103ELi2EEEvR10Z80Context)
    . = ALIGN(32);
    *(.text._ZN12_GLOBAL__N_16OpMainILj111ELi2EEEvR10Z80Context)
    . = ALIGN(32);
    *(.text._ZN12_GLOBAL__N_16OpMainILj125ELi1EEEvR10Z80Context)
    . = ALIGN(32);
    *(.text._ZN12_GLOBAL__N_16OpMainILj132ELi2EEEvR10Z80Context)
    . = ALIGN(32);
    *(.text._ZN12_GLOBAL__N_16OpMainILj124ELi1EEEvR10Z80Context)
    . = ALIGN(32);
    *(.text._ZN12_GLOBAL__N_16OpMainILj133ELi2EEEvR10Z80Context)
    . = ALIGN(32);
    *(.text._Z14VdpSetRegisterjj)
    . = ALIGN(32);
    *(.text._ZN12_GLOBAL__N_117SetRegisterFieldsEjj)
    . = ALIGN(32);
    *(.text._ZN4m68k11LookUpSliceINS_10MainTraitsEEEjj)
    . = ALIGN(32);
    *(.text._ZN12_GLOBAL__N_117SameLineStateAvx2ERKNS_16StateWatchRecordEb.constprop.0)
    . = ALIGN(32);
    *(.text._ZN12_GLOBAL__N_16OpMainILj45ELi1EEEvR10Z80Context)
    . = ALIGN(32);
    *(.text._ZN12_GLOBAL__N_19StateHashERKNS_9LineStateE.constprop.0)
    . = ALIGN(32);
    *(.text._ZN4m68k13ProbeWaitLoopINS_10MainTraitsEEEvjj)
    . = ALIGN(32);
    *(.text._ZZN4m68k14EndSliceInLoopINS_10MainTraitsEEEvRKNS_8LoopSiteEijENKUlRKN5loops8PassTailILi8ENS_9LoopStateEEEiE_clESA_i.isra.0)
    . = ALIGN(32);
    *(.text._ZN12_GLOBAL__N_16OpMainILj125ELi2EEEvR10Z80Context)
    . = ALIGN(32);
    *(.text._ZN12_GLOBAL__N_19BuildListEb)
    . = ALIGN(32);
    *(.text._ZN4m68k14TryCounterPollINS_10MainTraitsEEEbjj)
    . = ALIGN(32);
    *(.text._Z14VdpFinishFrameb)
    . = ALIGN(32);
    *(.text._Z19VdpFrameEndRowBlackjjb)
    . = ALIGN(32);
    *(.text._ZN3z8012_GLOBAL__N_110StillHoldsILb0EEEbRK10Z80ContextRKNS0_8KeptPassEj)
    . = ALIGN(32);
    *(.text._ZN12_GLOBAL__N_110BusRequestEj)
    . = ALIGN(32);
    *(.text._Z22Z80PointOfMain68kCyclej)
    . = ALIGN(32);
    *(.text._ZN4m68k12_GLOBAL__N_15OpBitINS_10MainTraitsELb1ELi0ELi8EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k12_GLOBAL__N_15OpLeaINS_10MainTraitsELi9EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k12_GLOBAL__N_17OpQuickINS_10MainTraitsELi4ELb0ELi8EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k12_GLOBAL__N_114OpOrToRegisterINS_10MainTraitsELi4ELi0EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k6OpMoveINS_10MainTraitsELi1ELi11ELi8EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k12_GLOBAL__N_17OpQuickINS_10MainTraitsELi1ELb1ELi0EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k12_GLOBAL__N_15OpJmpINS_10MainTraitsELi2EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k6OpMoveINS_10MainTraitsELi2ELi11ELi2EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k12_GLOBAL__N_110OpAddToRegINS_10MainTraitsELi2ELi5EEEvj)
    . = ALIGN(32);
    *(.text._ZN12_GLOBAL__N_114FillSpriteDrawEj)
    . = ALIGN(32);
    *(.text._ZN4m68k12_GLOBAL__N_17OpUnaryINS_10MainTraitsELi1ELi1ELi8EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k6OpMoveINS_10MainTraitsELi4ELi3ELi2EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k12_GLOBAL__N_16OpCmpaINS_10MainTraitsELi2ELi11EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k12_GLOBAL__N_17OpUnaryINS_10MainTraitsELi2ELi4ELi8EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k6OpMoveINS_10MainTraitsELi4ELi11ELi8EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k6OpMoveINS_10MainTraitsELi2ELi5ELi1EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k6OpMoveINS_10MainTraitsELi2ELi6ELi1EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k12_GLOBAL__N_110OpAndToRegINS_10MainTraitsELi1ELi0EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k6OpMoveINS_10MainTraitsELi2ELi3ELi1EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k12_GLOBAL__N_15OpMulINS_10MainTraitsELb0ELi5EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k6OpMoveINS_10MainTraitsELi4ELi2ELi2EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k6OpMoveINS_10MainTraitsELi4ELi10ELi1EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k12_GLOBAL__N_15OpCmpINS_10MainTraitsELi4ELi5EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k12_GLOBAL__N_15OpPeaINS_10MainTraitsELi8EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k12_GLOBAL__N_110OpShiftRegINS_10MainTraitsELi1ELi1ELb0ELb0EEEvj)
    . = ALIGN(32);
    *(.text._ZN9vdp_parts15LineOutputWordsEjbPtij)
    . = ALIGN(32);
    *(.text._ZN12_GLOBAL__N_116FrameAndTailAvx2ILb1EEEvPjPtjRKNS_9HostTableERKNS_9TailTableE)
    . = ALIGN(32);
    *(.text._ZN4m68k12_GLOBAL__N_18OpDivideINS_10MainTraitsELb0ELi0EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k12_GLOBAL__N_15OpMulINS_10MainTraitsELb0ELi11EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k12_GLOBAL__N_15OpCmpINS_10MainTraitsELi2ELi8EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k12_GLOBAL__N_15OpMulINS_10MainTraitsELb1ELi0EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k12_GLOBAL__N_112OpBranchWordINS_10MainTraitsELi13EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k6OpMoveINS_10MainTraitsELi4ELi1ELi8EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k6OpMoveINS_10MainTraitsELi2ELi11ELi3EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k6OpMoveINS_10MainTraitsELi4ELi8ELi4EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k6OpMoveINS_10MainTraitsELi1ELi6ELi3EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k6OpMoveINS_10MainTraitsELi4ELi6ELi5EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k12_GLOBAL__N_110OpAddToMemINS_10MainTraitsELi2ELi5EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k12_GLOBAL__N_110OpAddToRegINS_10MainTraitsELi2ELi8EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k12_GLOBAL__N_110OpAddToMemINS_10MainTraitsELi2ELi2EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k6OpMoveINS_10MainTraitsELi2ELi1ELi5EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k12_GLOBAL__N_110OpShiftRegINS_10MainTraitsELi1ELi2ELb0ELb0EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k12_GLOBAL__N_17OpUnaryINS_10MainTraitsELi2ELi4ELi5EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k6OpMoveINS_10MainTraitsELi4ELi5ELi8EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k12_GLOBAL__N_17OpUnaryINS_10MainTraitsELi2ELi2ELi0EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k12_GLOBAL__N_17OpUnaryINS_10MainTraitsELi2ELi1ELi5EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k6OpMoveINS_10MainTraitsELi2ELi0ELi6EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k12_GLOBAL__N_15OpJmpINS_10MainTraitsELi8EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k6OpMoveINS_10MainTraitsELi2ELi11ELi5EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k6OpMoveINS_10MainTraitsELi4ELi0ELi6EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k12_GLOBAL__N_117OpSubFromRegisterINS_10MainTraitsELi2ELi8EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k12_GLOBAL__N_17OpQuickINS_10MainTraitsELi2ELb0ELi8EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k6OpMoveINS_10MainTraitsELi4ELi5ELi4EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k12_GLOBAL__N_17OpMovepINS_10MainTraitsELi2ELb1EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k12_GLOBAL__N_111OpImmediateINS_10MainTraitsELi2ELi6ELi5EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k6OpMoveINS_10MainTraitsELi2ELi8ELi4EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k12_GLOBAL__N_110OpAddToRegINS_10MainTraitsELi2ELi2EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k6OpMoveINS_10MainTraitsELi4ELi6ELi0EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k12_GLOBAL__N_110OpAddToRegINS_10MainTraitsELi2ELi6EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k12_GLOBAL__N_111OpImmediateINS_10MainTraitsELi2ELi0ELi2EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k12_GLOBAL__N_111OpImmediateINS_10MainTraitsELi1ELi6ELi3EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k12_GLOBAL__N_15OpJsrINS_10MainTraitsELi9EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k12_GLOBAL__N_15OpCmpINS_10MainTraitsELi1ELi8EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k6OpMoveINS_10MainTraitsELi1ELi0ELi6EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k12_GLOBAL__N_117OpSubFromRegisterINS_10MainTraitsELi2ELi5EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k6OpMoveINS_10MainTraitsELi1ELi5ELi5EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k6OpMoveINS_10MainTraitsELi2ELi3ELi8EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k6OpMoveINS_10MainTraitsELi1ELi3ELi2EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k6OpMoveINS_10MainTraitsELi1ELi6ELi5EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k12_GLOBAL__N_17OpQuickINS_10MainTraitsELi1ELb0ELi5EEEvj)
    . = ALIGN(32);
    *(.text._ZN12_GLOBAL__N_18avx2_isa11SumCarriersILj10ELj10EEEvRNS_12BlockBuffersEPA64_Kji)
    . = ALIGN(32);
    *(.text._ZN12_GLOBAL__N_18avx2_isa11FinishBlockILi5EEEvRNS_12BlockChannelERKNS_13RenderContextEii)
    . = ALIGN(32);
    *(.text._ZN12_GLOBAL__N_18avx2_isa11SineIndicesEPjPKjPKiS5_i)
    . = ALIGN(32);
    *(.text._ZN12_GLOBAL__N_18avx2_isa11FinishBlockILi4EEEvRNS_12BlockChannelERKNS_13RenderContextEii)
    . = ALIGN(32);
    *(.text._ZN12_GLOBAL__N_18avx2_isa19RenderBlockChannelsEPNS_12BlockChannelEiRKNS_13RenderContextE)
    . = ALIGN(32);
    *(.text._Z12Ym2612Update12MixPositionsi)
    . = ALIGN(32);
    *(.text._ZN12_GLOBAL__N_117BeginBlockChannelILi0EEEbRNS_12BlockChannelER13Ym2612Channelb)
    . = ALIGN(32);
    *(.text._ZN12_GLOBAL__N_18avx2_isa11FinishBlockILi7EEEvRNS_12BlockChannelERKNS_13RenderContextEii)
    . = ALIGN(32);
    *(.text._ZN12_GLOBAL__N_18avx2_isa12PrepareBlockILi7ELb1EEEvRNS_12BlockChannelEii)
    . = ALIGN(32);
    *(.text._ZN12_GLOBAL__N_18avx2_isa11EnvelopeRunEPiiiiii)
    . = ALIGN(32);
    *(.text._ZN12_GLOBAL__N_18avx2_isa12PrepareBlockILi2ELb1EEEvRNS_12BlockChannelEii)
    . = ALIGN(32);
    *(.text._ZN12_GLOBAL__N_18avx2_isa12PrepareBlockILi4ELb1EEEvRNS_12BlockChannelEii)
    . = ALIGN(32);
    *(.text._ZN12_GLOBAL__N_18avx2_isa12PrepareBlockILi0ELb0EEEvRNS_12BlockChannelEii)
    . = ALIGN(32);
    *(.text._ZN12_GLOBAL__N_18avx2_isa12PrepareBlockILi4ELb0EEEvRNS_12BlockChannelEii)
    . = ALIGN(32);
    *(.text._ZN12_GLOBAL__N_18avx2_isa12PrepareBlockILi5ELb1EEEvRNS_12BlockChannelEii)
    . = ALIGN(32);
    *(.text._ZN12_GLOBAL__N_18avx2_isa11FinishBlockILi3EEEvRNS_12BlockChannelERKNS_13RenderContextEii)
    . = ALIGN(32);
    *(.text._ZN12_GLOBAL__N_18avx2_isa12PrepareBlockILi3ELb1EEEvRNS_12BlockChannelEii)
    . = ALIGN(32);
    *(.text._ZN12_GLOBAL__N_18avx2_isa11FinishBlockILi2EEEvRNS_12BlockChannelERKNS_13RenderContextEii)
    . = ALIGN(32);
    *(.text._ZN12_GLOBAL__N_18avx2_isa11SumCarriersILj15ELj0EEEvRNS_12BlockBuffersEPA64_Kji)
    . = ALIGN(32);
    *(.text._ZN12_GLOBAL__N_18avx2_isa11FinishBlockILi0EEEvRNS_12BlockChannelERKNS_13RenderContextEii)
    . = ALIGN(32);
    *(.text._ZN12_GLOBAL__N_18avx2_isa11SumCarriersILj8ELj8EEEvRNS_12BlockBuffersEPA64_Kji)
    . = ALIGN(32);
    *(.text._ZN12_GLOBAL__N_18avx2_isa11SumCarriersILj8ELj0EEEvRNS_12BlockBuffersEPA64_Kji)
    . = ALIGN(32);
    *(.text._ZN12_GLOBAL__N_117BeginBlockChannelILi4EEEbRNS_12BlockChannelER13Ym2612Channelb)
    . = ALIGN(32);
    *(.text._ZN12_GLOBAL__N_18avx2_isa11SumCarriersILj10ELj0EEEvRNS_12BlockBuffersEPA64_Kji)
    . = ALIGN(32);
    *(.text._ZN12_GLOBAL__N_18avx2_isa12PrepareBlockILi0ELb1EEEvRNS_12BlockChannelEii)
    . = ALIGN(32);
    *(.text._ZN12_GLOBAL__N_117BeginBlockChannelILi5EEEbRNS_12BlockChannelER13Ym2612Channelb)
    . = ALIGN(32);
    *(.text._ZN12_GLOBAL__N_18avx2_isa11SumCarriersILj6ELj6EEEvRNS_12BlockBuffersEPA64_Kji)
    . = ALIGN(32);
    *(.text._ZN12_GLOBAL__N_117BeginBlockChannelILi3EEEbRNS_12BlockChannelER13Ym2612Channelb)
    . = ALIGN(32);
    *(.text._ZN12_GLOBAL__N_18avx2_isa11SumCarriersILj10ELj8EEEvRNS_12BlockBuffersEPA64_Kji)
    . = ALIGN(32);
    *(.text._ZN12_GLOBAL__N_117BeginBlockChannelILi2EEEbRNS_12BlockChannelER13Ym2612Channelb)
    . = ALIGN(32);
    *(.text._ZN12_GLOBAL__N_117BeginBlockChannelILi7EEEbRNS_12BlockChannelER13Ym2612Channelb)
    . = ALIGN(32);
    *(.text._ZN12_GLOBAL__N_18avx2_isa11SumCarriersILj15ELj12EEEvRNS_12BlockBuffersEPA64_Kji)
    . = ALIGN(32);
    *(.text._ZN12_GLOBAL__N_18avx2_isa11SumCarriersILj11ELj0EEEvRNS_12BlockBuffersEPA64_Kji)
    . = ALIGN(32);
    *(.text._ZN12_GLOBAL__N_18avx2_isa12PrepareBlockILi1ELb1EEEvRNS_12BlockChannelEii)
    . = ALIGN(32);
    *(.text._ZN12_GLOBAL__N_18avx2_isa11FinishBlockILi1EEEvRNS_12BlockChannelERKNS_13RenderContextEii)
    . = ALIGN(32);
    *(.text._ZN12_GLOBAL__N_18avx2_isa11SumCarriersILj10ELj2EEEvRNS_12BlockBuffersEPA64_Kji)
    . = ALIGN(32);
    *(.text._ZN12_GLOBAL__N_18avx2_isa11SumCarriersILj11ELj8EEEvRNS_12BlockBuffersEPA64_Kji)
    . = ALIGN(32);
    *(.text._ZN12_GLOBAL__N_18avx2_isa11SumCarriersILj6ELj2EEEvRNS_12BlockBuffersEPA64_Kji)
    . = ALIGN(32);
    *(.text._ZN12_GLOBAL__N_18avx2_isa11SumCarriersILj15ELj8EEEvRNS_12BlockBuffersEPA64_Kji)
    . = ALIGN(32);
    *(.text._ZN12_GLOBAL__N_19ComponentEidl)
    . = ALIGN(32);
    *(.text._Z16BuildColorTablesv)
    . = ALIGN(32);
    *(.text._Z7PsgIniti)
    . = ALIGN(32);
    *(.text._Z8PsgWritej)
    . = ALIGN(32);
    *(.text._Z10PsgCatchUpv)
    . = ALIGN(32);
    *(.text._Z9PsgRender12MixPositionsi)
    . = ALIGN(32);
    *(.text._ZN12_GLOBAL__N_111RenderNoiseE12MixPositionsii)
    . = ALIGN(32);
    *(.text._Z18StartGenesisSystemv)
    . = ALIGN(32);
    *(.text._Z20SoundClearMixBuffersv)
    . = ALIGN(32);
    *(.text._Z18BuildStartupTablesv)
    . = ALIGN(32);
    *(.text._GLOBAL__sub_I_sh2_poll_loop.cpp)
    . = ALIGN(32);
    *(.text._ZN4m68k18BuildDispatchTableINS_10MainTraitsEEEvv)
    . = ALIGN(32);
    *(.text._ZN12_GLOBAL__N_19FillTableEPPFvP10Sh2ContextjEPK19Sh2OpcodeDescriptorS3_)
    . = ALIGN(32);
    *(.text._GLOBAL__sub_I__ZN10sh2_detail14TryBraSelfIdleEP10Sh2Context)
    . = ALIGN(32);
    *(.text._Z10Ym2612Initi)
    . = ALIGN(32);
    *(.text._ZN4m68k7Decoder6FamilyEPKc)
    . = ALIGN(32);
    *(.text._ZN9vdp_parts12BlankToFrameEjbPti)
    . = ALIGN(32);
    *(.text._Z25M68kForgetShortcutRecordsv)
    . = ALIGN(32);
    *(.text._ZN12_GLOBAL__N_119ComposeMarsLineAvx2ILNS_4RuleE0EEEvPjPKtS4_PKjS6_i.constprop.0)
    . = ALIGN(32);
    *(.text._Z24VdpComposeFrameWith32x32v)
    . = ALIGN(32);
    *(.text._ZN12_GLOBAL__N_19MakeMovesEP10Sh2ContextPKjiiPj)
    . = ALIGN(32);
    *(.text._Z12Sub68kSetIrqji)
    . = ALIGN(32);
    *(.text._ZN10sh2_detail11TryCopyLoopEP10Sh2Contextj)
    . = ALIGN(32);
    *(.text._ZN12_GLOBAL__N_17OpCmpHsILb0EEEvP10Sh2Contextj)
    . = ALIGN(32);
    *(.text._ZN12_GLOBAL__N_113SdramReadLongEjP10Sh2Context)
    . = ALIGN(32);
    *(.text._ZN12_GLOBAL__N_17OpMovLLILb0EEEvP10Sh2Contextj)
    . = ALIGN(32);
    *(.text._Z17VdpDrawLineLayersPtjbb)
    . = ALIGN(32);
    *(.text._Z21VdpRender32xLayerLinej.part.0)
    . = ALIGN(32);
    *(.text._Z17VdpLineRowWrittenj)
    . = ALIGN(32);
    *(.text._Z16VdpRenderLine32xv)
    . = ALIGN(32);
    *(.text._Z20VdpConvertLineColorsPt)
    . = ALIGN(32);
    *(.text._ZN12_GLOBAL__N_111ConvertWithEPtjRKNS_9TailTableE)
    . = ALIGN(32);
    *(.text._ZN12_GLOBAL__N_111ConvertAvx2EPtjRKNS_9TailTableE)
    . = ALIGN(32);
    *(.text._Z12MixPwmOutput12MixPositionsi)
    . = ALIGN(32);
    *(.text._ZN12_GLOBAL__N_114MarsHInterruptERib)
    . = ALIGN(32);
    *(.text._Z14UpdateCdTimersv)
    . = ALIGN(32);
    *(.text._Z9PcmUpdatePiS_i)
    . = ALIGN(32);
    *(.text._Z10CdcDmaStepv)
    . = ALIGN(32);
    *(.text._Z16SoundRightBufferv)
    . = ALIGN(32);
    *(.text._Z15SoundLeftBufferv)
    . = ALIGN(32);
    *(.text._Z16RunFrameTimelineIN12_GLOBAL__N_17CdHooksINS0_9PlainRunsEEEEiRT_i.isra.0)
    . = ALIGN(32);
    *(.text._Z8RunZ80Toi)
    . = ALIGN(32);
    *(.text._ZN12_GLOBAL__N_111SysReadByteILb0EEEjjP10Sh2Context)
    . = ALIGN(32);
    *(.text._ZN12_GLOBAL__N_110PlainWriteEjiP10Sh2Context)
    . = ALIGN(32);
    *(.text._ZN12_GLOBAL__N_19CopyWriteEjPKhjiP10Sh2Context)
    . = ALIGN(32);
    *(.text._ZN12_GLOBAL__N_17CopyRunEP10Sh2ContextPKjmm)
    . = ALIGN(32);
    *(.text._ZN12_GLOBAL__N_111RunLoopFromEP10Sh2Contexti)
    . = ALIGN(32);
    *(.text._ZZN12_GLOBAL__N_111RunLoopFromEP10Sh2ContextiENKUlPjmE2_clES2_m.isra.0)
    . = ALIGN(32);
    *(.text._ZN12_GLOBAL__N_115CopyLoopMatchesEPK10Sh2Context)
    . = ALIGN(32);
    *(.text._ZN10sh2_detail14ResumeCopyLoopEP10Sh2Context)
    . = ALIGN(32);
    *(.text._ZN12_GLOBAL__N_18SlicesToERNS_6PointsEi)
    . = ALIGN(32);
    *(.text._Z10Sh2FrtStepP10Sh2Contextj)
    . = ALIGN(32);
    *(.text._ZN10sh2_detail13AdvanceTimersEP10Sh2Context)
    . = ALIGN(32);
    *(.text._ZN10sh2_detail14CheckInterruptEP10Sh2Context)
    . = ALIGN(32);
    *(.text._ZN12_GLOBAL__N_15OpTstILb0EEEvP10Sh2Contextj)
    . = ALIGN(32);
    *(.text._Z7Sh2ExecP10Sh2Contextj)
    . = ALIGN(32);
    *(.text._ZN12_GLOBAL__N_15OpBtsILb0EEEvP10Sh2Contextj)
    . = ALIGN(32);
    *(.text._ZN12_GLOBAL__N_18OpMovBL4ILb0EEEvP10Sh2Contextj)
    . = ALIGN(32);
    *(.text._ZN12_GLOBAL__N_111RomReadByteEjP10Sh2Context)
    . = ALIGN(32);
    *(.text._ZN12_GLOBAL__N_15OpMovILb0EEEvP10Sh2Contextj)
    . = ALIGN(32);
    *(.text._ZN12_GLOBAL__N_17OpExtuBILb1EEEvP10Sh2Contextj)
    . = ALIGN(32);
    *(.text._ZN12_GLOBAL__N_15OpAddILb0EEEvP10Sh2Contextj)
    . = ALIGN(32);
    *(.text._ZN12_GLOBAL__N_111Sh2OpBtPollILb0EEEvP10Sh2Contextj)
    . = ALIGN(32);
    *(.text._ZN10sh2_detail11TryPollLoopILb1EEEvP10Sh2Contextj)
    . = ALIGN(32);
    *(.text._ZN12_GLOBAL__N_110StableReadEjiP10Sh2Context)
    . = ALIGN(32);
    *(.text._ZN12_GLOBAL__N_17OpExtuWILb0EEEvP10Sh2Contextj)
    . = ALIGN(32);
    *(.text._ZN12_GLOBAL__N_17OpMovWLILb0EEEvP10Sh2Contextj)
    . = ALIGN(32);
    *(.text._ZN12_GLOBAL__N_111SysReadWordILb1EEEjjP10Sh2Context)
    . = ALIGN(32);
    *(.text._Z20MarsSlaveRegReadWordP10Sh2Contextj)
    . = ALIGN(32);
    *(.text._Z7PwmStepj)
    . = ALIGN(32);
    *(.text._Z16RunFrameTimelineIN12_GLOBAL__N_19MarsHooksEEiRT_i)
    . = ALIGN(32);
    *(.text._ZN12_GLOBAL__N_17OpMovWIILb0EEEvP10Sh2Contextj)
    . = ALIGN(32);
    *(.text._ZN12_GLOBAL__N_17OpExtuBILb0EEEvP10Sh2Contextj)
    . = ALIGN(32);
    *(.text._ZN12_GLOBAL__N_16OpAndIILb0EEEvP10Sh2Contextj)
    . = ALIGN(32);
    *(.text._ZN12_GLOBAL__N_14OpOrILb0EEEvP10Sh2Contextj)
    . = ALIGN(32);
    *(.text._ZN12_GLOBAL__N_17OpMovBLILb0EEEvP10Sh2Contextj)
    . = ALIGN(32);
    *(.text._ZN12_GLOBAL__N_16OpAddIILb0EEEvP10Sh2Contextj)
    . = ALIGN(32);
    *(.text._ZN12_GLOBAL__N_112Sh2OpBfsLoopILb0EEEvP10Sh2Contextj)
    . = ALIGN(32);
    *(.text._ZN12_GLOBAL__N_16FbCopyILi0EEEvjPKhji)
    . = ALIGN(32);
    *(.text._ZN12_GLOBAL__N_16FbCopyILi1EEEvjPKhji)
    . = ALIGN(32);
    *(.text._ZN12_GLOBAL__N_18OpMovBS4ILb0EEEvP10Sh2Contextj)
    . = ALIGN(32);
    *(.text._ZN12_GLOBAL__N_14OpDtILb0EEEvP10Sh2Contextj)
    . = ALIGN(32);
    *(.text._ZN12_GLOBAL__N_15OpBraILb0EEEvP10Sh2Contextj)
    . = ALIGN(32);
    *(.text._ZN12_GLOBAL__N_16OpShlrILb0EEEvP10Sh2Contextj)
    . = ALIGN(32);
    *(.text._ZN12_GLOBAL__N_15OpNopILb1EEEvP10Sh2Contextj)
    . = ALIGN(32);
    *(.text._ZN12_GLOBAL__N_111FbWriteByteILi0EEEvjjP10Sh2Context)
    . = ALIGN(32);
    *(.text._ZN12_GLOBAL__N_111FbWriteByteILi1EEEvjjP10Sh2Context)
    . = ALIGN(32);
    *(.text._ZN12_GLOBAL__N_17OpShll2ILb0EEEvP10Sh2Contextj)
    . = ALIGN(32);
    *(.text._ZN12_GLOBAL__N_17OpShll8ILb0EEEvP10Sh2Contextj)
    . = ALIGN(32);
    *(.text._ZN12_GLOBAL__N_17OpMovWSILb0EEEvP10Sh2Contextj)
    . = ALIGN(32);
    *(.text._ZN12_GLOBAL__N_112SysWriteWordILb0EEEvjjP10Sh2Context)
    . = ALIGN(32);
    *(.text._Z16MarsPaletteWritejj)
    . = ALIGN(32);
    *(.text._ZN12_GLOBAL__N_17OpShlr2ILb0EEEvP10Sh2Contextj)
    . = ALIGN(32);
    *(.text._ZN12_GLOBAL__N_16OpSharILb0EEEvP10Sh2Contextj)
    . = ALIGN(32);
    *(.text._ZN12_GLOBAL__N_111Sh2OpBfPollILb0EEEvP10Sh2Contextj)
    . = ALIGN(32);
    *(.text._ZN10sh2_detail11TryPollLoopILb0EEEvP10Sh2Contextj)
    . = ALIGN(32);
    *(.text._ZN12_GLOBAL__N_16PackedILt0EEEvPtPKtjjS3_)
    . = ALIGN(32);
    *(.text._ZN12_GLOBAL__N_19PackedRunILt0EEEvPtPKtjS3_)
    . = ALIGN(32);
    *(.text._ZN12_GLOBAL__N_113PackedRunAvx2ILt0EEEjPtPKtjS3_)
    . = ALIGN(32);
    *(.text._ZN12_GLOBAL__N_17OpMovBPILb0EEEvP10Sh2Contextj)
    . = ALIGN(32);
    *(.text._ZN12_GLOBAL__N_17OpMovLIILb0EEEvP10Sh2Contextj)
    . = ALIGN(32);
    *(.text._Z14Start32xSystemv)
    . = ALIGN(32);
    *(.text._ZN4m68k12_GLOBAL__N_112OpBranchByteINS_9SubTraitsELi0EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k7RunImplINS_9SubTraitsEEEjj)
    . = ALIGN(32);
    *(.text._ZN4m68k12_GLOBAL__N_112OpBranchByteINS_9SubTraitsELi6EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k12_GLOBAL__N_15OpBitINS_9SubTraitsELb1ELi0ELi8EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k6OpMoveINS_9SubTraitsELi1ELi11ELi8EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k12_GLOBAL__N_111OpImmediateINS_9SubTraitsELi2ELi6ELi8EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k12_GLOBAL__N_15OpCmpINS_9SubTraitsELi2ELi8EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k12_GLOBAL__N_112OpBranchByteINS_9SubTraitsELi2EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k12_GLOBAL__N_17OpQuickINS_9SubTraitsELi2ELb0ELi8EEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k12_GLOBAL__N_15OpRteINS_9SubTraitsEEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k16M68kAckInterruptINS_9SubTraitsEEEvj)
    . = ALIGN(32);
    *(.text._ZN4m68k15FindFetchRegionINS_9SubTraitsEEEbj)
    . = ALIGN(32);
    *(.text._Z14Sub68kReadWordj)
    . = ALIGN(32);
    *(.text._ZN4m68k13M68kExceptionINS_9SubTraitsEEEvjb)
    . = ALIGN(32);
    *(.text._Z15Sub68kWriteWordjj)
    . = ALIGN(32);
    *(.text._Z21Main68kMarsIoReadWordj)
    . = ALIGN(32);
    *(.text._Z18MarsSysReadWord68kj)
    . = ALIGN(32);
    *(.text._ZN9vdp_parts12_GLOBAL__N_120ChooseAndDrawSpritesINS0_7Avx2IsaELb0ELb0EEEvPtiiib.part.0)
    . = ALIGN(32);
    *(.text._ZN4m68k12_GLOBAL__N_111OpImmediateINS_10MainTraitsELi2ELi6ELi8EEEvj)
    . = ALIGN(32);
    *(.text._Z15CdcReadRegisterv)
    . = ALIGN(32);
    *(.text._Z14Sub68kReadBytej)
    . = ALIGN(32);
    *(.text._Z15Sub68kWriteBytejj)
    . = ALIGN(32);
    *(.text._ZN12_GLOBAL__N_112GateReadWordEj)
    . = ALIGN(32);
    *(.text._Z19Main68kCdIoReadWordj)
    . = ALIGN(32);
    *(.text._ZNSt23mersenne_twister_engineImLm32ELm624ELm397ELm31ELm2567483615ELm11ELm4294967295ELm7ELm2636928640ELm15ELm4022730752ELm18ELm1812433253EE11_M_gen_randEv)
    . = ALIGN(32);
    *(.text._ZNSt23mersenne_twister_engineImLm32ELm624ELm397ELm31ELm2567483615ELm11ELm4294967295ELm7ELm2636928640ELm15ELm4022730752ELm18ELm1812433253EEclEv)
    . = ALIGN(32);
    *(.text._ZN9test_disc8ReadFileERKNSt10filesystem7__cxx114pathE)
    . = ALIGN(32);
    *(.text._Z19OpenCaseInsensitiveRKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEEPS4_)
    . = ALIGN(32);
    *(.text._Z20CellImageByteAddressj)
  }
}
INSERT BEFORE .text;
