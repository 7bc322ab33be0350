#include "lang/dialog_localisation.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "common/format.h"
#include "common/strings.h"
#include "lang/language_file.h"
#include "lang/string_key_table.h"
#include "lang/string_lookup.h"
#include "platform/dialogs.h"
#include "platform/win_constants.h"

namespace {
constexpr size_t kKeyCapacity = 80;
constexpr size_t kScaleCapacity = 512;
constexpr int kMaxChildren = 512;

// An optional minus sign and the digits up to the first other character, as a 32-bit integer.
int32_t LeadingNumber(const WChar* s) {
  bool negative = *s == u'-';
  if (negative) ++s;
  uint32_t value = 0;
  for (; IsDecimalDigit(*s); ++s) value = value * 10 + uint32_t(*s - u'0');
  return int32_t(negative ? 0u - value : value);
}

// A translator's percentage may be absurd: the products are taken in 64 bits and kept within
// what a window coordinate can hold.
int32_t Scaled(int64_t value, int percent) {
  return int32_t(std::clamp<int64_t>(value * percent / 100, INT32_MIN, INT32_MAX));
}

int32_t Clamped(int64_t value) { return int32_t(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX)); }

bool IsDropDownCombo(platform::WindowHandle child) {
  WChar className[kPathCapacity];
  platform::WindowClassName(child, className, int(kPathCapacity));
  return CompareNoCase(className, u"COMBOBOX") == 0 &&
         (uint32_t(platform::WindowLong(child, win::kGwlStyle)) & win::kCbsTypeMask) != win::kCbsSimple;
}
}  // namespace

bool GetDialogText(const WChar* dialogName, const WChar* item, WChar* out, size_t capacity) {
  WChar key[kKeyCapacity];
  FormatString(key, kKeyCapacity, u"$%s:%s", dialogName, item);
  char ansiKey[kKeyCapacity];
  WideToAnsi(key, ansiKey, kKeyCapacity);
  return Language().GetText(ansiKey, out, capacity);
}

bool GetDialogScale(const WChar* dialogName, int& sx, int& sy) {
  WChar value[kScaleCapacity];
  return GetDialogText(dialogName, u"SIZE", value, kScaleCapacity) && ParseDialogScale(value, sx, sy);
}

bool ParseDialogScale(const WChar* value, int& sx, int& sy) {
  const WChar* star = value;
  while (*star && *star != u'*') ++star;
  if (*star == 0) return false;
  sx = LeadingNumber(value);
  sy = LeadingNumber(star + 1);
  return sx > 0 && sy > 0 && !(sx == 100 && sy == 100);
}

namespace {
struct Placement {
  platform::WindowHandle control;
  int32_t x, y, cx, cy;
};

// Where each control goes, scaled, in its dialog's client coordinates. Measured before the dialog
// itself changes size: the offsets from the client area's left edge (from its right edge in a
// mirrored dialog, whose client coordinates run from there) do not depend on how the system
// moves the controls of a window that changes size.
int PlanControls(platform::WindowHandle dialog, const platform::Rect& window, int64_t frameWidth,
                 int64_t frameHeight, int sx, int sy, Placement* plan) {
  bool mirrored = (uint32_t(platform::WindowLong(dialog, win::kGwlExStyle)) & win::kWsExLayoutRtl) != 0;
  int32_t edge = platform::SystemMetric(win::kSmCyDlgFrame);
  platform::WindowHandle first = platform::RelatedWindow(dialog, win::kGwChild);
  platform::WindowHandle child = first;
  int count = 0;
  while (child && count < kMaxChildren) {
    platform::Rect r;
    platform::WindowRect(child, r);
    int64_t left = mirrored ? int64_t(window.right) - frameWidth / 2 - r.right
                            : int64_t(r.left) - frameWidth / 2 - window.left;
    Placement& p = plan[count++];
    p.control = child;
    p.x = Scaled(left, sx);
    p.y = Scaled(int64_t(r.top) - (frameHeight - edge) - window.top, sy);
    p.cx = Scaled(int64_t(r.right) - r.left, sx);
    p.cy = Scaled(int64_t(r.bottom) - r.top, sy);
    if (IsDropDownCombo(child)) {
      // The height asked of a drop-down combo box includes its list's.
      platform::Rect dropped{};
      platform::SendWindowMessage(child, win::kCbGetDroppedControlRect, 0, reinterpret_cast<intptr_t>(&dropped));
      p.cy = Clamped(int64_t(p.cy) + Scaled(int64_t(dropped.bottom) - dropped.top, sy));
    }
    child = platform::RelatedWindow(child, win::kGwHwndNext);
    if (child == first) break;
  }
  return count;
}
}  // namespace

