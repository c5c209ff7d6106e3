| A poll that is never proven: the main loop waits for a flag in Z80 RAM by
| MOVE.W / BTST / BEQ.W (the 68000 holds the Z80's bus, so it reads the
| RAM), a read that is neither work RAM nor a pollable device register. The
| V interrupt sets the flag every eighth frame; the loop then clears it,
| writes the backdrop colour and a count into work RAM and waits again.
        .include "header.inc"
hint:   rte
vint:   addq.w  #1,%d7
        move.w  %d7,%d6
        andi.w  #7,%d6
        bne.s   1f
        move.b  #1,0xA00100
1:      rte
start:  move.w  #0x2700,%sr
        move.w  #0x100,0xA11100         | the Z80's bus, held from here on
        move.w  #0x100,0xA11200
2:      btst    #0,0xA11100
        bne.s   2b
        move.w  #0x8174,0xC00004        | display, V interrupt
        move.w  #0x8F02,0xC00004
        move.b  #0,0xA00100
        lea     0xFF0000,%a3
        moveq   #0,%d7
        move.w  #0x2000,%sr
wait:   move.w  0xA00100,%d0
        btst    #0,%d0
        beq.w   wait
        move.b  #0,0xA00100
        move.l  #0xC0000000,0xC00004
        move.w  %d7,%d1
        lsl.w   #2,%d1
        andi.w  #0x0EEE,%d1
        move.w  %d1,0xC00000
        addq.w  #1,(%a3)
        move.w  %d7,2(%a3)
        bra.s   wait
        .org    0x20000
