| A sprite at an edge of an H40 line, where it reaches past plane B's cells
| into the border words, and nothing else on the line: the V interrupt reads
| the VDP status once per V-blank and logs its collision bit (5), which only
| another sprite of the same line sets. Built with:
|   FINE=n          plane B's horizontal scroll (its fine scroll)
|   SPRITE_X=x      the sprite's screen x (it covers lines 100 to 107)
|   OVERLAP=1       a second sprite at the same place
| Work RAM: +0 V-blanks, +4 those whose status had bit 5 set, +0x100 +
| (n AND 0xFF) bit 5 of the status at V-blank n (0 or 1).

        .set    RAM, 0xFF0000
        .set    VDP_DATA, 0xC00000
        .set    VDP_CTRL, 0xC00004

        .include "header.inc"
        cart_header "SPRITE BORDER TEST CARTRIDGE    "

start:
        move.w  #0x2700,%sr
        lea     VDP_DATA,%a0
        lea     VDP_CTRL,%a1
        lea     RAM,%a2
        move.w  #0x7F,%d0
1:      clr.l   (%a2)+
        dbra    %d0,1b
        lea     regs(%pc),%a2
        moveq   #(regs_end-regs)/2-1,%d0
2:      move.w  (%a2)+,(%a1)
        dbra    %d0,2b
        | Palette 0 colour 1; pattern 1 all colour 1.
        move.l  #0xC0020000,(%a1)
        move.w  #0x0EEE,(%a0)
        move.l  #0x40200000,(%a1)
        moveq   #7,%d0
3:      move.l  #0x11111111,(%a0)
        dbra    %d0,3b
        | Plane B (0xE000, 64 x 32 cells): pattern 0 everywhere.
        move.l  #0x60000003,(%a1)
        move.w  #2047,%d0
4:      move.w  #0,(%a0)
        dbra    %d0,4b
        | The H-scroll table (0xFC00, one entry for the screen): A 0, B FINE.
        move.l  #0x7C000003,(%a1)
        move.w  #0,(%a0)
        move.w  #FINE,(%a0)
        | The sprite table (0xF000).
        move.l  #0x70000003,(%a1)
        lea     sprites(%pc),%a2
        moveq   #(sprites_end-sprites)/2-1,%d0
5:      move.w  (%a2)+,(%a0)
        dbra    %d0,5b
        move.w  #0x2000,%sr
main:   stop    #0x2000
        bra.s   main

vint:   movem.l %d0-%d1/%a0-%a1,-(%sp)
        lea     RAM,%a0
        lea     RAM+0x100,%a1
        move.w  VDP_CTRL,%d0
        move.l  (%a0),%d1
        addq.l  #1,(%a0)
        andi.w  #0xFF,%d1
        lsr.w   #5,%d0
        andi.b  #1,%d0
        move.b  %d0,(%a1,%d1.w)
        beq.s   1f
        addq.l  #1,4(%a0)
1:      movem.l (%sp)+,%d0-%d1/%a0-%a1
ignore: rte

regs:   .word   0x8004, 0x8164, 0x8230, 0x832C, 0x8407, 0x8578, 0x8700, 0x8AFF
        .word   0x8B00, 0x8C81, 0x8D3F, 0x8F02, 0x9001, 0x9100, 0x9200
regs_end:

| Sprite records: Y, size and link, tile, X (each + 128).
sprites:
        .ifdef  OVERLAP
        .word   0x80+100, 0x0001, 0x0001, 0x80+SPRITE_X
        .else
        .word   0x80+100, 0x0000, 0x0001, 0x80+SPRITE_X
        .endif
        .word   0x80+100, 0x0000, 0x0001, 0x80+SPRITE_X
sprites_end:
        .org    0x3FFF
        .byte   0
