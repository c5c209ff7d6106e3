| A small cartridge whose sprites set the VDP's sprite status bits, with a
| main loop that reads the status word without end and counts the reads that
| show the bit. Built three ways:
|   (plain)         two 1-cell sprites that overlap while the pad keeps the
|                   second near the first: the collision bit (5)
|   OVERFLOW=1      eleven 4-cell sprites on a line of 40 cells (H40), the
|                   last one moved up and down by the pad: the overflow bit (6)
|   SHADOW=1        shadow/highlight mode, plane B all high-priority tiles, the
|                   first sprite a low-priority shadow operator: it marks the
|                   pixels only over the high plane, so the second sprite
|                   meets a collision there
| Work RAM: +0 status reads, +4 reads that showed the bit, +8 frames,
| +12 the moving sprite's position, +16 the bit count at the last frame.

        .set    RAM, 0xFF0000
        .set    VDP_DATA, 0xC00000
        .set    VDP_CTRL, 0xC00004
        .ifdef  OVERFLOW
        .set    WATCHED_BIT, 6
        .else
        .set    WATCHED_BIT, 5
        .endif

        .include "header.inc"
        cart_header "SPRITE STATUS TEST CARTRIDGE    "

start:
        move.w  #0x2700,%sr
        lea     VDP_DATA,%a0
        lea     VDP_CTRL,%a1
        lea     RAM,%a2
        moveq   #7,%d0
1:      clr.l   (%a2)+
        dbra    %d0,1b
        lea     regs(%pc),%a2
        moveq   #(regs_end-regs)/2-1,%d0
2:      move.w  (%a2)+,(%a1)
        dbra    %d0,2b
        | Pad 1: TH as an output, held high.
        move.b  #0x40,0xA10009
        move.b  #0x40,0xA10003
        | Colours: palette 0 colour 1, palette 3 colours 1 and 14.
        move.l  #0xC0020000,(%a1)
        move.w  #0x0EEE,(%a0)
        move.l  #0xC0620000,(%a1)
        move.w  #0x00E0,(%a0)
        move.l  #0xC07C0000,(%a1)
        move.w  #0x0E00,(%a0)
        | Pattern 1 all colour 1, pattern 2 all colour 14.
        move.l  #0x40200000,(%a1)
        moveq   #7,%d0
3:      move.l  #0x11111111,(%a0)
        dbra    %d0,3b
        moveq   #7,%d0
4:      move.l  #0xEEEEEEEE,(%a0)
        dbra    %d0,4b
        .ifdef  SHADOW
        | Plane B (0xE000, 64 x 32 cells): pattern 1, high priority.
        move.l  #0x60000003,(%a1)
        move.w  #2047,%d0
5:      move.w  #0x8001,(%a0)
        dbra    %d0,5b
        .endif
        | The sprite table (0xF000).
        move.l  #0x70000003,(%a1)
        lea     sprites(%pc),%a2
        moveq   #(sprites_end-sprites)/2-1,%d0
6:      move.w  (%a2)+,(%a0)
        dbra    %d0,6b
        move.w  #0x2000,%sr
main:   move.w  (%a1),%d0
        addq.l  #1,RAM
        btst    #WATCHED_BIT,%d0
        beq.s   main
        addq.l  #1,RAM+4
        bra.s   main

| The V interrupt: the moving sprite follows the pad (left and right, or up
| and down with OVERFLOW) and drifts by one every eighth frame.
vint:   movem.l %d0-%d1/%a0-%a1,-(%sp)
        lea     VDP_DATA,%a0
        lea     VDP_CTRL,%a1
        addq.l  #1,RAM+8
        move.l  RAM+4,RAM+16
        move.w  RAM+12,%d1
        move.b  0xA10003,%d0
        btst    #2,%d0                  | left (pressed: 0)
        bne.s   1f
        subq.w  #1,%d1
1:      btst    #3,%d0                  | right
        bne.s   2f
        addq.w  #2,%d1
2:      btst    #4,%d0                  | B
        bne.s   3f
        subq.w  #3,%d1
3:      moveq   #7,%d0
        and.l   RAM+8,%d0
        bne.s   4f
        addq.w  #1,%d1
4:      andi.w  #31,%d1
        move.w  %d1,RAM+12
        .ifdef  OVERFLOW
        | Sprite 10's Y: on the others' line for positions 8 to 23.
        addi.w  #0x80+100-16,%d1
        move.l  #0x70500003,(%a1)
        .else
        | Sprite 1's X: over sprite 0 for positions 9 to 23.
        addi.w  #0x80+100-16,%d1
        move.l  #0x700E0003,(%a1)
        .endif
        move.w  %d1,(%a0)
        movem.l (%sp)+,%d0-%d1/%a0-%a1
ignore: rte

regs:   .word   0x8004, 0x8164, 0x8230, 0x832C, 0x8407, 0x8578, 0x8700, 0x8AFF
        .word   0x8B00, 0x8D3F, 0x8F02, 0x9001, 0x9100, 0x9200
        .ifdef  SHADOW
        .word   0x8C89
        .else
        .word   0x8C81
        .endif
regs_end:

| Sprite records: Y, size and link, tile, X (each + 128).
sprites:
        .ifdef  OVERFLOW
        .irp    i, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9
        .word   0x80+100, 0x0C00+\i+1, 0x0001, 0x80+28*\i
        .endr
        .word   0x80+100, 0x0C00, 0x0001, 0x80+290
        .else
        .ifdef  SHADOW
        .word   0x80+100, 0x0001, 0x6002, 0x80+100
        .else
        .word   0x80+100, 0x0001, 0x0001, 0x80+100
        .endif
        .word   0x80+102, 0x0000, 0x8001, 0x80+100
        .endif
sprites_end:
        .org    0x3FFF
        .byte   0
