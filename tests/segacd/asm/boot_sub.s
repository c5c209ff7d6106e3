| The sub CPU's half of the test boot ROM, copied into program RAM at 0 by
| the main half. It reads the disc's first sectors through the drive and the
| data controller, puts the initial program into word RAM for the main CPU,
| the sub program at 0x6000, hands word RAM back and starts the sub program.
|
| Entry points for the sub program (jump table at 0x200):
|   0x206 read_sectors  d0 first block, d1 count, d2 destination (2 main
|                       host data, 3 sub host data, 5 program-RAM DMA,
|                       7 word-RAM DMA), a0 host buffer or byte address of
|                       the DMA, a1 header log (a long per block) or 0
|   0x20C cdd_send      d0 nibbles 0-7 (nibble 0 in bits 28-31), d1 nibble 8
|   0x212 lba_to_bcd    d0 block -> d0 0x00MMSSFF (decimal digits, 150 added)
|
| The disc's first sector: IP offset at 0x30, IP size at 0x34, SP offset at
| 0x40, SP size at 0x44 (bytes, big-endian longs).

        .set    CDC_MODE,   0xFF8004
        .set    CDC_INDEX,  0xFF8005
        .set    CDC_DATA,   0xFF8007
        .set    CDC_HOST,   0xFF8008
        .set    CDC_DMA,    0xFF800A
        .set    STAGING,    0x40000
        .set    SP_BASE,    0x6000

        .text
        .long   0x00005F00              | stack
        .long   bios_start
        .rept   62
        .long   bios_rte
        .endr

        .org    0x200                   | jmp xxx.l, six bytes each
        .word   0x4EF9
        .long   bios_start
        .word   0x4EF9
        .long   read_sectors
        .word   0x4EF9
        .long   cdd_send
        .word   0x4EF9
        .long   lba_to_bcd

bios_rte:
        rte

bios_start:
        move.w  #0x2700,%sr
        lea     0x5F00,%sp
        clr.b   0xFF8033                | no interrupts yet
        move.b  #15,CDC_INDEX           | controller reset
        clr.b   CDC_DATA
        move.b  #1,CDC_INDEX            | IFCTRL: decoder interrupt, data out
        move.b  #0x22,CDC_DATA
        move.b  #10,CDC_INDEX           | CTRL0: decoder on, write request
        move.b  #0x84,CDC_DATA
        clr.b   CDC_DATA                | CTRL1: keep the header
        | The first sector, for the header.
        moveq   #0,%d0
        moveq   #1,%d1
        moveq   #3,%d2
        lea     STAGING,%a0
        suba.l  %a1,%a1
        bsr     read_sectors
        | The sectors up to the end of the later of the two programs.
        lea     STAGING,%a2
        move.l  0x30(%a2),%d0
        add.l   0x34(%a2),%d0
        move.l  0x40(%a2),%d1
        add.l   0x44(%a2),%d1
        cmp.l   %d0,%d1
        bls.s   1f
        move.l  %d1,%d0
1:      add.l   #2047,%d0
        moveq   #11,%d1
        lsr.l   %d1,%d0
        cmp.l   #64,%d0
        bls.s   2f
        moveq   #64,%d0
2:      move.l  %d0,%d1
        moveq   #0,%d0
        moveq   #3,%d2
        lea     STAGING,%a0
        suba.l  %a1,%a1
        bsr     read_sectors
        | IP into word RAM (the main CPU gave it with DMNA).
3:      btst    #1,0xFF8003
        beq.s   3b
        lea     STAGING,%a2
        move.l  %a2,%a0
        add.l   0x30(%a2),%a0
        lea     0x080000,%a1
        move.l  0x34(%a2),%d0
        bsr     copy_words
        | SP to its place.
        move.l  %a2,%a0
        add.l   0x40(%a2),%a0
        lea     SP_BASE,%a1
        move.l  0x44(%a2),%d0
        bsr     copy_words
        | Word RAM back to the main CPU, and the word that says the IP is there.
        move.b  #1,0xFF8003
        move.w  0x36(%a2),0xFF8022      | IP size (low word)
        move.w  #0x4950,0xFF8020        | "IP"
        jmp     SP_BASE

| a0 source, a1 destination, d0 byte count (rounded up to words).
copy_words:
        addq.l  #1,%d0
        lsr.l   #1,%d0
        bra.s   2f
1:      move.w  (%a0)+,(%a1)+
2:      subq.l  #1,%d0
        bcc.s   1b
        rts

