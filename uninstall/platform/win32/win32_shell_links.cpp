/*
 * Exposes the shell link COM object through opaque handles, and each handle holds its own
 * reference. The order of use is CreateShellLink, then QueryPersistFile on it, then Load or the
 * setters and getters, then Save. ReleasePersistFile and ReleaseShellLink come last. COM must
 * already be started on the thread, as ComStart does. Every call returns the object's HRESULT
 * unchanged.
 */
#include "platform/shell_links.h"
#include "platform/win32/win32_text.h"

#include <objbase.h>
#include <objidl.h>
#include <shlobj.h>

namespace platform {
namespace {
IShellLinkW* Link(ShellLinkObject link) { return static_cast<IShellLinkW*>(link); }
IPersistFile* Persist(PersistFileObject file) { return static_cast<IPersistFile*>(file); }
}  // namespace

HResult CreateShellLink(ShellLinkObject* link) {
  *link = nullptr;
  // The pointer was set to null first, so a failed creation never leaves a stale value.
  return ::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW, link);
}

HResult QueryPersistFile(ShellLinkObject link, PersistFileObject* file) {
  *file = nullptr;
  return Link(link)->QueryInterface(IID_IPersistFile, file);
}

// Returns the reference count that remains.
uint32_t ReleaseShellLink(ShellLinkObject link) { return Link(link)->Release(); }
uint32_t ReleasePersistFile(PersistFileObject file) { return Persist(file)->Release(); }

// mode is an STGM access mode, passed on to IPersistFile::Load.
HResult LoadLinkFile(PersistFileObject file, const WChar* name, uint32_t mode) {
  return Persist(file)->Load(Wide(name), mode);
}

HResult SaveLinkFile(PersistFileObject file, const WChar* name, bool remember) {
  // With remember set, the object takes name as its current file.
  return Persist(file)->Save(Wide(name), remember ? TRUE : FALSE);
}

HResult SetLinkPath(ShellLinkObject link, const WChar* target) { return Link(link)->SetPath(Wide(target)); }
HResult SetLinkDescription(ShellLinkObject link, const WChar* text) {
  return Link(link)->SetDescription(Wide(text));
}
HResult SetLinkIconLocation(ShellLinkObject link, const WChar* path, int index) {
  return Link(link)->SetIconLocation(Wide(path), index);
}
HResult SetLinkArguments(ShellLinkObject link, const WChar* text) { return Link(link)->SetArguments(Wide(text)); }
HResult SetLinkWorkingDirectory(ShellLinkObject link, const WChar* folder) {
  return Link(link)->SetWorkingDirectory(Wide(folder));
}

HResult GetLinkPath(ShellLinkObject link, WChar* out, int capacity) {
  // SLGP_RAWPATH returns the target as stored, without expanding environment variables.
  return Link(link)->GetPath(Wide(out), capacity, nullptr, SLGP_RAWPATH);
}
HResult GetLinkDescription(ShellLinkObject link, WChar* out, int capacity) {
  return Link(link)->GetDescription(Wide(out), capacity);
}
HResult GetLinkIconLocation(ShellLinkObject link, WChar* out, int capacity, int* index) {
  return Link(link)->GetIconLocation(Wide(out), capacity, index);
}
HResult GetLinkArguments(ShellLinkObject link, WChar* out, int capacity) {
  return Link(link)->GetArguments(Wide(out), capacity);
}
HResult GetLinkWorkingDirectory(ShellLinkObject link, WChar* out, int capacity) {
  return Link(link)->GetWorkingDirectory(Wide(out), capacity);
}
}  // namespace platform
