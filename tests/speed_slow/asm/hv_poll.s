| Polls of the VDP's H and V counters in the forms games use, every frame:
| waits for V counter values with CMP.B (An),Dn, CMPI.B #n,(xxx).L, CMP.B
| d16(An),Dn and MOVE.B / CMP.B Dm,Dn, waits for H counter values with
| MOVE.B / CMPI.B, TST.B, BTST and a word read with ANDI.W, and between the
| waits writes the backdrop colour and notes the registers and a count in
| work RAM (so that a wait that ends a pass early or late shows in the
| picture, the RAM and the cycle counts).
        .include "header.inc"
hint:
vint:   rte
start:  move.w  #0x2700,%sr
        lea     0xC00000,%a1
        lea     0xC00004,%a2
        lea     0xC00008,%a0
        move.w  #0x8004,(%a2)           | no H interrupt
        move.w  #0x8144,(%a2)           | display on, no V interrupt
        move.w  #0x8C81,(%a2)           | H40
        move.w  #0x8F02,(%a2)           | increment 2
        lea     0xFF0000,%a3
        moveq   #0,%d7
frame:  addq.w  #1,%d7
        | V == 0x20 by CMP.B (A0),D0
        moveq   #0x20,%d0
1:      cmp.b   (%a0),%d0
        bne.s   1b
        bsr     colour
        | V == 0x48 by CMPI.B #n,(xxx).L
2:      cmpi.b  #0x48,0xC00008
        bne.s   2b
        bsr     colour
        | V >= 0x70 by CMP.B 8(A1),D0 (unsigned: loop while lower)
        moveq   #0x70,%d0
3:      cmp.b   8(%a1),%d0
        bhi.s   3b
        bsr     colour
        | V == D3 by MOVE.B (A0),D1 / CMP.B D3,D1
        moveq   #-0x68,%d3              | 0x98
4:      move.b  (%a0),%d1
        cmp.b   %d3,%d1
        bne.s   4b
        bsr     colour
        | H >= 0x90 by MOVE.B (xxx).L,D2 / CMPI.B #n,D2, ten times
        moveq   #9,%d5
5:      move.b  0xC00009,%d2
        cmpi.b  #0x90,%d2
        bcs.s   5b
        move.w  %d2,(%a3)+
6:      tst.b   1(%a0)                  | H negative: wait while it is
        bmi.s   6b
        dbra    %d5,5b
        | H bit 6 set by BTST #6,(xxx).L
7:      btst    #6,0xC00009
        beq.s   7b
        | V == 0xC0 in a word read by MOVE.W (A0),D4 / ANDI.W #0xFF00,D4
8:      move.w  (%a0),%d4
        andi.w  #0xFF00,%d4
        cmpi.w  #0xC000,%d4
        bne.s   8b
        bsr     colour
        | V == 0xE0 (in the V blank): the longest wait, by CMP.B (A0),D0
        move.b  #0xE0,%d0
9:      cmp.b   (%a0),%d0
        bne.s   9b
        | V == 0x02 after the wrap (the next frame), by CMPI.B
10:     cmpi.b  #0x02,(%a0)
        bne.s   10b
        lea     0xFF0000,%a3
        bra     frame

| Backdrop colour from the H counter now (the same every frame while the
| waits end where they should); the frame count, the counter and the
| registers into work RAM.
colour: move.l  #0xC0000000,(%a2)
        moveq   #0,%d6
        move.b  1(%a0),%d6
        move.w  %d6,(%a1)
        move.w  %d7,(%a3)+
        move.w  %d6,(%a3)+
        move.l  %d1,(%a3)+
        move.l  %d4,(%a3)+
        addq.l  #1,0xFF0100
        rts
        .org    0x20000
