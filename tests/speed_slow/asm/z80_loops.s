| Counting loops entered at their branch with the counter at 0 and the
| flags not from the loop's own decrement: the 68000 loads the program below
| into Z80 RAM and lets it run, and waits in STOP. Each round the Z80 runs a
| DEC B / JR NZ and a DEC A / JR NZ loop entered at the JR with the register
| 0 and Z clear, a DJNZ to itself and a NOP / DJNZ loop with B 0, a DEC DE /
| LD A,D / OR E / JR NZ loop entered at the JR with DE 0, and two loops that
| store (one counting C with INC HL, one with a DJNZ to itself inside)
| entered at their JR with the counters 0; a Z80 goes round each 256 times
| (65536 for DE). Then it counts the round in its RAM.
        .include "header.inc"
hint:   rte
vint:   rte
start:  move.w  #0x2700,%sr
        move.w  #0x8174,0xC00004        | display, V interrupt
        move.w  #0x8F02,0xC00004
        load_z80
        run_z80
        wait_in_stop
z80code:
        .byte   0xF3                    | 0000 di
        .byte   0x31, 0x00, 0x20        | 0001 ld sp,2000h
        .byte   0x06, 0x00              | 0004 ld b,0         (DEC B / JR NZ at the JR, B 0, Z clear)
        .byte   0x3E, 0x01              | 0006 ld a,1
        .byte   0xB7                    | 0008 or a
        .byte   0x18, 0x01              | 0009 jr 000C
        .byte   0x05                    | 000B dec b
        .byte   0x20, 0xFD              | 000C jr nz,000B
        .byte   0xF6, 0x01              | 000E or 1           (DEC A / JR NZ at the JR, A 0, Z clear)
        .byte   0x3E, 0x00              | 0010 ld a,0
        .byte   0x18, 0x01              | 0012 jr 0015
        .byte   0x3D                    | 0014 dec a
        .byte   0x20, 0xFD              | 0015 jr nz,0014
        .byte   0x10, 0xFE              | 0017 djnz 0017      (DJNZ to itself, B 0)
        .byte   0x18, 0x01              | 0019 jr 001C         (NOP / DJNZ at the DJNZ, B 0)
        .byte   0x00                    | 001B nop
        .byte   0x10, 0xFD              | 001C djnz 001B
        .byte   0x11, 0x00, 0x00        | 001E ld de,0        (DEC DE / LD A,D / OR E / JR NZ at the JR, DE 0, Z clear)
        .byte   0xF6, 0x01              | 0021 or 1
        .byte   0x18, 0x03              | 0023 jr 0028
        .byte   0x1B                    | 0025 dec de
        .byte   0x7A                    | 0026 ld a,d
        .byte   0xB3                    | 0027 or e
        .byte   0x20, 0xFB              | 0028 jr nz,0025
        .byte   0x21, 0x00, 0x10        | 002A ld hl,1000h    (a store / INC HL / DEC C / JR NZ at the JR, C 0, Z clear)
        .byte   0x0E, 0x00              | 002D ld c,0
        .byte   0xF6, 0x01              | 002F or 1
        .byte   0x18, 0x03              | 0031 jr 0036
        .byte   0x77                    | 0033 ld (hl),a
        .byte   0x23                    | 0034 inc hl
        .byte   0x0D                    | 0035 dec c
        .byte   0x20, 0xFB              | 0036 jr nz,0033
        .byte   0x0E, 0x00              | 0038 ld c,0         (a store / DJNZ to itself / DEC C / JR NZ at the JR, B and C 0)
        .byte   0xF6, 0x02              | 003A or 2
        .byte   0x18, 0x04              | 003C jr 0042
        .byte   0x77                    | 003E ld (hl),a
        .byte   0x10, 0xFE              | 003F djnz 003F
        .byte   0x0D                    | 0041 dec c
        .byte   0x20, 0xFA              | 0042 jr nz,003E
        .byte   0x3A, 0x00, 0x1F        | 0044 ld a,(1F00h)   (the rounds counted)
        .byte   0x3C                    | 0047 inc a
        .byte   0x32, 0x00, 0x1F        | 0048 ld (1F00h),a
        .byte   0x18, 0xB7              | 004B jr 0004
z80end:
        .even
        .org    0x20000
