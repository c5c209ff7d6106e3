| A sound driver's timing with interrupts held off: the 68000 loads the
| program below into Z80 RAM and lets it run, and waits in STOP; every
| fourth V interrupt it takes the Z80's bus, sets a flag in Z80 RAM and gives
| the bus back. Each round the Z80 counts a delay that depends on the round
| with DI on every pass (JR Z,+0 / DI / DEC D / JR NZ back), counts another
| whose DI is followed by its branch back (DEC E / DI / JR NZ), polls the
| flag with DI on every pass and clears it, counts the round and waits for
| its V interrupt with EI / HALT; its handler counts the interrupts.
        .include "header.inc"
hint:   rte
vint:   move.l  %d0,-(%sp)
        addq.w  #1,0xFF0000
        move.w  0xFF0000,%d0
        andi.w  #3,%d0
        bne.s   1f
        move.w  #0x100,0xA11100         | the Z80's bus
2:      btst    #0,0xA11100
        bne.s   2b
        move.b  #1,0xA01F20             | the flag the Z80 polls
        move.w  #0,0xA11100             | the bus back
1:      move.l  (%sp)+,%d0
        rte
start:  move.w  #0x2700,%sr
        move.w  #0x8174,0xC00004        | display, V interrupt
        move.w  #0x8F02,0xC00004
        move.w  #0,0xFF0000
        load_z80
        run_z80
        wait_in_stop
z80code:
        .byte   0xF3                    | 0000 di
        .byte   0x31, 0x00, 0x20        | 0001 ld sp,2000h
        .byte   0xED, 0x56              | 0004 im 1
        .byte   0xC3, 0x48, 0x00        | 0006 jp 0048h
        .fill   0x38 - (. - z80code), 1, 0
        .byte   0xF5                    | 0038 push af       (the V interrupt: counted)
        .byte   0x3A, 0x02, 0x1F        | 0039 ld a,(1F02h)
        .byte   0x3C                    | 003C inc a
        .byte   0x32, 0x02, 0x1F        | 003D ld (1F02h),a
        .byte   0xF1                    | 0040 pop af
        .byte   0xFB                    | 0041 ei
        .byte   0xC9                    | 0042 ret
        .fill   0x48 - (. - z80code), 1, 0
        .byte   0x3A, 0x01, 0x1F        | 0048 ld a,(1F01h)  (a delay of 8 to 71 passes by the round)
        .byte   0xE6, 0x3F              | 004B and 3Fh
        .byte   0xF6, 0x08              | 004D or 8
        .byte   0x57                    | 004F ld d,a
        .byte   0x28, 0x00              | 0050 jr z,0052
        .byte   0xF3                    | 0052 di
        .byte   0x15                    | 0053 dec d
        .byte   0x20, 0xFA              | 0054 jr nz,0050
        .byte   0x1E, 0x30              | 0056 ld e,30h      (DI, its branch back in the same step)
        .byte   0x1D                    | 0058 dec e
        .byte   0xF3                    | 0059 di
        .byte   0x20, 0xFC              | 005A jr nz,0058
        .byte   0xF3                    | 005C di            (the flag polled with DI held)
        .byte   0x3A, 0x20, 0x1F        | 005D ld a,(1F20h)
        .byte   0xB7                    | 0060 or a
        .byte   0x28, 0xF9              | 0061 jr z,005C
        .byte   0xAF                    | 0063 xor a
        .byte   0x32, 0x20, 0x1F        | 0064 ld (1F20h),a
        .byte   0x3A, 0x01, 0x1F        | 0067 ld a,(1F01h)  (the rounds counted)
        .byte   0x3C                    | 006A inc a
        .byte   0x32, 0x01, 0x1F        | 006B ld (1F01h),a
        .byte   0xFB                    | 006E ei            (the V interrupt awaited)
        .byte   0x76                    | 006F halt
        .byte   0x18, 0xD6              | 0070 jr 0048
z80end:
        .even
        .org    0x20000
