#pragma once
// Shell links (".lnk" files) through the shell's COM object: IShellLinkW with its IPersistFile.
// Each call is one COM call and answers its HRESULT unchanged.
#include <cstdint>

#include "platform/utf16.h"

namespace platform {
using HResult = int32_t;
inline bool Succeeded(HResult result) { return result >= 0; }

using ShellLinkObject = void*;    // an IShellLinkW
using PersistFileObject = void*;  // the IPersistFile of a shell link

// CoCreateInstance(CLSID_ShellLink, no outer object, CLSCTX_INPROC_SERVER, IID_IShellLinkW).
// COM must be initialised on the thread; *link is null on failure.
HResult CreateShellLink(ShellLinkObject* link);
// QueryInterface(IID_IPersistFile); *file is null on failure.
HResult QueryPersistFile(ShellLinkObject link, PersistFileObject* file);
// IUnknown::Release: the references left.
uint32_t ReleaseShellLink(ShellLinkObject link);
uint32_t ReleasePersistFile(PersistFileObject file);

// IPersistFile::Load(name, mode): the link's properties become the file's.
HResult LoadLinkFile(PersistFileObject file, const WChar* name, uint32_t mode);
// IPersistFile::Save(name, remember).
HResult SaveLinkFile(PersistFileObject file, const WChar* name, bool remember);

// IShellLinkW setters.
HResult SetLinkPath(ShellLinkObject link, const WChar* target);
HResult SetLinkDescription(ShellLinkObject link, const WChar* text);
HResult SetLinkIconLocation(ShellLinkObject link, const WChar* path, int index);
HResult SetLinkArguments(ShellLinkObject link, const WChar* text);
HResult SetLinkWorkingDirectory(ShellLinkObject link, const WChar* folder);

// IShellLinkW getters into out, `capacity` characters.
// GetPath(out, capacity, no find data, SLGP_RAWPATH): S_FALSE with out empty when there is none.
HResult GetLinkPath(ShellLinkObject link, WChar* out, int capacity);
HResult GetLinkDescription(ShellLinkObject link, WChar* out, int capacity);
HResult GetLinkIconLocation(ShellLinkObject link, WChar* out, int capacity, int* index);
HResult GetLinkArguments(ShellLinkObject link, WChar* out, int capacity);
HResult GetLinkWorkingDirectory(ShellLinkObject link, WChar* out, int capacity);
}  // namespace platform
