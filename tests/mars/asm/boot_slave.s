! The slave SH2 boot ROM for the tests: waits until the adapter is enabled
! and the master has put the cartridge's code in place ("M_OK"), sets the VBR from the cartridge's 32X header, reports "S_OK" and jumps to
! the header's slave entry.
        .text
        .long   start
        .long   0x06040000
        .long   start
        .long   0x06040000
start:
        mov.l   sysreg,r14
0:      mov.b   @r14,r0
        tst     #2,r0
        bt      0b
        mov.l   mcomm,r1
        mov.l   mok,r2
1:      mov.l   @r1,r0
        cmp/eq  r2,r0
        bf      1b
        mov.l   header,r1
        mov.l   @r1,r5
        mov.l   @(8,r1),r6
        ldc     r6,vbr
        mov.l   sok,r0
        mov.l   comm,r1
        mov.l   r0,@r1
        jmp     @r5
        nop
        .align  2
sysreg: .long   0x20004000
header: .long   0x220003E4
comm:   .long   0x20004024
sok:    .ascii  "S_OK"
mcomm:  .long   0x20004020
mok:    .ascii  "M_OK"
