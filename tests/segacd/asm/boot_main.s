| The main CPU's half of the test boot ROM (128 KB). It holds the sub CPU,
| copies the sub half into program RAM, gives word RAM to the sub CPU and
| releases it; once the sub half has put the disc's initial program (IP)
| into word RAM and handed word RAM back, it copies the IP into work RAM at
| 0xFF0000 and jumps to it. The V interrupt goes through a jump at 0xFFFD00
| that the IP may change.

        .set    VINT_SLOT, 0xFFFD00

        .text
        .long   0x00FFFC00
        .long   start
        .rept   26
        .long   main_rte
        .endr
        .long   main_rte                | level 4: the H interrupt goes through 0xA12006
        .long   main_rte
        .long   VINT_SLOT               | level 6: the V interrupt
        .rept   33
        .long   main_rte
        .endr

        .org    0x100
        .ascii  "SEGA MEGA DRIVE "
        .ascii  "(C)KIVO 2026    "
        .ascii  "KIVO TEST CD BOOT ROM                           "
        .ascii  "KIVO TEST CD BOOT ROM                           "
        .ascii  "BR 00000000-00"
        .word   0x0000
        .ascii  "J               "
        .long   0x00000000, 0x0001FFFF
        .long   0x00FF0000, 0x00FFFFFF
        .ascii  "            "
        .ascii  "            "
        .ascii  "                                        "
        .ascii  "JUE             "

        .org    0x200
start:
        move.w  #0x2700,%sr
        lea     0x00FFFC00,%sp
        move.b  #2,0xA12001             | sub CPU held, its bus requested
        clr.b   0xA12002                | no program-RAM write protection
        clr.b   0xA12003                | program-RAM bank 0
        lea     sub_half(%pc),%a0
        lea     0x020000,%a1
        move.w  #(sub_end-sub_half)/2-1,%d0
1:      move.w  (%a0)+,(%a1)+
        dbra    %d0,1b
        move.w  #0x4EF9,VINT_SLOT       | jmp main_rte
        move.l  #main_rte,VINT_SLOT+2
        lea     0xA12010,%a0
        moveq   #7,%d0
2:      clr.w   (%a0)+
        dbra    %d0,2b
        move.b  #2,0xA12003             | DMNA: word RAM to the sub CPU
        move.b  #1,0xA12001             | run the sub CPU
3:      cmp.w   #0x4950,0xA12020        | "IP": the IP is in word RAM
        bne.s   3b
4:      btst    #0,0xA12003             | RET: word RAM back with us
        beq.s   4b
        moveq   #0,%d0
        move.w  0xA12022,%d0            | the IP's size
        addq.l  #1,%d0
        lsr.l   #1,%d0
        lea     0x200000,%a0
        lea     0xFF0000,%a1
        bra.s   6f
5:      move.w  (%a0)+,(%a1)+
6:      subq.l  #1,%d0
        bcc.s   5b
        jmp     0xFF0000

main_rte:
        rte

        .balign 2
sub_half:
        .incbin "boot_sub.bin"
sub_end:
        .org    0x20000
