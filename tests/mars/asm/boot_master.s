! The master SH2 boot ROM for the tests. It does what a cartridge's 32X
! header asks: waits until the 68000 enables the adapter, copies the header's
! block from the cartridge into SDRAM, sets the VBR, writes the checksum for
! the 68000 when the header has one, reports "M_OK" and jumps to the entry.
        .text
        .long   start
        .long   0x0603FC00
        .long   start
        .long   0x0603FC00
start:
        mov.l   sysreg,r14
        mov.l   comm,r13
0:      mov.b   @r14,r0
        tst     #2,r0
        bt      0b
        mov.l   header,r1
        mov.l   @r1+,r2
        mov.l   @r1+,r3
        mov.l   @r1+,r4
        mov.l   @r1+,r5
        add     #4,r1
        mov.l   @r1,r6
        mov.l   rombase,r0
        add     r0,r2
        mov.l   sdrambase,r0
        add     r0,r3
        add     #3,r4
        shlr2   r4
        tst     r4,r4
        bt      2f
1:      mov.l   @r2+,r0
        mov.l   r0,@r3
        dt      r4
        bf/s    1b
        add     #4,r3
2:      ldc     r6,vbr
        mov.l   sumword,r1
        mov.w   @r1,r0
        extu.w  r0,r0
        tst     r0,r0
        bt      4f
        mov.l   romend,r1
        mov.l   @r1,r3
        mov.l   rombase,r0
        add     r0,r3
        mov.l   sumstart,r2
        mov     #0,r7
3:      mov.w   @r2+,r0
        add     r0,r7
        cmp/hi  r3,r2
        bf      3b
        mov     r7,r0
        mov.w   r0,@(8,r13)
4:      mov.l   mok,r0
        mov.l   r0,@r13
        jmp     @r5
        nop
        .align  2
sysreg:    .long   0x20004000
comm:      .long   0x20004020
header:    .long   0x220003D4
rombase:   .long   0x22000000
sdrambase: .long   0x26000000
sumword:   .long   0x2200018E
romend:    .long   0x220001A4
sumstart:  .long   0x22000200
mok:       .ascii  "M_OK"
