| The test disc's sub program, loaded at 0x6000 by the boot ROM. It takes
| the level 1 to 5 interrupts, reads sectors through the boot ROM's entry
| points into program RAM, word RAM and the main CPU's host data port, runs
| the stamp unit, plays the PCM chip and a CD audio track.
|
| The disc's first block, read through the sub CPU's host data port into
| program RAM 0x30000, names the blocks it reads next (words at 0x300):
| four blocks by DMA to program RAM 0x20000, one block for the main CPU, and
| the 19 blocks of the stamp block by DMA to word RAM 0x10000 (its
| parameters at word RAM 0x18000: control, map base, V cell size, image
| start, offset, H dots, V dots, trace base, priority mode).
|
| Results at program RAM 0x10000:
|   +0 .. +8  interrupts of levels 1-5 taken (words)
|   +10 +12   the stopwatch at the 1st and the 11th timer interrupt
|   +14       the word-RAM byte that TAS set (byte)
|   +16       the headers of blocks 20-23 (longs), +32 the header of block 24
|   +36 +38   PCM channel 0's address, twice
|   +40 +42   the first and last track of the disc
|   +44       track 2's start (0x00MMSSFF, decimal digits)
|   +48       the track the drive reports while it plays
|   +50       the three block numbers of the first block
| Progress in status 0 ("SP", "DP", "MD", "EN") and status 3 ("PC", "PE",
| "CA", "EN"); status 2 "ST" once the stamp image is done, status 4 "MH"
| before the main CPU's sector.

        .set    RES, 0x10000
        .set    BIOS_READ, 0x206
        .set    BIOS_CDD, 0x20C

        .text
sp_start:
        move.w  #0x2700,%sr
        lea     0x5F00,%sp
        lea     RES,%a0
        moveq   #31,%d0
1:      clr.l   (%a0)+
        dbra    %d0,1b
        move.l  #level1,0x64
        move.l  #level2,0x68
        move.l  #level3,0x6C
        move.l  #level4,0x70
        move.l  #level5,0x74
        move.b  #1,0xFF8005             | IFCTRL: transfer-end and decoder interrupts, data out
        move.b  #0x62,0xFF8007
        move.b  #0x20,0xFF8031          | timer
        move.b  #0x3E,0xFF8033          | levels 1-5
        move.w  #0x2000,%sr
        move.w  #0x5350,0xFF8020        | "SP"
        | The first block, for the numbers of the others.
        moveq   #0,%d0
        moveq   #1,%d1
        moveq   #3,%d2
        lea     0x30000,%a0
        suba.l  %a1,%a1
        jsr     BIOS_READ
        move.w  0x30300,RES+50
        move.w  0x30302,RES+52
        move.w  0x30304,RES+54
2:      tst.w   RES+2                   | the main CPU's level 2
        beq.s   2b
        | Four blocks by DMA into program RAM.
        moveq   #0,%d0
        move.w  RES+50,%d0
        moveq   #4,%d1
        moveq   #5,%d2
        lea     0x20000,%a0
        lea     RES+16,%a1
        jsr     BIOS_READ
        move.w  #0x4450,0xFF8020        | "DP"
        | The stamp block by DMA into word RAM once the main CPU gives it.
3:      btst    #1,0xFF8003
        beq.s   3b
        moveq   #0,%d0
        move.w  RES+54,%d0
        moveq   #19,%d1
        moveq   #7,%d2
        lea     0x10000,%a0
        suba.l  %a1,%a1
        jsr     BIOS_READ
        tas     0x09F000
        move.b  0x09F000,RES+14
        lea     0x098000,%a0
        move.w  16(%a0),%d0
        lsl.b   #3,%d0
        move.b  %d0,0xFF8003            | priority mode, word RAM kept
        move.w  (%a0)+,0xFF8058
        move.w  (%a0)+,0xFF805A
        move.w  (%a0)+,0xFF805C
        move.w  (%a0)+,0xFF805E
        move.w  (%a0)+,0xFF8060
        move.w  (%a0)+,0xFF8062
        move.w  (%a0)+,0xFF8064
        move.w  (%a0)+,0xFF8066         | the trace base starts it
4:      move.w  0xFF8058,%d0
        bmi.s   4b
5:      tst.w   RES+0                   | its level 1
        beq.s   5b
        move.b  #1,0xFF8003             | RET: word RAM to the main CPU
        move.w  #0x5354,0xFF8024        | "ST"
        | A block for the main CPU's host data port.
        move.w  #0x4D48,0xFF8028        | "MH"
        moveq   #0,%d0
        move.w  RES+52,%d0
        moveq   #1,%d1
        moveq   #2,%d2
        suba.l  %a0,%a0
        lea     RES+32,%a1
        jsr     BIOS_READ
