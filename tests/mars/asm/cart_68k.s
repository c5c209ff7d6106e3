| The 68000 side of the test cartridge: enables the adapter, restarts the
| SH2s, waits for their boot ROMs, gives them the 32X VDP and answers the
| master's word through the communication ports.
        .text
        .long   0x01000000
        .rept   63
        .long   0x3F0
        .endr
        .org    0x100
        .ascii  "SEGA 32X        "
        .ascii  "(C)KIVO 2026    "
        .ascii  "KIVO 32X TEST CARTRIDGE                         "
        .ascii  "KIVO 32X TEST CARTRIDGE                         "
        .ascii  "GM 00000000-00"
        .word   0x0000
        .ascii  "J6              "
        .long   0x00000000, 0x00003FFF
        .long   0x00FF0000, 0x00FFFFFF
        .ascii  "            "
        .ascii  "            "
        .ascii  "                                        "
        .ascii  "JUE             "
        .org    0x200
        jmp     0x880800
        .rept   62
        jmp     0x880E00
        .endr
        .org    0x3C0
        .ascii  "KIVO TEST       "
        .long   0
        .long   0x00000F00          | copy source (cartridge offset)
        .long   0x00000100          | destination (SDRAM offset)
        .long   16                  | size
        .long   0x02001000          | master entry
        .long   0x02001800          | slave entry
        .long   0x02001F00          | master VBR
        .long   0x02001F00          | slave VBR
        .org    0x3F0
        move.b  #1,0xA15101
        jmp     0x880800
        .org    0x800
        lea     0xFFFF00,%sp
        move.w  #0x8004,0xC00004
        move.w  #0x8144,0xC00004
        move.w  #0x8C81,0xC00004
        clr.l   0xA15120
        clr.l   0xA15124
        move.b  #3,0xA15101
1:      cmp.l   #0x4D5F4F4B,0xA15120
        bne.s   1b
2:      cmp.l   #0x535F4F4B,0xA15124
        bne.s   2b
        move.b  #0x80,0xA15100
        clr.l   0xA15120
        clr.l   0xA15124
3:      cmp.w   #0x1234,0xA15128
        bne.s   3b
        move.w  #0x5678,0xA1512A
4:      addq.l  #1,0xFF0000
        bra.s   4b
        .org    0xE00
        rte
        .org    0xF00
        .long   0xC0FFEE01, 0x11111111, 0x22222222, 0x33333333
        .org    0x1000
        .incbin "cart_sh2.bin"
        .org    0x3FFF
        .byte   0
