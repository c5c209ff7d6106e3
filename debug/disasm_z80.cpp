// The Z80 disassembler: four tables of 256 text templates (unprefixed, CB,
// ED, and one shared by DD and FD) in the program's own notation:
//   '*'  the next instruction byte (a second '*' the byte after it),
//   '#'  the next two bytes as a little-endian word,
//   '%'  (DD/FD table) the index register letter, X after DD, Y after FD,
// each placeholder followed by an 'h' so that the printed number reads as
// hexadecimal.
#include "debug/disasm_z80.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/memory.h"

namespace {

// clang-format off
const char* const kZ80MainTemplates[256] = {
    "NOP", "LD BC,#h", "LD (BC),A", "INC BC",  // 00-03
    "INC B", "DEC B", "LD B,*h", "RLCA",  // 04-07
    "EX AF,AF'", "ADD HL,BC", "LD A,(BC)", "DEC BC",  // 08-0B
    "INC C", "DEC C", "LD C,*h", "RRCA",  // 0C-0F
    "DJNZ *h", "LD DE,#h", "LD (DE),A", "INC DE",  // 10-13
    "INC D", "DEC D", "LD D,*h", "RLA",  // 14-17
    "JR *h", "ADD HL,DE", "LD A,(DE)", "DEC DE",  // 18-1B
    "INC E", "DEC E", "LD E,*h", "RRA",  // 1C-1F
    "JR NZ,*h", "LD HL,#h", "LD (#h),HL", "INC HL",  // 20-23
    "INC H", "DEC H", "LD H,*h", "DAA",  // 24-27
    "JR Z,*h", "ADD HL,HL", "LD HL,(#h)", "DEC HL",  // 28-2B
    "INC L", "DEC L", "LD L,*h", "CPL",  // 2C-2F
    "JR NC,*h", "LD SP,#h", "LD (#h),A", "INC SP",  // 30-33
    "INC (HL)", "DEC (HL)", "LD (HL),*h", "SCF",  // 34-37
    "JR C,*h", "ADD HL,SP", "LD A,(#h)", "DEC SP",  // 38-3B
    "INC A", "DEC A", "LD A,*h", "CCF",  // 3C-3F
    "LD B,B", "LD B,C", "LD B,D", "LD B,E",  // 40-43
    "LD B,H", "LD B,L", "LD B,(HL)", "LD B,A",  // 44-47
    "LD C,B", "LD C,C", "LD C,D", "LD C,E",  // 48-4B
    "LD C,H", "LD C,L", "LD C,(HL)", "LD C,A",  // 4C-4F
    "LD D,B", "LD D,C", "LD D,D", "LD D,E",  // 50-53
    "LD D,H", "LD D,L", "LD D,(HL)", "LD D,A",  // 54-57
    "LD E,B", "LD E,C", "LD E,D", "LD E,E",  // 58-5B
    "LD E,H", "LD E,L", "LD E,(HL)", "LD E,A",  // 5C-5F
    "LD H,B", "LD H,C", "LD H,D", "LD H,E",  // 60-63
    "LD H,H", "LD H,L", "LD H,(HL)", "LD H,A",  // 64-67
    "LD L,B", "LD L,C", "LD L,D", "LD L,E",  // 68-6B
    "LD L,H", "LD L,L", "LD L,(HL)", "LD L,A",  // 6C-6F
    "LD (HL),B", "LD (HL),C", "LD (HL),D", "LD (HL),E",  // 70-73
    "LD (HL),H", "LD (HL),L", "HALT", "LD (HL),A",  // 74-77
    "LD A,B", "LD A,C", "LD A,D", "LD A,E",  // 78-7B
    "LD A,H", "LD A,L", "LD A,(HL)", "LD A,A",  // 7C-7F
    "ADD B", "ADD C", "ADD D", "ADD E",  // 80-83
    "ADD H", "ADD L", "ADD (HL)", "ADD A",  // 84-87
    "ADC B", "ADC C", "ADC D", "ADC E",  // 88-8B
    "ADC H", "ADC L", "ADC (HL)", "ADC A",  // 8C-8F
    "SUB B", "SUB C", "SUB D", "SUB E",  // 90-93
    "SUB H", "SUB L", "SUB (HL)", "SUB A",  // 94-97
    "SBC B", "SBC C", "SBC D", "SBC E",  // 98-9B
    "SBC H", "SBC L", "SBC (HL)", "SBC A",  // 9C-9F
    "AND B", "AND C", "AND D", "AND E",  // A0-A3
    "AND H", "AND L", "AND (HL)", "AND A",  // A4-A7
    "XOR B", "XOR C", "XOR D", "XOR E",  // A8-AB
    "XOR H", "XOR L", "XOR (HL)", "XOR A",  // AC-AF
    "OR B", "OR C", "OR D", "OR E",  // B0-B3
    "OR H", "OR L", "OR (HL)", "OR A",  // B4-B7
    "CP B", "CP C", "CP D", "CP E",  // B8-BB
    "CP H", "CP L", "CP (HL)", "CP A",  // BC-BF
    "RET NZ", "POP BC", "JP NZ,#h", "JP #h",  // C0-C3
    "CALL NZ,#h", "PUSH BC", "ADD *h", "RST 00h",  // C4-C7
    "RET Z", "RET", "JP Z,#h", "PFX_CB",  // C8-CB
    "CALL Z,#h", "CALL #h", "ADC *h", "RST 08h",  // CC-CF
    "RET NC", "POP DE", "JP NC,#h", "OUTA (*h)",  // D0-D3
    "CALL NC,#h", "PUSH DE", "SUB *h", "RST 10h",  // D4-D7
    "RET C", "EXX", "JP C,#h", "INA (*h)",  // D8-DB
    "CALL C,#h", "PFX_DD", "SBC *h", "RST 18h",  // DC-DF
    "RET PO", "POP HL", "JP PO,#h", "EX HL,(SP)",  // E0-E3
    "CALL PO,#h", "PUSH HL", "AND *h", "RST 20h",  // E4-E7
    "RET PE", "LD PC,HL", "JP PE,#h", "EX DE,HL",  // E8-EB
    "CALL PE,#h", "PFX_ED", "XOR *h", "RST 28h",  // EC-EF
    "RET P", "POP AF", "JP P,#h", "DI",  // F0-F3
    "CALL P,#h", "PUSH AF", "OR *h", "RST 30h",  // F4-F7
    "RET M", "LD SP,HL", "JP M,#h", "EI",  // F8-FB
    "CALL M,#h", "PFX_FD", "CP *h", "RST 38h",  // FC-FF
};

// The index is the byte after CB, or the fourth byte of a DD CB or FD CB instruction. The position
// carries the encoding: the top two bits pick the group (rotates and shifts, BIT, RES, SET), the
// next three the rotate kind or the bit number, the low three the operand in the order B, C, D, E,
// H, L, memory at HL, A. So 5E = 01 011 110 is "BIT 3,(HL)". No entry holds a placeholder, which
// lets the indexed form print an entry directly without Expand.
const char* const kZ80CbTemplates[256] = {
    "RLC B", "RLC C", "RLC D", "RLC E",  // 00-03
    "RLC H", "RLC L", "RLC xHL", "RLC A",  // 04-07
    "RRC B", "RRC C", "RRC D", "RRC E",  // 08-0B
    "RRC H", "RRC L", "RRC xHL", "RRC A",  // 0C-0F
    "RL B", "RL C", "RL D", "RL E",  // 10-13
    "RL H", "RL L", "RL xHL", "RL A",  // 14-17
    "RR B", "RR C", "RR D", "RR E",  // 18-1B
    "RR H", "RR L", "RR xHL", "RR A",  // 1C-1F
    "SLA B", "SLA C", "SLA D", "SLA E",  // 20-23
    "SLA H", "SLA L", "SLA xHL", "SLA A",  // 24-27
    "SRA B", "SRA C", "SRA D", "SRA E",  // 28-2B
    "SRA H", "SRA L", "SRA xHL", "SRA A",  // 2C-2F
    "SLL B", "SLL C", "SLL D", "SLL E",  // 30-33
    "SLL H", "SLL L", "SLL xHL", "SLL A",  // 34-37
    "SRL B", "SRL C", "SRL D", "SRL E",  // 38-3B
    "SRL H", "SRL L", "SRL xHL", "SRL A",  // 3C-3F
    "BIT 0,B", "BIT 0,C", "BIT 0,D", "BIT 0,E",  // 40-43
    "BIT 0,H", "BIT 0,L", "BIT 0,(HL)", "BIT 0,A",  // 44-47
    "BIT 1,B", "BIT 1,C", "BIT 1,D", "BIT 1,E",  // 48-4B
    "BIT 1,H", "BIT 1,L", "BIT 1,(HL)", "BIT 1,A",  // 4C-4F
    "BIT 2,B", "BIT 2,C", "BIT 2,D", "BIT 2,E",  // 50-53
    "BIT 2,H", "BIT 2,L", "BIT 2,(HL)", "BIT 2,A",  // 54-57
    "BIT 3,B", "BIT 3,C", "BIT 3,D", "BIT 3,E",  // 58-5B
    "BIT 3,H", "BIT 3,L", "BIT 3,(HL)", "BIT 3,A",  // 5C-5F
    "BIT 4,B", "BIT 4,C", "BIT 4,D", "BIT 4,E",  // 60-63
    "BIT 4,H", "BIT 4,L", "BIT 4,(HL)", "BIT 4,A",  // 64-67
    "BIT 5,B", "BIT 5,C", "BIT 5,D", "BIT 5,E",  // 68-6B
    "BIT 5,H", "BIT 5,L", "BIT 5,(HL)", "BIT 5,A",  // 6C-6F
    "BIT 6,B", "BIT 6,C", "BIT 6,D", "BIT 6,E",  // 70-73
    "BIT 6,H", "BIT 6,L", "BIT 6,(HL)", "BIT 6,A",  // 74-77
    "BIT 7,B", "BIT 7,C", "BIT 7,D", "BIT 7,E",  // 78-7B
    "BIT 7,H", "BIT 7,L", "BIT 7,(HL)", "BIT 7,A",  // 7C-7F
    "RES 0,B", "RES 0,C", "RES 0,D", "RES 0,E",  // 80-83
    "RES 0,H", "RES 0,L", "RES 0,(HL)", "RES 0,A",  // 84-87
    "RES 1,B", "RES 1,C", "RES 1,D", "RES 1,E",  // 88-8B
    "RES 1,H", "RES 1,L", "RES 1,(HL)", "RES 1,A",  // 8C-8F
    "RES 2,B", "RES 2,C", "RES 2,D", "RES 2,E",  // 90-93
    "RES 2,H", "RES 2,L", "RES 2,(HL)", "RES 2,A",  // 94-97
    "RES 3,B", "RES 3,C", "RES 3,D", "RES 3,E",  // 98-9B
    "RES 3,H", "RES 3,L", "RES 3,(HL)", "RES 3,A",  // 9C-9F
    "RES 4,B", "RES 4,C", "RES 4,D", "RES 4,E",  // A0-A3
    "RES 4,H", "RES 4,L", "RES 4,(HL)", "RES 4,A",  // A4-A7
    "RES 5,B", "RES 5,C", "RES 5,D", "RES 5,E",  // A8-AB
    "RES 5,H", "RES 5,L", "RES 5,(HL)", "RES 5,A",  // AC-AF
    "RES 6,B", "RES 6,C", "RES 6,D", "RES 6,E",  // B0-B3
    "RES 6,H", "RES 6,L", "RES 6,(HL)", "RES 6,A",  // B4-B7
    "RES 7,B", "RES 7,C", "RES 7,D", "RES 7,E",  // B8-BB
    "RES 7,H", "RES 7,L", "RES 7,(HL)", "RES 7,A",  // BC-BF
    "SET 0,B", "SET 0,C", "SET 0,D", "SET 0,E",  // C0-C3
    "SET 0,H", "SET 0,L", "SET 0,(HL)", "SET 0,A",  // C4-C7
    "SET 1,B", "SET 1,C", "SET 1,D", "SET 1,E",  // C8-CB
    "SET 1,H", "SET 1,L", "SET 1,(HL)", "SET 1,A",  // CC-CF
    "SET 2,B", "SET 2,C", "SET 2,D", "SET 2,E",  // D0-D3
    "SET 2,H", "SET 2,L", "SET 2,(HL)", "SET 2,A",  // D4-D7
    "SET 3,B", "SET 3,C", "SET 3,D", "SET 3,E",  // D8-DB
    "SET 3,H", "SET 3,L", "SET 3,(HL)", "SET 3,A",  // DC-DF
    "SET 4,B", "SET 4,C", "SET 4,D", "SET 4,E",  // E0-E3
    "SET 4,H", "SET 4,L", "SET 4,(HL)", "SET 4,A",  // E4-E7
    "SET 5,B", "SET 5,C", "SET 5,D", "SET 5,E",  // E8-EB
    "SET 5,H", "SET 5,L", "SET 5,(HL)", "SET 5,A",  // EC-EF
    "SET 6,B", "SET 6,C", "SET 6,D", "SET 6,E",  // F0-F3
    "SET 6,H", "SET 6,L", "SET 6,(HL)", "SET 6,A",  // F4-F7
    "SET 7,B", "SET 7,C", "SET 7,D", "SET 7,E",  // F8-FB
    "SET 7,H", "SET 7,L", "SET 7,(HL)", "SET 7,A",  // FC-FF
};

// Indexed by the byte after ED. Codes without an instruction here are spelled as data, "DB ED,xx",
// so each of the 256 slots has text and the lookup needs no null check. Such a code still takes
// two bytes from the stream. Entries with '#' take two more: ED 43 34 12 gives "LD (1234h),BC".
const char* const kZ80EdTemplates[256] = {
    "DB ED,00", "DB ED,01", "DB ED,02", "DB ED,03",  // 00-03
    "DB ED,04", "DB ED,05", "DB ED,06", "DB ED,07",  // 04-07
    "DB ED,08", "DB ED,09", "DB ED,0A", "DB ED,0B",  // 08-0B
    "DB ED,0C", "DB ED,0D", "DB ED,0E", "DB ED,0F",  // 0C-0F
    "DB ED,10", "DB ED,11", "DB ED,12", "DB ED,13",  // 10-13
    "DB ED,14", "DB ED,15", "DB ED,16", "DB ED,17",  // 14-17
    "DB ED,18", "DB ED,19", "DB ED,1A", "DB ED,1B",  // 18-1B
    "DB ED,1C", "DB ED,1D", "DB ED,1E", "DB ED,1F",  // 1C-1F
    "DB ED,20", "DB ED,21", "DB ED,22", "DB ED,23",  // 20-23
    "DB ED,24", "DB ED,25", "DB ED,26", "DB ED,27",  // 24-27
    "DB ED,28", "DB ED,29", "DB ED,2A", "DB ED,2B",  // 28-2B
    "DB ED,2C", "DB ED,2D", "DB ED,2E", "DB ED,2F",  // 2C-2F
    "DB ED,30", "DB ED,31", "DB ED,32", "DB ED,33",  // 30-33
    "DB ED,34", "DB ED,35", "DB ED,36", "DB ED,37",  // 34-37
    "DB ED,38", "DB ED,39", "DB ED,3A", "DB ED,3B",  // 38-3B
    "DB ED,3C", "DB ED,3D", "DB ED,3E", "DB ED,3F",  // 3C-3F
    "IN B,(C)", "OUT (C),B", "SBC HL,BC", "LD (#h),BC",  // 40-43
    "NEG", "RETN", "IM 0", "LD I,A",  // 44-47
    "IN C,(C)", "OUT (C),C", "ADC HL,BC", "LD BC,(#h)",  // 48-4B
    "NEG", "RETI", "IM 0", "LD R,A",  // 4C-4F
    "IN D,(C)", "OUT (C),D", "SBC HL,DE", "LD (#h),DE",  // 50-53
    "NEG", "RETN", "IM 1", "LD A,I",  // 54-57
    "IN E,(C)", "OUT (C),E", "ADC HL,DE", "LD DE,(#h)",  // 58-5B
    "NEG", "RETN", "IM 2", "LD A,R",  // 5C-5F
    "IN H,(C)", "OUT (C),H", "SBC HL,HL", "LD (#h),HL",  // 60-63
    "NEG", "RETN", "IM 0", "RRD",  // 64-67
    "IN L,(C)", "OUT (C),L", "ADC HL,HL", "LD HL,(#h)",  // 68-6B
    "NEG", "RETN", "IM 0", "RLD",  // 6C-6F
    "IN F,(C)", "OUT (C),0", "SBC HL,SP", "LD (#h),SP",  // 70-73
    "NEG", "RETN", "IM 1", "NOP",  // 74-77
    "IN A,(C)", "OUT (C),A", "ADC HL,SP", "LD SP,(#h)",  // 78-7B
    "NEG", "RETN", "IM 2", "NOP",  // 7C-7F
    "DB ED,80", "DB ED,81", "DB ED,82", "DB ED,83",  // 80-83
    "DB ED,84", "DB ED,85", "DB ED,86", "DB ED,87",  // 84-87
    "DB ED,88", "DB ED,89", "DB ED,8A", "DB ED,8B",  // 88-8B
    "DB ED,8C", "DB ED,8D", "DB ED,8E", "DB ED,8F",  // 8C-8F
    "DB ED,90", "DB ED,91", "DB ED,92", "DB ED,93",  // 90-93
    "DB ED,94", "DB ED,95", "DB ED,96", "DB ED,97",  // 94-97
    "DB ED,98", "DB ED,99", "DB ED,9A", "DB ED,9B",  // 98-9B
    "DB ED,9C", "DB ED,9D", "DB ED,9E", "DB ED,9F",  // 9C-9F
    "LDI", "CPI", "INI", "OUTI",  // A0-A3
    "DB ED,A4", "DB ED,A5", "DB ED,A6", "DB ED,A7",  // A4-A7
    "LDD", "CPD", "IND", "OUTD",  // A8-AB
    "DB ED,AC", "DB ED,AD", "DB ED,AE", "DB ED,AF",  // AC-AF
    "LDIR", "CPIR", "INIR", "OTIR",  // B0-B3
    "DB ED,B4", "DB ED,B5", "DB ED,B6", "DB ED,B7",  // B4-B7
    "LDDR", "CPDR", "INDR", "OTDR",  // B8-BB
    "DB ED,BC", "DB ED,BD", "DB ED,BE", "DB ED,BF",  // BC-BF
    "DB ED,C0", "DB ED,C1", "DB ED,C2", "DB ED,C3",  // C0-C3
    "DB ED,C4", "DB ED,C5", "DB ED,C6", "DB ED,C7",  // C4-C7
    "DB ED,C8", "DB ED,C9", "DB ED,CA", "DB ED,CB",  // C8-CB
    "DB ED,CC", "DB ED,CD", "DB ED,CE", "DB ED,CF",  // CC-CF
    "DB ED,D0", "DB ED,D1", "DB ED,D2", "DB ED,D3",  // D0-D3
    "DB ED,D4", "DB ED,D5", "DB ED,D6", "DB ED,D7",  // D4-D7
    "DB ED,D8", "DB ED,D9", "DB ED,DA", "DB ED,DB",  // D8-DB
    "DB ED,DC", "DB ED,DD", "DB ED,DE", "DB ED,DF",  // DC-DF
    "DB ED,E0", "DB ED,E1", "DB ED,E2", "DB ED,E3",  // E0-E3
    "DB ED,E4", "DB ED,E5", "DB ED,E6", "DB ED,E7",  // E4-E7
    "DB ED,E8", "DB ED,E9", "DB ED,EA", "DB ED,EB",  // E8-EB
    "DB ED,EC", "DB ED,ED", "DB ED,EE", "DB ED,EF",  // EC-EF
    "DB ED,F0", "DB ED,F1", "DB ED,F2", "DB ED,F3",  // F0-F3
    "DB ED,F4", "DB ED,F5", "DB ED,F6", "DB ED,F7",  // F4-F7
    "DB ED,F8", "DB ED,F9", "DB ED,FA", "DB ED,FB",  // F8-FB
    "DB ED,FC", "DB ED,FD", "DB ED,FE", "DB ED,FF",  // FC-FF
};

// Indexed by the byte after DD or FD, and laid out like the unprefixed table, with HL as I%, H and
// L as I%h and I%l, and (HL) as (I%+*h). In I%h the 'h' belongs to the register name and is not
// the hexadecimal suffix. Where an entry also addresses memory through the index register, H and L
// keep their plain names, as in "LD H,(I%+*h)". The CB slot is not looked up, because
// Z80Disassemble handles that byte before it reaches this table.
const char* const kZ80IndexTemplates[256] = {
    "NOP", "LD BC,#h", "LD (BC),A", "INC BC",  // 00-03
    "INC B", "DEC B", "LD B,*h", "RLCA",  // 04-07
    "EX AF,AF'", "ADD I%,BC", "LD A,(BC)", "DEC BC",  // 08-0B
    "INC C", "DEC C", "LD C,*h", "RRCA",  // 0C-0F
    "DJNZ *h", "LD DE,#h", "LD (DE),A", "INC DE",  // 10-13
    "INC D", "DEC D", "LD D,*h", "RLA",  // 14-17
    "JR *h", "ADD I%,DE", "LD A,(DE)", "DEC DE",  // 18-1B
    "INC E", "DEC E", "LD E,*h", "RRA",  // 1C-1F
    "JR NZ,*h", "LD I%,#h", "LD (#h),I%", "INC I%",  // 20-23
    "INC I%h", "DEC I%h", "LD I%h,*h", "DAA",  // 24-27
    "JR Z,*h", "ADD I%,I%", "LD I%,(#h)", "DEC I%",  // 28-2B
    "INC I%l", "DEC I%l", "LD I%l,*h", "CPL",  // 2C-2F
    "JR NC,*h", "LD SP,#h", "LD (#h),A", "INC SP",  // 30-33
    "INC (I%+*h)", "DEC (I%+*h)", "LD (I%+*h),*h", "SCF",  // 34-37
    "JR C,*h", "ADD I%,SP", "LD A,(#h)", "DEC SP",  // 38-3B
    "INC A", "DEC A", "LD A,*h", "CCF",  // 3C-3F
    "LD B,B", "LD B,C", "LD B,D", "LD B,E",  // 40-43
    "LD B,I%h", "LD B,I%l", "LD B,(I%+*h)", "LD B,A",  // 44-47
    "LD C,B", "LD C,C", "LD C,D", "LD C,E",  // 48-4B
    "LD C,I%h", "LD C,I%l", "LD C,(I%+*h)", "LD C,A",  // 4C-4F
    "LD D,B", "LD D,C", "LD D,D", "LD D,E",  // 50-53
    "LD D,I%h", "LD D,I%l", "LD D,(I%+*h)", "LD D,A",  // 54-57
    "LD E,B", "LD E,C", "LD E,D", "LD E,E",  // 58-5B
    "LD E,I%h", "LD E,I%l", "LD E,(I%+*h)", "LD E,A",  // 5C-5F
    "LD I%h,B", "LD I%h,C", "LD I%h,D", "LD I%h,E",  // 60-63
    "LD I%h,I%h", "LD I%h,I%l", "LD H,(I%+*h)", "LD I%h,A",  // 64-67
    "LD I%l,B", "LD I%l,C", "LD I%l,D", "LD I%l,E",  // 68-6B
    "LD I%l,I%h", "LD I%l,I%l", "LD L,(I%+*h)", "LD I%l,A",  // 6C-6F
    "LD (I%+*h),B", "LD (I%+*h),C", "LD (I%+*h),D", "LD (I%+*h),E",  // 70-73
    "LD (I%+*h),H", "LD (I%+*h),L", "HALT", "LD (I%+*h),A",  // 74-77
    "LD A,B", "LD A,C", "LD A,D", "LD A,E",  // 78-7B
    "LD A,I%h", "LD A,I%l", "LD A,(I%+*h)", "LD A,A",  // 7C-7F
    "ADD B", "ADD C", "ADD D", "ADD E",  // 80-83
    "ADD I%h", "ADD I%l", "ADD (I%+*h)", "ADD A",  // 84-87
    "ADC B", "ADC C", "ADC D", "ADC E",  // 88-8B
    "ADC I%h", "ADC I%l", "ADC (I%+*h)", "ADC A",  // 8C-8F
    "SUB B", "SUB C", "SUB D", "SUB E",  // 90-93
    "SUB I%h", "SUB I%l", "SUB (I%+*h)", "SUB A",  // 94-97
    "SBC B", "SBC C", "SBC D", "SBC E",  // 98-9B
    "SBC I%h", "SBC I%l", "SBC (I%+*h)", "SBC A",  // 9C-9F
    "AND B", "AND C", "AND D", "AND E",  // A0-A3
    "AND I%h", "AND I%l", "AND (I%+*h)", "AND A",  // A4-A7
    "XOR B", "XOR C", "XOR D", "XOR E",  // A8-AB
    "XOR I%h", "XOR I%l", "XOR (I%+*h)", "XOR A",  // AC-AF
    "OR B", "OR C", "OR D", "OR E",  // B0-B3
    "OR I%h", "OR I%l", "OR (I%+*h)", "OR A",  // B4-B7
    "CP B", "CP C", "CP D", "CP E",  // B8-BB
    "CP I%h", "CP I%l", "CP (I%+*h)", "CP A",  // BC-BF
    "RET NZ", "POP BC", "JP NZ,#h", "JP #h",  // C0-C3
    "CALL NZ,#h", "PUSH BC", "ADD *h", "RST 00h",  // C4-C7
    "RET Z", "RET", "JP Z,#h", "PFX_CB",  // C8-CB
    "CALL Z,#h", "CALL #h", "ADC *h", "RST 08h",  // CC-CF
    "RET NC", "POP DE", "JP NC,#h", "OUTA (*h)",  // D0-D3
    "CALL NC,#h", "PUSH DE", "SUB *h", "RST 10h",  // D4-D7
    "RET C", "EXX", "JP C,#h", "INA (*h)",  // D8-DB
    "CALL C,#h", "PFX_DD", "SBC *h", "RST 18h",  // DC-DF
    "RET PO", "POP I%", "JP PO,#h", "EX I%,(SP)",  // E0-E3
    "CALL PO,#h", "PUSH I%", "AND *h", "RST 20h",  // E4-E7
    "RET PE", "LD PC,I%", "JP PE,#h", "EX DE,I%",  // E8-EB
    "CALL PE,#h", "PFX_ED", "XOR *h", "RST 28h",  // EC-EF
    "RET P", "POP AF", "JP P,#h", "DI",  // F0-F3
    "CALL P,#h", "PUSH AF", "OR *h", "RST 30h",  // F4-F7
    "RET M", "LD SP,I%", "JP M,#h", "EI",  // F8-FB
    "CALL M,#h", "PFX_FD", "CP *h", "RST 38h",  // FC-FF
};

// clang-format on

struct Reader {
  // Borrowed, not owned. It must cover kZ80RamSize bytes, since the mask in Next can produce any
  // offset below that size.
  const uint8_t* ram;
  // A reference to the caller's own variable, so each byte read moves the caller's cursor and
  // nothing has to be copied back at the end.
  uint32_t& cursor;
  // Hexadecimal digits of the bytes after the first one, kept as a terminated string. It starts
  // zeroed, so a one-byte instruction such as NOP adds nothing to the line.
  char bytes[16];
  // The number of digits in bytes, without the terminator; it is also the place where the next
  // pair goes.
  size_t used;

