| The 32X 68000 vector ROM for the tests: the stack word, then every
| exception vector pointing at its entry of the cartridge's jump table at
| 0x880200 (six bytes per entry, the first for the reset vector).
        .text
        .long   0x01000000
        .set    entry, 0x880200
        .rept   63
        .long   entry
        .set    entry, entry + 6
        .endr
