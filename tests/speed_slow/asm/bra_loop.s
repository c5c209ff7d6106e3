| A main loop that does work on every pass and is closed by an unconditional
| BRA.B, as games run between their V interrupts: a count and a running sum
| into work RAM, in a loop of 8 bytes and in one of 40. Neither repeats a
| pass, so neither is ever crossed. The V interrupt writes the backdrop
| colour from the sum and, every 32nd frame, sends the run into the other
| loop (the PC it stacked).
        .include "header.inc"
hint:   rte
vint:   addq.w  #1,%d7
        move.l  #0xC0000000,0xC00004
        move.w  %d1,%d6
        andi.w  #0x0EEE,%d6
        move.w  %d6,0xC00000
        move.w  %d7,%d6
        andi.w  #31,%d6
        bne.s   2f
        not.b   %d5
        beq.s   1f
        move.l  #long,2(%sp)
        rte
1:      move.l  #short,2(%sp)
2:      rte
start:  move.w  #0x2700,%sr
        move.w  #0x8174,0xC00004        | display, V interrupt
        move.w  #0x8F02,0xC00004
        lea     0xFF0000,%a3
        moveq   #0,%d0
        moveq   #0,%d1
        moveq   #0,%d2
        moveq   #0,%d5
        moveq   #0,%d7
        move.w  #0x2000,%sr
short:  addq.l  #1,%d0
        add.l   %d0,%d1
        move.l  %d1,(%a3)
        bra.s   short
long:   addq.l  #1,%d0
        add.l   %d0,%d1
        move.l  %d1,(%a3)
        move.l  %d0,4(%a3)
        eor.l   %d0,%d2
        move.l  %d2,8(%a3)
        rol.l   #3,%d2
        addq.w  #1,12(%a3)
        move.w  %d2,%d3
        add.w   %d1,%d3
        move.w  %d3,14(%a3)
        lsr.w   #1,%d3
        bra.s   long
        .org    0x20000
