// Widths of control texts in "MS Shell Dlg" 8 at 96 DPI, where one horizontal dialog unit is
// 1.5 pixels (dialog base unit 6).
#include <string_view>

#include "platform/win_constants.h"
#include "tools/lngcheck/language_check.h"

namespace {
// Advance widths in pixels of the printable ASCII characters, from the space on.
constexpr unsigned char kAsciiPixels[95] = {
    3, 3, 4, 8, 6, 10, 7, 2, 4, 4, 6, 8, 3, 4, 3, 4,  // space to '/'
    6, 6, 6, 6, 6, 6, 6, 6, 6, 6,                     // digits
    4, 4, 8, 8, 8, 5, 10,                             // ':' to '@'
    6, 6, 6, 7, 6, 5, 7, 7, 4, 4, 6, 5, 8, 7, 7, 6, 7, 6, 6, 6, 7, 6, 10, 6, 6, 6,  // A to Z
    4, 4, 4, 8, 6, 6,                                 // '[' to '`'
    5, 6, 5, 6, 5, 3, 6, 6, 2, 3, 5, 2, 8, 6, 6, 6, 6, 4, 5, 4, 6, 5, 8, 5, 5, 5,  // a to z
    5, 4, 5, 8,                                       // '{' to '~'
};

// The Latin-1 letters drawn as wide as their base letter.
constexpr std::u16string_view kAccented = u"ÀÁÂÃÄÅÇÈÉÊËÌÍÎÏÑÒÓÔÕÖÙÚÛÜÝàáâãäåçèéêëìíîïñòóôõöùúûüýÿ";
constexpr std::string_view kBases = "AAAAAACEEEEIIIINOOOOOUUUUYaaaaaaceeeeiiiinooooouuuuyy";

static_assert(kAccented.size() == kBases.size());

int Pixels(char16_t c) {
  if (c >= 0x20 && c < 0x7F) return kAsciiPixels[c - 0x20];
  size_t accented = kAccented.find(c);
  if (accented != std::u16string_view::npos) return kAsciiPixels[kBases[accented] - 0x20];
  if (c == u'ß') return 6;
  if (c >= 0x05D0 && c <= 0x05EA) return 6;  // Hebrew letters
  if (c >= 0x0591 && c <= 0x05C7) return 0;  // Hebrew points, drawn over the letters
  if (c == u'\u200F' || c == u'\u200E') return 0;  // direction marks
  return 7;
}
}  // namespace

int TextWidthInDialogUnits(std::u16string_view text) {
  int pixels = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'&') {
      if (i + 1 < text.size() && text[i + 1] == u'&') ++i;  // "&&" draws one ampersand
      else continue;                                        // the mnemonic mark draws nothing
    }
    pixels += Pixels(text[i]);
  }
  // Texts measured in screenshots under Wine come out about 5 per cent wider than the table says.
  return (pixels * 21 * 4 + 20 * 6 - 1) / (20 * 6);
}

int TextRoomInDialogUnits(const sim::ControlTemplate& control, int percent) {
  const int width = control.cx * percent / 100;
  if (control.className == u"Button") {
    switch (control.style & win::kBsTypeMask) {
      case win::kBsPushButton:
      case win::kBsDefPushButton:
        return width - 6;  // the button's edges
      case win::kBsGroupBox:
        return width - 12;  // the title starts inside the frame and keeps clear of its end
      default:
        return width - 12;  // check boxes and radio buttons: the box and the gap after it
    }
  }
  if (control.className == u"Static") {
    // A text of several lines wraps at words, which leaves part of each line empty.
    const int lines = control.cy >= 16 ? control.cy / 8 : 1;
    return lines == 1 ? width : lines * width * 4 / 5;
  }
  return width;
}
