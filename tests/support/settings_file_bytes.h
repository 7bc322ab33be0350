#pragma once
// Settings files as bytes, and where the tool looks for them on the simulated machine.
#include <string>
#include <string_view>

inline constexpr std::u16string_view kProgramSettingsFile = u"C:\\Program Files (x86)\\Norvex\\Norvex.ini";
inline constexpr std::u16string_view kProgramTempFile = u"C:\\Program Files (x86)\\Norvex\\Norvex.tmp";
inline constexpr std::u16string_view kDataFolder = u"C:\\users\\root\\AppData\\Roaming\\Norvex";
inline constexpr std::u16string_view kDataSettingsFile = u"C:\\users\\root\\AppData\\Roaming\\Norvex\\Norvex.ini";

// UTF-16 text as little-endian bytes, with the byte-order mark when asked.
inline std::string Utf16Le(std::u16string_view text, bool mark = true) {
  std::string out = mark ? "\xFF\xFE" : "";
  for (char16_t c : text) {
    out += char(c & 0xFF);
    out += char(c >> 8);
  }
  return out;
}

inline std::string Utf16Be(std::u16string_view text) {
  std::string out = "\xFE\xFF";
  for (char16_t c : text) {
    out += char(c >> 8);
    out += char(c & 0xFF);
  }
  return out;
}
