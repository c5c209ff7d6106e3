! The SH2 programs of the test cartridge, run from the cartridge at
! 0x02001000 (master) and 0x02001800 (slave).
! Master: waits until the 68000 takes back "M_OK", checks the block the boot
! ROM copied into SDRAM, fills the palette, draws a packed-pixel picture into
! the frame buffer it can reach, asks for the swap, then trades words with
! the 68000 through the communication ports.
! Slave: plays a square wave through the PWM mono register (22 kHz samples,
! the level turning every 25 samples, so 440 Hz).
        .text
master:
        mov.l   m_sys,r14
        mov.l   m_comm,r13
        mov.l   m_ok,r1
0:      mov.l   @r13,r0
        cmp/eq  r1,r0
        bt      0b
        ! the copied block
        mov.l   m_copy,r1
        mov.l   @r1,r0
        mov.l   m_magic,r2
        cmp/eq  r2,r0
        movt    r0
        mov.w   r0,@(12,r13)
        ! palette: entry i := i * 0x0842 (grey ramp), priority clear
        mov.l   m_pal,r1
        mov     #0,r2
        mov.w   m_step,r3
        mov     #0,r4
        mov     #64,r5
        shll2   r5
1:      mov.w   r4,@r1
        add     #2,r1
        add     r3,r4
        dt      r5
        bf      1b
        ! packed-pixel mode
        mov.l   m_vdp,r1
        mov     #1,r0
        mov.b   r0,@(1,r1)
        ! the line table and the pixels of buffer 1 (the one FS = 0 leaves to us)
        mov.l   m_fb,r1
        mov.w   m_first,r2
        mov     #0,r6
        mov.w   m_lines,r5
2:      mov     r2,r0
        mov.w   r0,@r1
        add     #2,r1
        mov.w   m_width,r0
        add     r0,r2
        dt      r5
        bf      2b
        mov.l   m_fb,r1
        mov.w   m_first,r0
        shll    r0
        add     r0,r1
        mov     #0,r7
        mov.w   m_lines,r5
3:      mov     #0,r8
        mov.w   m_width,r9
4:      mov     r8,r0
        shlr2   r0
        shlr    r0
        add     r7,r0
        and     #15,r0
        shll2   r0
        shll2   r0
        add     #1,r0
        mov     r0,r3
        shll8   r0
        or      r3,r0
        mov.w   r0,@r1
        add     #2,r1
        add     #1,r8
        dt      r9
        bf      4b
        add     #1,r7
        dt      r5
        bf      3b
        ! the swap at the next V-blank
        mov.l   m_fbctl,r1
        mov     #1,r0
        mov.b   r0,@r1
        ! the exchange with the 68000
        mov.w   m_ping,r0
        mov.w   r0,@(8,r13)
        mov.w   m_pong,r1
5:      mov.w   @(10,r13),r0
        cmp/eq  r1,r0
        bf      5b
        mov.w   m_ack,r0
        mov.w   r0,@(14,r13)
        ! two count-downs, then the wait for good
        mov.w   m_delay,r5
7:      dt      r5
        bf      7b
        mov.w   m_delay,r6
8:      dt      r6
        bf/s    8b
        nop
6:      bra     6b
        nop
        .align  2
m_sys:   .long   0x20004000
m_comm:  .long   0x20004020
m_ok:    .ascii  "M_OK"
m_copy:  .long   0x26000100
m_magic: .long   0xC0FFEE01
m_pal:   .long   0x20004200
m_fb:    .long   0x24000000
m_fbctl: .long   0x2000410B
m_vdp:   .long   0x20004100
m_step:  .word   0x0842
m_first: .word   0x0100
m_lines: .word   224
m_width: .word   160
m_ping:  .word   0x1234
m_pong:  .word   0x5678
m_ack:   .word   0x1ABC
m_delay: .word   30000

        .org    0x800
slave:
        mov.l   s_comm,r13
        mov.l   s_ok,r1
0:      mov.l   @r13,r0
        cmp/eq  r1,r0
        bt      0b
        mov.l   s_pwm,r12
        mov.w   s_cycle,r0
        mov.w   r0,@(2,r12)
        mov.w   s_ctl,r0
        mov.w   r0,@r12
        mov.w   s_low,r9
        mov.w   s_flip,r10
        mov     #25,r8
1:      mov.w   @(8,r12),r0
        shlr8   r0
        tst     #0x80,r0
        bf      1b
        mov     r9,r0
        mov.w   r0,@(8,r12)
        dt      r8
        bf      1b
        mov     #25,r8
        bra     1b
        xor     r10,r9
        .align  2
s_comm:  .long   0x20004024
s_ok:    .ascii  "S_OK"
s_pwm:   .long   0x20004030
s_cycle: .word   1047
s_ctl:   .word   0x0105
s_low:   .word   256
s_flip:  .word   0x0200
