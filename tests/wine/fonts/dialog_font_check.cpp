// Tells which face the dialog font "MS Shell Dlg" resolves to in this Wine prefix, and fails when
// it is not the face that the dialog tests and the screenshots were measured with. Which face that
// is depends on the fonts the machine has, not on the prefix: without the packages named in
// scripts/lib/packages.sh the controls come out about 17% larger, and the dialog tests would fail
// with pixel differences that do not say why.
#include <windows.h>

#include <cstdio>
#include <cwchar>

namespace {
constexpr const wchar_t* kExpectedFace = L"Liberation Sans";
constexpr long kExpectedHeight = 12;  // 8 points at 96 DPI, as a dialog template asks for it
}  // namespace

int main() {
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  HFONT font = CreateFontW(-MulDiv(8, dpi, 72), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                           OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, L"MS Shell Dlg");
  HGDIOBJ previous = SelectObject(screen, font);
  wchar_t face[LF_FACESIZE] = {};
  GetTextFaceW(screen, LF_FACESIZE, face);
  TEXTMETRICW metrics{};
  GetTextMetricsW(screen, &metrics);
  SelectObject(screen, previous);
  DeleteObject(font);
  ReleaseDC(nullptr, screen);

  std::printf("dialog font: \"MS Shell Dlg\" 8 pt at %d DPI is \"%ls\", %ld pixels high\n", dpi, face,
              long(metrics.tmHeight));
  if (dpi == 96 && std::wcscmp(face, kExpectedFace) == 0 && metrics.tmHeight == kExpectedHeight) return 0;
  std::printf(
      "the dialog tests and screenshots expect \"%ls\", %ld pixels high, at 96 DPI: install the fonts "
      "named in scripts/lib/packages.sh (fonts-liberation, fonts-wine)\n",
      kExpectedFace, kExpectedHeight);
  return 1;
}
