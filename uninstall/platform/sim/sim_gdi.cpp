/*
 * Simulates screen metrics, fonts, icon lookup, OLE and COM start and stop, process exit and
 * layout direction against the fields of sim::machine(). Each entry point first lets
 * sim::detail::Fails refuse it, then records any follow-up calls with Enter and reads or sets the
 * matching machine field.
 */
#include "platform/gdi.h"
#include "platform/last_error.h"
#include "platform/locale.h"
#include "platform/process.h"
#include "platform/sim/sim.h"
#include "platform/win_constants.h"

namespace platform {
int ScreenPixelsPerInchY() {
  if (sim::detail::Fails("GetDC")) return 0;
  // With no screen DPI set, the call answers 0 after GetDC, and GetDeviceCaps and ReleaseDC are
  // not recorded.
  if (sim::machine().screenDpi == 0) return 0;
  sim::detail::Enter("GetDeviceCaps");
  sim::detail::Enter("ReleaseDC");
  return sim::machine().screenDpi;
}

FontHandle CreateFontOf(int height, int weight, const WChar* face) {
  if (sim::detail::Fails("CreateFontW")) return nullptr;
  auto& fonts = sim::machine().fonts;
  // Fonts are marked deleted but never removed, so numbering by the list's size keeps every handle
  // distinct.
  void* handle = reinterpret_cast<void*>(uintptr_t(0x0A000000 + fonts.size() + 1));
  fonts.push_back({handle, height, weight, face ? face : u""});
  return handle;
}

bool DeleteGdiObject(void* object) {
  if (sim::detail::Fails("DeleteObject")) return false;
  for (auto& f : sim::machine().fonts)
    if (f.handle == object && !f.deleted) return f.deleted = true;
  return false;
}

IconHandle LoadIconResource(ModuleHandle module, const WChar* name) {
  if (sim::detail::Fails("LoadIconW")) return nullptr;
  const sim::Module* m = sim::FindModule(module);
  constexpr uint32_t kGroupIcon = 14;
  if (m)
    for (const auto& r : m->resources)
      if (r.type == kGroupIcon && CompareStringUser(win::kNormIgnoreCase, r.name.c_str(), -1, name, -1) == win::kCstrEqual)
        return const_cast<sim::Resource*>(&r);
  SetLastErrorCode(win::kErrorResourceNameNotFound);
  return nullptr;
}

bool OleStart() {
  if (sim::detail::Fails("OleInitialize")) return false;
  sim::machine().oleStarted = true;
  return true;
}

void OleStop() {
  sim::detail::Enter("OleUninitialize");
  sim::machine().oleStarted = false;
}

bool ComStart() {
  if (sim::detail::Fails("CoInitializeEx")) return false;
  sim::machine().comStarted = true;
  return true;
}

void ComStop() {
  sim::detail::Enter("CoUninitialize");
  sim::machine().comStarted = false;
}

void EndProcess(uint32_t status) {
  sim::detail::Enter("ExitProcess");
  // Throws instead of exiting, so a test can catch the status and go on.
  throw sim::ProcessEnded{status};
}

bool SetDefaultLayoutRightToLeft() {
  if (sim::detail::Fails("SetProcessDefaultLayout")) return false;
  sim::machine().layoutRightToLeft = true;
  return true;
}
}  // namespace platform
