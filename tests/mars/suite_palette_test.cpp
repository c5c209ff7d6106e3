// The 240p test suite's palettes: its menu and the first screen of each
// sub-menu, checked in the 32X palette RAM and in the composed picture
// against the colours the suite's own source loads for that screen.
//
// This build of the suite copies a palette at every master V-blank, whether
// one was asked for or not. Its V-blank handler (pri_vbi_handler, at
// 0x060040A0 in SDRAM) was compiled without the test of new_palette: the
// code is
//   060040A8  mov.l  @(pc),r0    ; &new_palette
//   060040AA  bt/s   return      ; T was never set from the pointer
//   060040AC  mov.l  @r0,r1      ; new_palette
// and it is reached from the suite's common interrupt entry (pri_irq,
// 0x060002E4), which loads 0x00F0 into SR ("mov.w @(pc),r2; ldc r2,sr")
// before it calls the level's handler. So T is 0 in the handler whatever the interrupted code
// held, on any SH2: the branch is never taken and, while the SH2s own the
// VDP, all 256 colours are copied from new_palette, which is NULL except
// in the V-blank right after Hw32xSetPalette. The palette then comes from
// the first 768 bytes of the master boot ROM at address 0.
//
// The tests run the build as it is (the copy from address 0 shows), and the
// same build with the missing test put back (a "tst r1,r1" before the
// branch, in the padding after the handler), where every screen holds the
// colours its source loads.
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "core/controller.h"
#include "mars_fixture.h"