  // Reads without recording. Z80Disassemble uses it directly for the first byte alone, which it
  // prints itself; later bytes go through Collect so that they show up in the line.
  uint32_t Next() {
    // The mask wraps the offset and works because the RAM size is a power of two. With 8 KB,
    // cursor 0x2001 reads ram[1], and an instruction that starts at 0x1FFF takes its second byte
    // from ram[0].
    uint32_t value = ram[cursor & (kZ80RamSize - 1)];
    // The cursor itself is not wrapped: after 0x1FFF it becomes 0x2000, and the next line shows
    // that address.
    cursor++;
    return value;
  }
  // Reads the next byte and adds it to the byte string.
  uint32_t Collect() {
    uint32_t value = Next();
    // Two digits and a terminator must fit, hence the strict comparison: with 16 characters there
    // is room for seven bytes. The longest forms, such as DD 36 with a displacement and a value,
    // collect three. If the string were full, the byte would still be consumed and returned, just
    // not shown. A value is at most FF, so snprintf returns exactly 2 here.
    if (used + 2 < sizeof bytes) used += std::snprintf(bytes + used, sizeof bytes - used, "%.2X", value);
    return value;
  }
};

// Prints a template with its placeholders filled from the instruction stream.
void Expand(Reader& reader, const std::string& templ, char* out, size_t size) {
  // The '*' is looked for first, and a match ends the function. That is enough because no template
  // mixes '*' with '#'.
  size_t star = templ.find('*');
  if (star != std::string::npos) {
    // The byte is taken from the stream in a statement of its own, before any later one. Two
    // Collect calls inside one argument list could run in either order and swap the operands.
    uint32_t first = reader.Collect();
    std::string rest = templ.substr(star + 1);
    // Searching only the text after the first '*' finds the second placeholder, which the
    // (I%+*h),*h form has: displacement first, then the immediate value.
    size_t second = rest.find('*');
    if (second != std::string::npos) {
      uint32_t next = reader.Collect();
      // The template pieces are passed as arguments and not as the format string, so their
      // characters are copied literally. %hX prints no leading zeros and no sign: displacement 5
      // reads "5h" and FE reads "FEh", not -2.
      std::snprintf(out, size, "%s%hX%s%hX%s", templ.substr(0, star).c_str(), static_cast<unsigned short>(first),
                    rest.substr(0, second).c_str(), static_cast<unsigned short>(next),
                    rest.substr(second + 1).c_str());
    } else {
      // Relative jumps come through here too, and they show the raw offset byte rather than the
      // target: 18 FE gives "JR FEh".
      std::snprintf(out, size, "%s%hX%s", templ.substr(0, star).c_str(), static_cast<unsigned short>(first),
                    rest.c_str());
    }
    return;
  }
  size_t hash = templ.find('#');
  if (hash != std::string::npos) {
    // Low byte first, as the Z80 stores words. The bytes 34 12 give high << 8 | low = 0x1234,
    // while the byte column keeps the stream order "3412".
    uint32_t low = reader.Collect();
    uint32_t high = reader.Collect();
    std::snprintf(out, size, "%s%hX%s", templ.substr(0, hash).c_str(),
                  static_cast<unsigned short>(high << 8 | low), templ.substr(hash + 1).c_str());
    return;
  }
  // No placeholder: the text is complete and no further byte is consumed.
  std::snprintf(out, size, "%s", templ.c_str());
}

}  // namespace

