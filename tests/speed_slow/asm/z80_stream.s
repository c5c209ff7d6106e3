| Sample streaming on the Z80: the 68000 loads the program below into Z80
| RAM with 256 samples after it and lets it run; the Z80 enables the DAC
| and then, once a frame, plays 128 samples read through the bank window
| (the cartridge's first bytes) and 128 from its own RAM, each written to
| the DAC data register with a delay between, polling the YM2612's status
| before each RAM sample; then it turns the bank window to the 68000's work
| RAM and polls the flag there that the 68000's V interrupt sets, clears it
| and turns the window back. The 68000 waits in STOP.
        .include "header.inc"
hint:   rte
vint:   addq.w  #1,%d7
        move.b  #1,0xFF8000             | the Z80's flag
        rte
start:  move.w  #0x2700,%sr
        move.w  #0x8174,0xC00004        | display, V interrupt
        move.w  #0x8F02,0xC00004
        load_z80
        lea     0xA00100,%a1            | the samples: a saw
        moveq   #0,%d1
        move.w  #255,%d0
3:      move.b  %d1,(%a1)+
        addq.b  #3,%d1
        dbra    %d0,3b
        run_z80
        moveq   #0,%d7
        wait_in_stop
z80code:
        .byte   0xF3                    | 0000 di
        .byte   0x31, 0x00, 0x20        | 0001 ld sp,2000h
        .byte   0x21, 0x00, 0x40        | 0004 ld hl,4000h
        .byte   0x36, 0x2B              | 0007 ld (hl),2Bh  (DAC enable)
        .byte   0x23                    | 0009 inc hl
        .byte   0x36, 0x80              | 000A ld (hl),80h
        .byte   0x2B                    | 000C dec hl
        .byte   0x36, 0x2A              | 000D ld (hl),2Ah  (DAC data)
        .byte   0x21, 0x00, 0x60        | 000F ld hl,6000h  (bank 0)
        .byte   0x06, 0x09              | 0012 ld b,9
        .byte   0x36, 0x00              | 0014 ld (hl),0
        .byte   0x10, 0xFC              | 0016 djnz 0014
        .byte   0x11, 0x00, 0x80        | 0018 ld de,8000h
        .byte   0x0E, 0x80              | 001B ld c,80h
        .byte   0x1A                    | 001D ld a,(de)
        .byte   0x32, 0x01, 0x40        | 001E ld (4001h),a
        .byte   0x13                    | 0021 inc de
        .byte   0x06, 0x0A              | 0022 ld b,10
        .byte   0x10, 0xFE              | 0024 djnz 0024
        .byte   0x0D                    | 0026 dec c
        .byte   0x20, 0xF4              | 0027 jr nz,001D
        .byte   0x21, 0x00, 0x01        | 0029 ld hl,0100h
        .byte   0x0E, 0x80              | 002C ld c,80h
        .byte   0x7E                    | 002E ld a,(hl)
        .byte   0x32, 0x01, 0x40        | 002F ld (4001h),a
        .byte   0x23                    | 0032 inc hl
        .byte   0x3A, 0x00, 0x40        | 0033 ld a,(4000h)
        .byte   0x07                    | 0036 rlca
        .byte   0x38, 0xFA              | 0037 jr c,0033
        .byte   0x06, 0x08              | 0039 ld b,8
        .byte   0x10, 0xFE              | 003B djnz 003B
        .byte   0x0D                    | 003D dec c
        .byte   0x20, 0xEE              | 003E jr nz,002E
        .byte   0x21, 0x00, 0x60        | 0040 ld hl,6000h  (bank 0xFF8000)
        .byte   0x06, 0x09              | 0043 ld b,9
        .byte   0x36, 0x01              | 0045 ld (hl),1
        .byte   0x10, 0xFC              | 0047 djnz 0045
        .byte   0x3A, 0x00, 0x80        | 0049 ld a,(8000h)
        .byte   0xB7                    | 004C or a
        .byte   0x28, 0xFA              | 004D jr z,0049
        .byte   0xAF                    | 004F xor a
        .byte   0x32, 0x00, 0x80        | 0050 ld (8000h),a
        .byte   0x06, 0x09              | 0053 ld b,9       (bank 0)
        .byte   0x36, 0x00              | 0055 ld (hl),0
        .byte   0x10, 0xFC              | 0057 djnz 0055
        .byte   0x18, 0xBD              | 0059 jr 0018
z80end:
        .even
        .org    0x20000
