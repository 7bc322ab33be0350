/*
 * Filters a text in place into a file name: kept characters slide left over removed ones, then
 * trailing dots and blanks are cut off.
 */
#include "common/file_names.h"

namespace {
bool IsForbidden(WChar c) {
  if (c < 0x20) return true;
  for (WChar f : u"\\/:*?\"<>|")
    if (f != 0 && c == f) return true;
  return false;
}
}  // namespace

bool MakeFileName(WChar* text) {
  WChar* out = text;
  for (const WChar* in = text; *in; ++in)
    if (!IsForbidden(*in)) *out++ = *in;
  while (out > text && (out[-1] == u'.' || out[-1] == u' ')) --out;
  *out = 0;
  return out != text;
}
