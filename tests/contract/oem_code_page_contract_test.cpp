// The console's code page, in which cmd.exe reads a batch file.
#include <string>

#include "contract/contract_machine.h"
#include "platform/code_page.h"

using OemCodePageContract = Contract;

TEST_F(OemCodePageContract, TheConsolePageIs437) { EXPECT_EQ(platform::OemCodePage(), 437u); }

TEST_F(OemCodePageContract, CharactersBecomeTheirBytesOrAPlainQuestionMark) {
  struct Case {
    const WChar* text;
    const char* bytes;
    bool lost;
  } cases[] = {
      {u"a%b C:\\x", "a%b C:\\x", false},
      {u"\u00DC\u00FC\u00E9", "\x9A\x81\x82", false},  // in the page, at other bytes than in 1252
      {u"\u0101", "?", true},                          // no look-alike 'a'
      {u"x\u20ACy", "x?y", true},                      // in 1252, not in 437
      {u"\u2302", "?", true},                          // only a best fit for 0x7F
  };
  for (const auto& c : cases) {
    char out[16] = {};
    bool lost = !c.lost;
    int n = platform::WideToOemChars(c.text, out, 16, &lost);
    EXPECT_EQ(n, int(std::char_traits<char>::length(c.bytes)) + 1);
    EXPECT_EQ(std::string(out), c.bytes);
    EXPECT_EQ(lost, c.lost);
  }
}

TEST_F(OemCodePageContract, AnsiAndOemPagesDifferForUmlauts) {
  char ansi[4], oem[4];
  ASSERT_GT(platform::WideToAnsiChars(u"\u00DC", ansi, 4), 0);
  ASSERT_GT(platform::WideToOemChars(u"\u00DC", oem, 4, nullptr), 0);
  EXPECT_EQ(static_cast<unsigned char>(ansi[0]), 0xDCu);
  EXPECT_EQ(static_cast<unsigned char>(oem[0]), 0x9Au);
}