lba_to_bcd:
        movem.l %d1-%d3,-(%sp)
        add.l   #150,%d0
        divu    #75,%d0
        move.l  %d0,%d2
        swap    %d2                     | frames
        andi.l  #0xFFFF,%d0
        divu    #60,%d0
        move.l  %d0,%d1
        swap    %d1                     | seconds
        bsr.s   tobcd                   | minutes
        move.l  %d0,%d3
        move.w  %d1,%d0
        bsr.s   tobcd
        lsl.l   #8,%d3
        or.l    %d0,%d3
        move.w  %d2,%d0
        bsr.s   tobcd
        lsl.l   #8,%d3
        or.l    %d0,%d3
        move.l  %d3,%d0
        movem.l (%sp)+,%d1-%d3
        rts
| d0.w 0-99 -> d0.l two decimal digits
tobcd:
        move.l  %d1,-(%sp)
        andi.l  #0xFFFF,%d0
        divu    #10,%d0
        move.l  %d0,%d1
        swap    %d1
        lsl.w   #4,%d0
        or.w    %d1,%d0
        andi.l  #0xFF,%d0
        move.l  (%sp)+,%d1
        rts

cdd_send:
        movem.l %d0-%d4/%a1,-(%sp)
        lea     0xFF8042,%a1
        moveq   #0,%d3
        moveq   #7,%d4
1:      rol.l   #4,%d0
        move.b  %d0,%d2
        andi.b  #0xF,%d2
        add.b   %d2,%d3
        move.b  %d2,(%a1)+
        dbra    %d4,1b
        andi.b  #0xF,%d1
        add.b   %d1,%d3
        not.b   %d3
        andi.b  #0xF,%d3
        move.b  %d1,(%a1)+
        move.b  %d3,(%a1)               | the last nibble sends the command
        movem.l (%sp)+,%d0-%d4/%a1
        rts

| d0 the block wanted (BCD MSF): waits for it to be decoded. Returns d1 its
| header (MSF and mode), d3 the controller's PT.
wait_sector:
        move.b  #1,CDC_INDEX
        btst    #5,CDC_DATA             | DECI, active low
        bne.s   wait_sector
        move.b  #4,CDC_INDEX
        moveq   #0,%d1
        move.b  CDC_DATA,%d1            | HEAD0-HEAD3
        lsl.l   #8,%d1
        move.b  CDC_DATA,%d1
        lsl.l   #8,%d1
        move.b  CDC_DATA,%d1
        lsl.l   #8,%d1
        move.b  CDC_DATA,%d1
        moveq   #0,%d3
        move.b  CDC_DATA,%d3            | PT low, high
        ror.w   #8,%d3
        move.b  CDC_DATA,%d3
        ror.w   #8,%d3
        move.b  #15,CDC_INDEX           | STAT3: clears DECI
        tst.b   CDC_DATA
        move.l  %d1,%d4
        lsr.l   #8,%d4
        cmp.l   %d0,%d4
        bne.s   wait_sector
        rts

| d0 destination, d1 DAC, d2 DMA address register, a0 host buffer (mode 3).
cdc_transfer:
        move.b  %d0,CDC_MODE
        move.w  %d2,CDC_DMA
        move.b  #2,CDC_INDEX
        move.b  #0xFF,CDC_DATA          | DBC = 2047
        move.b  #0x07,CDC_DATA
        move.b  %d1,CDC_DATA            | DAC
        ror.w   #8,%d1
        move.b  %d1,CDC_DATA
        rol.w   #8,%d1
        clr.b   CDC_DATA                | DTTRG
        cmp.b   #3,%d0
        bne.s   2f
1:      btst    #6,CDC_MODE             | DSR
        beq.s   1b
        move.w  #1023,%d3
3:      move.w  CDC_HOST,(%a0)+
        dbra    %d3,3b
2:      btst    #7,CDC_MODE             | EDT
        beq.s   2b
        rts

read_sectors:
        movem.l %d0-%d7/%a0-%a2,-(%sp)
        move.l  %d0,%d5                 | block
        move.l  %d1,%d6                 | count
        move.l  %d2,%d7                 | destination
        move.l  %a1,%a2                 | header log
        bsr     lba_to_bcd
        ori.l   #0x30000000,%d0         | play
        moveq   #0,%d1
        bsr     cdd_send
1:      move.l  %d5,%d0
        bsr     lba_to_bcd
        bsr     wait_sector
        move.l  %a2,%d0
        beq.s   2f
        move.l  %d1,(%a2)+
2:      move.l  %d3,%d1
        addq.w  #4,%d1                  | past the header
        move.l  %a0,%d2
        lsr.l   #3,%d2
        move.l  %d7,%d0
        bsr     cdc_transfer
        cmp.b   #3,%d7
        beq.s   3f
        adda.l  #2048,%a0
3:      addq.l  #1,%d5
        subq.l  #1,%d6
        bne.s   1b
        move.l  #0x60000000,%d0         | pause
        moveq   #0,%d1
        bsr     cdd_send
        movem.l (%sp)+,%d0-%d7/%a0-%a2
        rts
