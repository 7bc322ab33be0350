/*
 * Gathers facts about the running system: its version numbers, whether this process runs under
 * WOW64, and the operating system names that WMI reports. Bstr and Com own their resources for the
 * length of a scope, so each early return in the WMI query frees what was made so far. The WMI
 * query needs COM started on the thread, as ComStart does.
 */
#include "platform/win32/win32_text.h"

#include <oleauto.h>
#include <wbemidl.h>

#include "platform/program.h"
#include "platform/version_facts.h"

namespace platform {
bool QueryOsVersion(OsVersion& v) {
  OSVERSIONINFOEXW info{};
  info.dwOSVersionInfoSize = sizeof(info);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  // Because the structure is sized as the EX form, the call also fills the service pack fields.
  if (!::GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&info))) return false;
#pragma GCC diagnostic pop
  v = {info.dwMajorVersion, info.dwMinorVersion, info.dwBuildNumber, info.dwPlatformId,
       info.wServicePackMajor};
  return true;
}

Wow64Answer QueryWow64Process() {
  using IsWow64ProcessFn = BOOL(WINAPI*)(HANDLE, PBOOL);
  HMODULE kernel = ::GetModuleHandleW(L"kernel32");
  auto fn = kernel ? reinterpret_cast<IsWow64ProcessFn>(
                         reinterpret_cast<void*>(::GetProcAddress(kernel, "IsWow64Process")))
                   : nullptr;
  // Unavailable and Failed stay separate from No, so callers can tell a missing function from a
  // failed call.
  if (!fn) return Wow64Answer::Unavailable;
  BOOL wow64 = FALSE;
  if (!fn(::GetCurrentProcess(), &wow64)) return Wow64Answer::Failed;
  return wow64 ? Wow64Answer::Yes : Wow64Answer::No;
}

namespace {
// A BSTR that cannot be allocated is an out-of-memory condition of the whole query: the run's
// out-of-memory exit, not a failed query.
struct Bstr {
  BSTR s;
  explicit Bstr(const wchar_t* text) : s(::SysAllocString(text)) {
    if (!s) EndOutOfMemory();
  }
  Bstr(const Bstr&) = delete;
  Bstr& operator=(const Bstr&) = delete;
  ~Bstr() { ::SysFreeString(s); }
};

// The owner of one COM interface pointer: released when the owner goes.
template <typename T>
struct Com {
  T* p = nullptr;
  Com() = default;
  Com(const Com&) = delete;
  Com& operator=(const Com&) = delete;
  ~Com() {
    if (p) p->Release();
  }
  // Hands the pointer's address to a creating call. It must be empty then, since an old pointer
  // would be overwritten without a release.
  void** Out() { return reinterpret_cast<void**>(&p); }
};
}  // namespace

bool QueryOperatingSystemNames(std::vector<std::u16string>& names) {
  Com<IWbemLocator> locator;
  if (FAILED(::CoCreateInstance(CLSID_WbemLocator, nullptr, CLSCTX_INPROC_SERVER, IID_IWbemLocator, locator.Out())))
    return false;
  Com<IWbemServices> services;
  Bstr ns(L"ROOT\\CIMV2");
  if (FAILED(locator.p->ConnectServer(ns.s, nullptr, nullptr, nullptr, 0, nullptr, nullptr, &services.p)))
    return false;
  // Sets impersonation on the proxy, which WMI needs before the query can run.
  if (FAILED(::CoSetProxyBlanket(services.p, RPC_C_AUTHN_WINNT, RPC_C_AUTHZ_NONE, nullptr, RPC_C_AUTHN_LEVEL_CALL,
                                 RPC_C_IMP_LEVEL_IMPERSONATE, nullptr, EOAC_NONE)))
    return false;
  Com<IEnumWbemClassObject> objects;
  Bstr language(L"WQL");
  Bstr query(L"SELECT * FROM Win32_OperatingSystem");
  if (FAILED(services.p->ExecQuery(language.s, query.s, WBEM_FLAG_FORWARD_ONLY | WBEM_FLAG_RETURN_IMMEDIATELY,
                                   nullptr, &objects.p)))
    return false;
  for (;;) {
    Com<IWbemClassObject> object;
    ULONG returned = 0;
    // Each turn takes one object, and the loop ends when none comes back. An object whose Name is
    // not a string is skipped without ending the query.
    objects.p->Next(WBEM_INFINITE, 1, &object.p, &returned);
    if (returned == 0 || !object.p) break;
    VARIANT value;
    ::VariantInit(&value);
    if (SUCCEEDED(object.p->Get(L"Name", 0, &value, nullptr, nullptr)) && value.vt == VT_BSTR && value.bstrVal)
      names.emplace_back(Sys(value.bstrVal));
    ::VariantClear(&value);
  }
  return true;
}
}  // namespace platform
