| The test disc's initial program: the main CPU's side, run from work RAM at
| 0xFF0000 by the boot ROM. Results at 0xFFF000:
|   +0  "IP" once running          +2  V interrupts taken
|   +4  the sub CPU's answer to the level 2 interrupt (the complement of 0x1234)
|   +6  1 once the sector for the main CPU's host data port has been read
|   +8  sum of the words of the stamp unit's image (word RAM 0x19000-0x193FF)
|   +10 "DN" once the sub CPU's program has ended
| The sector read through the host data port goes to 0xFF8000.

        .set    RES, 0xFFF000
        .set    VINT_SLOT, 0xFFFD00

        .text
ip_start:
        move.w  #0x2700,%sr
        lea     RES,%a0
        moveq   #15,%d0
1:      clr.l   (%a0)+
        dbra    %d0,1b
        move.l  #vint,VINT_SLOT+2
        move.w  #0x8004,0xC00004
        move.w  #0x8174,0xC00004        | display and V interrupt on
        move.w  #0x4950,RES
        move.w  #0x2000,%sr
        | The level 2 interrupt of the sub CPU, with a word in command 1.
2:      cmp.w   #0x5350,0xA12020        | "SP": the sub program runs
        bne.s   2b
        move.w  #0x1234,0xA12012
        move.b  #1,0xA12000
3:      cmp.w   #0xEDCB,0xA12022
        bne.s   3b
        move.w  0xA12022,RES+4
        | Word RAM to the sub CPU: its DMA and the stamp unit.
        move.b  #2,0xA12003
4:      cmp.w   #0x5354,0xA12024        | "ST"
        bne.s   4b
5:      btst    #0,0xA12003             | RET
        beq.s   5b
        lea     0x219000,%a0
        moveq   #0,%d1
        move.w  #511,%d0
6:      add.w   (%a0)+,%d1
        dbra    %d0,6b
        move.w  %d1,RES+8
        | A sector through the main CPU's host data port.
7:      cmp.w   #0x4D48,0xA12028        | "MH"
        bne.s   7b
8:      move.b  0xA12004,%d0
        andi.b  #0x47,%d0
        cmp.b   #0x42,%d0               | data ready for the main CPU
        bne.s   8b
        lea     0xFF8000,%a0
        move.w  #1023,%d0
9:      move.w  0xA12008,(%a0)+
        dbra    %d0,9b
        move.w  #1,RES+6
        move.w  #0x4F4B,0xA12014        | "OK"
10:     cmp.w   #0x454E,0xA12020        | "EN"
        bne.s   10b
        move.w  #0x444E,RES+10
11:     bra.s   11b

vint:
        addq.w  #1,RES+2
        rte
