// 8.3 aliases of long names, as GetShortPathNameW reports them.
#include <string>

#include "platform/sim/sim_file_system.h"

namespace sim::fs {
namespace {
bool IsShortNameChar(char16_t c) {
  return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') ||
         std::u16string_view(u"!#$%&'()-@^_`{}~").find(c) != std::u16string_view::npos;
}

// Upper-case 8.3 characters; anything else but blanks and dots becomes '_'.
std::u16string Squeeze(std::u16string_view part, size_t limit) {
  std::u16string out;
  for (char16_t c : part) {
    // The limit counts kept characters, so skipped blanks and dots do not use it up: "a b.c d"
    // with limit 6 gives "ABCD".
    if (out.size() == limit) break;
    if (c == u' ' || c == u'.') continue;
    if (!IsShortNameChar(c)) c = u'_';
    out += c >= u'a' && c <= u'z' ? char16_t(c - 32) : c;
  }
  return out;
}
}  // namespace

// A name needs a base of one to eight characters and, after a dot, one to three characters; a
// second dot fails because '.' is not an allowed character.
bool IsShortName(std::u16string_view name) {
  size_t dot = name.find(u'.');
  std::u16string_view base = name.substr(0, dot);
  std::u16string_view ext = dot == std::u16string_view::npos ? std::u16string_view() : name.substr(dot + 1);
  if (base.empty() || base.size() > 8 || ext.size() > 3) return false;
  if (dot != std::u16string_view::npos && ext.empty()) return false;
  for (char16_t c : base)
    if (!IsShortNameChar(c)) return false;
  for (char16_t c : ext)
    if (!IsShortNameChar(c)) return false;
  return true;
}

// Otherwise an alias is built from six squeezed base characters, the extension after the last dot
// and the first free ~n number, and it is stored in shortName so later calls return the same
// alias.
std::u16string ShortNameOf(const Node& folder, const Node& child) {
  if (IsShortName(child.name)) return child.name;
  if (!child.shortName.empty()) return child.shortName;
  std::u16string_view name = child.name;
  size_t dot = name.find_last_of(u'.');
  std::u16string base = Squeeze(name.substr(0, dot), 6);
  std::u16string ext = dot == std::u16string_view::npos ? u"" : Squeeze(name.substr(dot + 1), 3);
  if (base.empty()) base = u"_";
  // An alias is compared by SameName against the long and short names of every child, the child
  // itself included.
  auto taken = [&](const std::u16string& alias) {
    for (const auto& c : folder.children)
      if (SameName(c->name, alias) || SameName(c->shortName, alias)) return true;
    return false;
  };
  for (int n = 1;; ++n) {
    std::u16string number = u"~" + std::u16string(1, char16_t(u'0' + n % 10));
    if (n >= 10) number = u"~" + std::u16string(1, char16_t(u'0' + n / 10)) + number.substr(1);
    // For example, "Program Files" gives "PROGRA~1"; from n = 10 the number takes three
    // characters, so the alias becomes "PROGR~10".
    std::u16string alias = base.substr(0, 8 - number.size()) + number + (ext.empty() ? u"" : u"." + ext);
    if (!taken(alias)) {
      child.shortName = alias;
      return alias;
    }
  }
}
}  // namespace sim::fs