// Every path reads the opcode with Next and all later bytes with Collect, so the cursor ends just
// past the instruction and the byte column matches what was consumed. The returned pointer is the
// caller's own buffer, so nothing is shared between calls.
const char* Z80Disassemble(const uint8_t* ram, uint32_t& cursor, char* text) {
  std::memset(text, 0, kZ80DisasmTextSize);
  // The fields are filled by position, so this list depends on the order of the members in Reader.
  Reader reader{ram, cursor, {}, 0};
  // Saved before the first read, because reading through the reader moves cursor and the line must
  // show where the instruction began.
  uint32_t address = cursor;
  uint32_t first = reader.Next();
  char mnemonic[64] = {};
  switch (first) {
    case 0xCB:
      // The second byte is collected while the arguments are evaluated, so it is already recorded
      // when Expand starts.
      Expand(reader, kZ80CbTemplates[reader.Collect()], mnemonic, sizeof mnemonic);
      break;
    case 0xED:
      Expand(reader, kZ80EdTemplates[reader.Collect()], mnemonic, sizeof mnemonic);
      break;
    case 0xDD:
    case 0xFD: {
      char letter = first == 0xDD ? 'X' : 'Y';
      uint32_t second = reader.Collect();
      // With an index prefix the displacement comes before the operation byte, so the CB table
      // can't be indexed with the byte that follows CB. DD CB 05 C0 reads displacement 05, then
      // operation C0.
      if (second == 0xCB) {
        uint32_t displacement = reader.Collect();
        uint32_t operation = reader.Collect();
        // The indexed address is appended to the plain CB text, and here the displacement has two
        // digits and no 'h': DD CB 05 C0 becomes "SET 0,B, (IX+05)".
        std::snprintf(mnemonic, sizeof mnemonic, "%s, (I%c+%.2X)", kZ80CbTemplates[operation], letter,
                      displacement);
        break;
      }
      // A private copy, because the letter is written into it and the table's string literals must
      // not be modified.
      std::string templ = kZ80IndexTemplates[second];
      // The letter goes in before Expand runs, which knows only '*' and '#'. FD 36 05 7F turns "LD
      // (I%+*h),*h" into "LD (IY+*h),*h" and then into "LD (IY+5h),7Fh".
      for (char& c : templ)
        if (c == '%') c = letter;
      Expand(reader, templ, mnemonic, sizeof mnemonic);
      break;
    }
    default:
      // The four prefix bytes have their own cases above, so the PFX_ entries of this table are
      // not reached from here.
      Expand(reader, kZ80MainTemplates[first], mnemonic, sizeof mnemonic);
      break;
  }
  char head[40];
  // The first byte is printed here and the collected ones follow without spaces, as in "0100:
  // C33412".
  std::snprintf(head, sizeof head, "%.4X: %.2X%s", address, first, reader.bytes);
  // Padding the head keeps the mnemonics in one column. With a four-digit address the longest head
  // is 14 characters, "0100: FD36057F", so at least four spaces remain before the mnemonic.
  std::snprintf(text, kZ80DisasmTextSize, "%-18s%s\n", head, mnemonic);
  return text;
}

// Binds the general form to the emulated machine's live Z80Ram, so the text reflects its contents
// at the moment of the call.
const char* Z80Disassemble(uint32_t& cursor, char* text) { return Z80Disassemble(Z80Ram, cursor, text); }
