| Raster colours: the H interrupt on every line writes four colours of
| palette 0 and two of palette 1 from a count it keeps, so that every line
| of the picture shows other colours; plane A is filled with two tiles of
| colours 0-3, in palette 0 and (every other row of cells) palette 1.
        .include "header.inc"
| The H interrupt: d6 the line's count (set by the V interrupt), d5 spare.
hint:   addq.w  #1,%d6
        move.l  #0xC0000000,(%a4)       | CRAM 0 on
        move.w  %d6,%d5
        andi.w  #0x0EEE,%d5
        move.w  %d5,(%a5)               | colours 0-3
        eori.w  #0x0AAA,%d5
        move.w  %d5,(%a5)
        lsl.w   #1,%d5
        andi.w  #0x0EEE,%d5
        move.w  %d5,(%a5)
        not.w   %d5
        andi.w  #0x0EEE,%d5
        move.w  %d5,(%a5)
        move.l  #0xC0220000,(%a4)       | colours 17-18
        move.w  %d6,%d5
        lsr.w   #1,%d5
        andi.w  #0x0EEE,%d5
        move.w  %d5,(%a5)
        eori.w  #0x0CCC,%d5
        move.w  %d5,(%a5)
        rte
vint:   addq.w  #1,%d7
        move.w  %d7,%d6
        lsl.w   #3,%d6
        rte
start:  move.w  #0x2700,%sr
        lea     0xC00004,%a4
        lea     0xC00000,%a5
        lea     regs(%pc),%a0
        moveq   #12,%d0
1:      move.w  (%a0)+,(%a4)
        dbra    %d0,1b
        | Tiles 1 and 2 (VRAM 0x20-0x5F) of colours 0-3.
        move.l  #0x40200000,(%a4)
        moveq   #7,%d0
2:      move.l  #0x11223311,(%a5)
        dbra    %d0,2b
        moveq   #7,%d0
3:      move.l  #0x12301230,(%a5)
        dbra    %d0,3b
        | Plane A (0xC000): 64 x 32 cells, tiles 1 and 2 with palettes 0 and 1.
        move.l  #0x40000003,(%a4)
        move.w  #2047,%d0
        moveq   #0,%d1
4:      move.w  %d1,%d2
        andi.w  #1,%d2
        addq.w  #1,%d2                  | tile 1 or 2
        btst    #6,%d1                  | every other row of cells: palette 1
        beq.s   5f
        ori.w   #0x2000,%d2
5:      move.w  %d2,(%a5)
        addq.w  #1,%d1
        dbra    %d0,4b
        moveq   #0,%d7
        moveq   #0,%d6
        wait_in_stop
regs:   .word   0x8014                  | H interrupt on
        .word   0x8174                  | display, V interrupt, DMA
        .word   0x8230                  | plane A at 0xC000
        .word   0x8407                  | plane B at 0xE000
        .word   0x8578                  | sprites at 0xF000
        .word   0x8700                  | backdrop colour 0
        .word   0x8A00                  | H interrupt every line
        .word   0x8B00
        .word   0x8C81                  | H40
        .word   0x8D3F                  | H scroll at 0xFC00
        .word   0x8F02                  | increment 2
        .word   0x9001                  | 64 x 32 cells
        .word   0x9100
        .org    0x20000
