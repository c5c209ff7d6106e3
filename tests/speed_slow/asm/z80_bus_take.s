| The Z80's bus taken right after its V-blank interrupt: the Z80 waits in
| HALT with its interrupt enabled; the handler's first instruction writes the
| number of the interrupt (1, 2, ...) into Z80 RAM at 1F00h. The 68000, its
| interrupts masked, polls the VDP status for the V interrupt's bit (7) and
| requests the Z80's bus as soon as it sees it, a few Z80 cycles after the
| Z80's interrupt: the Z80's catch-up slice then is often shorter than the
| interrupt's acceptance (13 cycles), and still runs the handler's first
| instruction. Once it holds the bus the 68000 reads the marker and gives
| the bus back, then waits for the end of V-blank.
| Work RAM: +0 V-blanks seen, +4 those whose marker was not yet the
| interrupt's number, +8 the last marker read, +0x100 + (n AND 0xFF) the
| marker read at V-blank n.
        .include "header.inc"
        .set    RAM, 0xFF0000
hint:
vint:   rte
start:  move.w  #0x2700,%sr
        move.w  #0x8144,0xC00004        | display on, no V interrupt
        move.w  #0x8F02,0xC00004
        lea     RAM,%a0
        move.w  #0x1FF,%d0
1:      clr.l   (%a0)+
        dbra    %d0,1b
        load_z80
        move.b  #0,0xA01F00             | no marker yet
        run_z80
        lea     0xC00005,%a1            | the status word's low byte
        lea     0xA11100,%a2
        lea     RAM,%a3
        lea     RAM+0x100,%a4
        move.w  #0x100,%d7
        moveq   #1,%d6                  | the next interrupt's number
active: btst    #3,(%a1)                | until V-blank is over
        bne.s   active
poll:   tst.b   (%a1)                   | bit 7: the V interrupt happened
        bpl.s   poll
        move.w  %d7,(%a2)               | the bus, at once
4:      btst    #0,(%a2)
        bne.s   4b
        move.b  0xA01F00,%d0
        move.w  #0,(%a2)
        addq.l  #1,(%a3)
        move.b  %d0,11(%a3)
        move.l  (%a3),%d1
        andi.w  #0xFF,%d1
        move.b  %d0,(%a4,%d1.w)
        cmp.b   %d6,%d0
        beq.s   5f
        addq.l  #1,4(%a3)
5:      addq.b  #1,%d6
        bra.s   active
z80code:
        .byte   0xF3                    | 0000 di
        .byte   0x31, 0x00, 0x20        | 0001 ld sp,2000h
        .byte   0xED, 0x56              | 0004 im 1
        .byte   0x3E, 0x01              | 0006 ld a,1
        .byte   0xFB                    | 0008 ei
        .byte   0x76                    | 0009 halt
        .byte   0x18, 0xFD              | 000A jr 0009
        .rept   0x38-0x0C
        .byte   0x00
        .endr
        .byte   0x32, 0x00, 0x1F        | 0038 ld (1F00h),a  (the marker)
        .byte   0x3C                    | 003B inc a
        .byte   0xFB                    | 003C ei
        .byte   0xC9                    | 003D ret
z80end:
        .even
        .org    0x20000
