#include "settings/settings_format.h"

namespace {
constexpr std::u16string_view kBinaryMark = u"bin:";

bool IsAsciiLetter(WChar c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

void AppendUnits(std::string& out, std::u16string_view text) {
  size_t at = out.size();
  out.resize(at + 2 * text.size());
  for (WChar c : text) {
    out[at++] = char(c & 0xFF);
    out[at++] = char(c >> 8);
  }
}
}  // namespace

bool ParseSettingsLine(std::u16string_view line, SettingsLine& out) {
  if (line.empty() || !IsAsciiLetter(line[0])) return false;
  size_t equals = line.find(u'=');
  if (equals == line.npos) return false;
  out.name = line.substr(0, equals);
  std::u16string_view value = line.substr(equals + 1);
  if (value.starts_with(u'"')) {
    value.remove_prefix(1);
    if (value.ends_with(u'"')) value.remove_suffix(1);
    out.kind = SettingsKind::String;
  } else if (value.starts_with(kBinaryMark)) {
    value.remove_prefix(kBinaryMark.size());
    out.kind = SettingsKind::Binary;
  } else {
    out.kind = SettingsKind::Plain;
  }
  out.text = value;
  return true;
}

std::string FormatSettingsFile(const SettingsEntries& entries) {
  size_t units = 1;
  for (const auto& [name, value] : entries) units += name.size() + value.text.size() + 8;
  std::string out;
  out.reserve(2 * units);
  AppendUnits(out, u"\xFEFF");
  for (const auto& [name, value] : entries) {
    AppendUnits(out, name);
    AppendUnits(out, u"=");
    if (value.kind == SettingsKind::String) AppendUnits(out, u"\"");
    if (value.kind == SettingsKind::Binary) AppendUnits(out, kBinaryMark);
    AppendUnits(out, value.text);
    if (value.kind == SettingsKind::String) AppendUnits(out, u"\"");
    AppendUnits(out, u"\r\n");
  }
  return out;
}