6:      cmp.w   #0x4F4B,0xFF8014        | "OK"
        bne.s   6b
        move.w  #0x4D44,0xFF8020        | "MD"
        | PCM.
        bsr     pcm_start
        move.w  #0x5043,0xFF8026        | "PC"
        moveq   #8,%d0
        bsr     wait_timer
        bsr     pcm_address
        move.w  %d0,RES+36
        move.w  #120,%d0
        bsr     wait_timer
        bsr     pcm_address
        move.w  %d0,RES+38
        move.b  #0xFF,0xFF0011          | every channel off
        move.w  #0x5045,0xFF8026        | "PE"
        | CD audio: the track table, then track 2.
        move.l  #0x20040000,%d0
        moveq   #4,%d2
        bsr     cdd_report
        lea     0xFF803A,%a0
        bsr     two_digits
        move.w  %d0,RES+40
        lea     0xFF803C,%a0
        bsr     two_digits
        move.w  %d0,RES+42
        cmp.w   #2,%d0
        blo.s   8f
        move.l  #0x20050200,%d0         | start of track 2
        moveq   #5,%d2
        bsr     cdd_report
        moveq   #0,%d0
        lea     0xFF803A,%a0
        moveq   #5,%d1
7:      lsl.l   #4,%d0
        move.b  (%a0)+,%d2
        andi.b  #0xF,%d2
        or.b    %d2,%d0
        dbra    %d1,7b
        andi.l  #0x00FFFF7F,%d0         | without the data-track bit
        move.l  %d0,RES+44
        ori.l   #0x30000000,%d0         | play
        moveq   #0,%d1
        jsr     BIOS_CDD
        move.w  #0x4341,0xFF8026        | "CA"
        move.w  #400,%d0
        bsr     wait_timer
        move.l  #0x20020000,%d0         | the current track
        moveq   #2,%d2
        bsr     cdd_report
        lea     0xFF803A,%a0
        bsr     two_digits
        move.w  %d0,RES+48
        move.l  #0x10000000,%d0         | stop
        moveq   #0,%d1
        jsr     BIOS_CDD
8:      move.w  #0x454E,0xFF8026        | "EN"
        move.w  #0x454E,0xFF8020
9:      bra.s   9b

| d0 command nibbles 0-7, d2 the report's nibble 1 to wait for.
cdd_report:
        movem.l %d1/%d3-%d4,-(%sp)
        move.w  RES+6,%d3
        moveq   #0,%d1
        jsr     BIOS_CDD
1:      cmp.w   RES+6,%d3
        beq.s   1b
        move.w  RES+6,%d3
        move.b  0xFF8039,%d4
        andi.b  #0xF,%d4
        cmp.b   %d2,%d4
        bne.s   1b
        movem.l (%sp)+,%d1/%d3-%d4
        rts

| The two decimal nibbles at a0 -> d0.
two_digits:
        moveq   #0,%d0
        move.b  (%a0),%d0
        andi.w  #0xF,%d0
        mulu    #10,%d0
        move.b  1(%a0),%d1
        andi.w  #0xF,%d1
        add.w   %d1,%d0
        rts

| Waits for d0 more timer interrupts.
wait_timer:
        add.w   RES+4,%d0
1:      cmp.w   RES+4,%d0
        bhi.s   1b
        rts

pcm_start:
        move.b  #0x80,0xFF000F          | chip on, wave bank 0
        lea     0xFF2001,%a0
        moveq   #31,%d0
1:      move.b  #0x40,(%a0)
        addq.l  #2,%a0
        dbra    %d0,1b
        moveq   #31,%d0
2:      move.b  #0xC0,(%a0)
        addq.l  #2,%a0
        dbra    %d0,2b
        move.b  #0xFF,(%a0)             | loop marker
        move.b  #0xC0,0xFF000F          | chip on, channel 0
        move.b  #0xFF,0xFF0001          | envelope
        move.b  #0xFF,0xFF0003          | pan
        clr.b   0xFF0005                | step 0x0800
        move.b  #0x08,0xFF0007
        clr.b   0xFF0009                | loop start 0
        clr.b   0xFF000B
        clr.b   0xFF000D                | start 0
        move.b  #0xFE,0xFF0011          | channel 0 on
        rts

pcm_address:
        moveq   #0,%d0
        move.b  0xFF0023,%d0
        lsl.w   #8,%d0
        move.b  0xFF0021,%d0
        rts

level1: addq.w  #1,RES+0
        rte
level2: move.l  %d0,-(%sp)
        move.w  0xFF8012,%d0
        not.w   %d0
        move.w  %d0,0xFF8022
        move.l  (%sp)+,%d0
        addq.w  #1,RES+2
        rte
level3: addq.w  #1,RES+4
        cmp.w   #1,RES+4
        bne.s   1f
        move.w  0xFF800C,RES+10
1:      cmp.w   #11,RES+4
        bne.s   2f
        move.w  0xFF800C,RES+12
2:      rte
level4: addq.w  #1,RES+6
        rte
level5: addq.w  #1,RES+8
        rte