namespace {

// ---- The suite's colours, from its source tree --------------------------------

// res/background_w_gillian_pal.bin: the 27 colours DrawMainBGwGillian writes
// (each & 0x7FFF) for the menus.
const uint16_t kGillianPal[] = {
    0x7628, 0x76AC, 0x6500, 0x7584, 0x77BD, 0x6739, 0x4400, 0x0000, 0x1084,
    0x2108, 0x318C, 0x110C, 0x1191, 0x1088, 0x3239, 0x573D, 0x76A8, 0x2235,
    0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000,
};

// res/background_pals.bin: the 27 colours the sound and controller tests
// write (each & 0x7FFF).
const uint16_t kBackgroundPal[] = {
    0x7628, 0x76AC, 0x6500, 0x7584, 0x77BD, 0x6739, 0x4400, 0x0000, 0x1084,
    0x2108, 0x318C, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000,
    0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000,
};

// loadTextPalette and the sound test: colours 205-209 as COLOR(r, g, b),
// which sets bit 15.
const uint16_t kTextPal[] = {0xFFFF, 0x801F, 0x83E0, 0x94A5, 0x8000};

// res/plugergb_pal.bin: colours 0-7 of the 255 that tp_pluge loads (each &
// 0x7FFF) while it shows the full-range levels, as it starts; the rest are 0.
const uint16_t kPlugeRgbPal[] = {0x0000, 0x7FFF, 0x6318, 0x4210, 0x2108, 0x0421, 0x0800, 0x0400};

// res/colorbars_palette.h (colorbars_Palette): R, G, B bytes of colours
// 0-124; the rest are 0. Hw32xSetPalette hands it to the V-blank handler,
// which stores COLOR(R >> 3, G >> 3, B >> 3).
const char kColorbarsRgb[] =
    "00000000000800001000001808000000002100002900003100003910000000004200004A00005218000000005A000800"
    "00006300006B00007321000000007B08080829000000028400028C00029400029C3100000002A50010000002AD0002B5"
    "3900000002BD0002C60002CE0002D64200000002DE0002E70002EF1010100002F74A00000002FF0018005200005A0000"
    "6300000020006B00001818187300007B00000028008400008C00002120219400000030009C0000A50000AD0000003800"
    "B50000292829BD0000C60000CE0000004100D60000313031DE0000E70000004900EF0000F70000393839FF0000005100"
    "0059004241420061004A494A0069000071005251520079005A595A008200636163008A000092006B696B009A00737173"
    "00A2007B797B00AA0000B20084828400BA008C8A8C00C30000CB0094929400D3009C9A9C00DB0000E300A5A2A500EB00"
    "ADAAAD00F300B5B2B500FB00BDBABDC6C3C6CECBCED6D3D6DEDBDEE7E3E7EFEBEFF7F3F7FFFBFF";
// res/donna_pal.h (donna_palette): R, G, B bytes of the 256 colours that the
// drop-shadow test hands to Hw32xSetPalette.
const char kDonnaRgb[] =
    "00000002070B0C0504130505190403220707110F131D0C0B13100E350A091B17152C1314490C0A2517171A1A231D1A1E"
    "33150B1B1A31401212231C0C580C10211E1B46160E5312115C110D6411122724223C201B24253F2A262A402024332425"
    "28273239232633252C31271C312726571C1D4C1F22511E1C5E1C1A2D2D2A701D1A2F2F5D4030183D2F364B2C274C2B30"
    "4A2E1955292C483011403031462F344431273634373D333137343D3735323435443434503D3528782A29812926553818"
    "5837356933355E392F4140564142403E3F754E3E48503E41533E3A5B3B414442454942394343505341314C4242434264"
    "5243254C44319134317A3B334647888B3A39803E3E4A49916B474B654C267A4347734A10594E4F51505E614D47585048"
    "6C4B3E614F3C545155505076614E515A523C6151325152664E4EA1A0413C555754944848A1474659588C5B5B8591513E"
    "8E53555E606E6E5D58735B5F63605F625F745D5DAB815C3368634BB34C4963636674604E6D654394594B845D5E8A6028"
    "70673B9F59457B653CB453527B66488266308463556967A2706F86806D67A069256F6CB673716F7672769F6E3ABE6261"
    "BF6C00BA6A537A7C7991794D7978BF867E4CB772277D7C96967C45937A739B796A9B7E3F947D69B1746EA9797A878664"
    "C7726F878583A3833A8683C7D2765D8B89A3CA7C7B908D8CCA852DAB897ABB856F9A8F86B18E44AE8E51D081809090CE"
    "D68C009E995A9C9966DD8A2F9597B8BE9820A69D58D28C88C39B4ADA9175C09986A4A29FD79493C3A061A2A4C6B5A79A"
    "E2A146DF9E9CD4A957D9A94DD5A790B1B0ADB9B469B5B679EAA68BCEB35FB1B4D9E9B855BEBEBCBEBBE6EAB89EF3BC62"
    "ECBF5ACCC3B6F6C605CDC5E5CFCE81F5C56FFBC1A9F0CA69F8C3A3F9C5ABD6CDE4E0D0BDDBD1C4DAD880F4D0B7FCCEB4"
    "D9D6D9F2D773F7E282FCDCC5ECE1D6EDE6A1EEE2CEE6E6E8ECEC8FF9EA88FBE8D4FAF593FAEFDBFDF4E8FFFF9EFFFFFF"
    "0000004400008800002222884444444444AA6666CC8888888888EEAAAAAAEEEE00EEEEEEFFFFFF000000FFFFFF000000";

uint8_t HexByte(const char* s, size_t i) {
  auto nibble = [](char ch) { return static_cast<uint8_t>(ch <= '9' ? ch - '0' : ch - 'A' + 10); };
  return static_cast<uint8_t>(nibble(s[2 * i]) << 4 | nibble(s[2 * i + 1]));
}

// The V-blank handler's conversion: COLOR(R >> 3, G >> 3, B >> 3).
uint16_t HandlerColor(uint8_t r, uint8_t g, uint8_t b) {
  return static_cast<uint16_t>(0x8000 | (r >> 3) | (g >> 3) << 5 | (b >> 3) << 10);
}

// What the screen's source puts in the palette RAM: entry -> colour.
using Palette = std::vector<std::pair<int, uint16_t>>;

Palette Entries(int first, const uint16_t* colours, int n, uint16_t mask) {
  Palette p;
  for (int i = 0; i < n; ++i) p.push_back({first + i, static_cast<uint16_t>(colours[i] & mask)});
  return p;
}
Palette Join(Palette a, const Palette& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
Palette FromRgb(const char* hex) {
  const size_t n = std::strlen(hex) / 6;
  Palette p;
  for (int i = 0; i < 256; ++i) {
    const size_t k = static_cast<size_t>(i);
    p.push_back({i, k < n ? HandlerColor(HexByte(hex, 3 * k), HexByte(hex, 3 * k + 1), HexByte(hex, 3 * k + 2))
                          : HandlerColor(0, 0, 0)});
  }
  return p;
}
Palette Pluge() {
  Palette p = Entries(0, kPlugeRgbPal, 8, 0x7FFF);
  for (int i = 8; i < 255; ++i) p.push_back({i, 0});
  return p;
}

struct Screen {
  const char* name;
  std::vector<uint32_t ControllerPort::*> presses;  // from the main menu
  Palette palette;
  int rewrites;  // its loop writes colours 205-209 again in every pass (1), and 0-26 too (2)
};

std::vector<Screen> Screens() {
  using P = ControllerPort;
  const Palette menu = Join(Entries(0, kGillianPal, 27, 0x7FFF), Entries(205, kTextPal, 5, 0xFFFF));
  return {
      {"main menu", {}, menu, 2},
      {"PLUGE (test patterns, first)", {&P::A, &P::A}, Pluge(), 0},
      {"colour bars (test patterns, second)", {&P::A, &P::Down, &P::A}, FromRgb(kColorbarsRgb), 0},
      {"drop shadow (video tests, first)", {&P::Down, &P::A, &P::A}, FromRgb(kDonnaRgb), 0},
      {"sound test (audio tests, first)",
       {&P::Down, &P::Down, &P::A, &P::A},
       Join(Entries(0, kBackgroundPal, 27, 0x7FFF), Entries(205, kTextPal, 5, 0xFFFF)),
       0},
      {"controller test (hardware tools, first)",
       {&P::Down, &P::Down, &P::Down, &P::A, &P::A},
       Join(Entries(0, kBackgroundPal, 27, 0x7FFF), Entries(205, kTextPal, 5, 0xFFFF)),
       1},
  };
}

// The suite's SDRAM block starts at this cartridge offset (its 32X header).
constexpr uint32_t kSdramImage = 0x1C30C0;
uint32_t RomOffset(uint32_t sdram) { return kSdramImage + (sdram - 0x06000000); }

// Puts the test of new_palette back into the handler: the BT/S at 060040AA
// becomes a BRA to 060041A4 (zero padding before the next function) with
// the same slot, and there "tst r1,r1; bt return; bra 060040AE; nop".
bool RestoreHandlerTest() {
  uint8_t* branch = MarsRomImage + RomOffset(0x060040AA);
  uint8_t* pad = MarsRomImage + RomOffset(0x060041A4);
  const uint8_t before[] = {0x8D, 0x6F, 0x61, 0x02};
  const uint8_t zeros[8] = {};
  if (std::memcmp(branch, before, 4) != 0 || std::memcmp(pad, zeros, 8) != 0) return false;
  const uint8_t jump[] = {0xA0, 0x7B, 0x61, 0x02};
  const uint8_t test[] = {0x21, 0x18, 0x89, 0xF1, 0xAF, 0x81, 0x00, 0x09};
  std::memcpy(branch, jump, sizeof jump);
  std::memcpy(pad, test, sizeof test);
  return true;
}

using mars_test::RunFrames;

class SuitePalette : public mars_test::SuiteFixture {
 protected:
  // Starts the suite and walks from its menu to the screen.
  static void Reach(const Screen& s, bool restoreTest) {
    ASSERT_TRUE(mars_test::Start(mars_test::SuiteRom())) << RomLoadError;
    if (restoreTest) {
      ASSERT_TRUE(RestoreHandlerTest()) << "not the build these tests know";
    }
    RunFrames(301);
    for (uint32_t ControllerPort::*button : s.presses) mars_test::Press(button);
    RunFrames(60);
  }
  // The colours of the 32X picture area of the composed frame.
  static std::set<uint32_t> FrameColours() {
    std::set<uint32_t> out;
    for (uint32_t line = 0; line < 224; ++line)
      for (uint32_t x = 0; x < 320; ++x) out.insert(FrameBuffer32[line * kLineBufferWidth + 8 + x]);
    return out;
  }
};

TEST_F(SuitePalette, EachScreenHoldsTheColoursItsSourceLoads) {
  std::vector<std::vector<uint32_t>> pictures;
  for (const Screen& s : Screens()) {
    SCOPED_TRACE(s.name);
    Reach(s, true);
    pictures.push_back(mars_test::Picture());
    std::set<uint32_t> allowed;
    for (const auto& [entry, colour] : s.palette) allowed.insert(MarsColorTable32[colour]);
    std::set<uint32_t> first;
    // Once drawn, every frame shows the same colours: no alternation.
    for (int f = 0; f < 60; ++f) {
      FrameRender();
      int wrong = 0;
      for (const auto& [entry, colour] : s.palette) {
        if (MarsPalette.Raw[entry] == colour) continue;
        if (++wrong <= 3) {
          ADD_FAILURE() << "frame " << f << ": colour " << entry << " is " << std::hex << MarsPalette.Raw[entry]
                        << ", the source loads " << colour;
        }
      }
      const std::set<uint32_t> colours = FrameColours();
      for (uint32_t c : colours) EXPECT_TRUE(allowed.count(c)) << "frame " << f << ": colour " << std::hex << c;
      if (f == 0) first = colours;
      EXPECT_EQ(colours, first) << "frame " << f;
      if (wrong || colours != first) break;
    }
  }
  EXPECT_EQ(mars_test::WriteMosaic(mars_test::PictureDir() / "32x-240p-suite-restored.png", pictures, 3), "");
}

// The build as it is: at every V-blank the handler copies 256 colours from
// address 0 (the master boot ROM), over whatever the screen loaded.
TEST_F(SuitePalette, ThisBuildCopiesThePaletteFromTheBootRomAtEveryVBlank) {
  auto fromBoot = [](int entry) {
    const uint8_t* b = MarsBootRoms.Master + 3 * entry;
    return HandlerColor(b[0], b[1], b[2]);
  };
  std::vector<std::vector<uint32_t>> pictures;
  for (const Screen& s : Screens()) {
    SCOPED_TRACE(s.name);
    Reach(s, false);
    pictures.push_back(mars_test::Picture());
    for (int f = 0; f < 3; ++f) {
      MarsPaletteWrite(100, 0x1234);  // gone by the end of the next V-blank
      RunFrames(2);
      for (int entry = 27; entry < 205; ++entry)
        ASSERT_EQ(MarsPalette.Raw[entry], fromBoot(entry)) << "frame " << f << ", colour " << entry;
    }
    // What the loop does not write again holds the copy, not the colours
    // the screen loaded.
    int differs = 0;
    for (const auto& [entry, colour] : s.palette) {
      if (s.rewrites >= 1 && entry >= 205 && entry <= 209) continue;
      if (s.rewrites >= 2 && entry <= 26) continue;
      EXPECT_EQ(MarsPalette.Raw[entry], fromBoot(entry)) << "colour " << entry;
      differs += colour != fromBoot(entry);
    }
    if (s.rewrites < 2) {
      EXPECT_GT(differs, 0);
    }
  }
  EXPECT_EQ(mars_test::WriteMosaic(mars_test::PictureDir() / "32x-240p-suite-screens.png", pictures, 3), "");
}

}  // namespace