void LocaliseDialog(platform::WindowHandle dialog, const WChar* dialogName, bool keepFrame) {
  WChar widePrefix[kKeyCapacity];
  FormatString(widePrefix, kKeyCapacity, u"$%s:", dialogName);
  char prefix[kKeyCapacity];
  WideToAnsi(widePrefix, prefix, kKeyCapacity);
  size_t prefixLength = std::strlen(prefix);
  WChar text[kMessageCapacity];
  for (const StringKeyRow& row : StringKeyTable()) {
    if (row.id == 0 || std::strncmp(row.key, prefix, prefixLength) != 0) continue;
    if (Language().GetText(row.key, text, kMessageCapacity)) platform::SetItemText(dialog, int(row.id), text);
  }

  int sx = 100, sy = 100;
  bool scale = GetDialogScale(dialogName, sx, sy);
  platform::Rect window, client;
  platform::WindowRect(dialog, window);
  platform::ClientRect(dialog, client);
  // Sizes are right minus left: a rectangle's right and bottom lie outside it.
  int64_t width = int64_t(window.right) - window.left, height = int64_t(window.bottom) - window.top;
  int64_t frameWidth = width - client.right, frameHeight = height - client.bottom;
  Placement plan[kMaxChildren];
  int planned = scale ? PlanControls(dialog, window, frameWidth, frameHeight, sx, sy, plan) : 0;

  if (!keepFrame) {
    if (scale) {
      int32_t newWidth = Clamped(Scaled(client.right, sx) + frameWidth);
      int32_t newHeight = Clamped(Scaled(client.bottom, sy) + frameHeight);
      int32_t x = std::max<int32_t>(0, Clamped(window.left + (width - newWidth) / 2));
      int32_t y = std::max<int32_t>(0, Clamped(window.top + (height - newHeight) / 2));
      uint32_t flags = win::kSwpNoZOrder | win::kSwpNoOwnerZOrder;
      // A centred dialog stays centred on its old centre; any other keeps its top-left corner.
      if (!(uint32_t(platform::WindowLong(dialog, win::kGwlStyle)) & win::kDsCenter)) flags |= win::kSwpNoMove;
      platform::PlaceWindow(dialog, nullptr, x, y, newWidth, newHeight, flags);
    }
    if (GetDialogText(dialogName, u"CAPTION", text, kMessageCapacity)) platform::SetWindowTitle(dialog, text);
  }
  for (int i = 0; i < planned; ++i)
    platform::PlaceWindow(plan[i].control, nullptr, plan[i].x, plan[i].y, plan[i].cx, plan[i].cy,
                          win::kSwpNoZOrder | win::kSwpNoOwnerZOrder);
}

void ApplyRtlStyle(platform::WindowHandle window) {
  if (!IsRightToLeft()) return;
  uint32_t style = uint32_t(platform::WindowLong(window, win::kGwlExStyle));
  platform::ChangeWindowLong(window, win::kGwlExStyle, int32_t(style | win::kWsExLayoutRtl));
}

void KeepLeftToRight(platform::WindowHandle control) {
  if (!IsRightToLeft()) return;
  uint32_t style = uint32_t(platform::WindowLong(control, win::kGwlExStyle));
  platform::ChangeWindowLong(control, win::kGwlExStyle, int32_t(style & ~(win::kWsExLayoutRtl | win::kWsExRtlReading)));
}
