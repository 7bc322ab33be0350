#include "platform/win32/win32_text.h"

#include <oleauto.h>
#include <wbemidl.h>

#include "platform/version_facts.h"

namespace platform {
bool QueryOsVersion(OsVersion& v) {
  OSVERSIONINFOEXW info{};
  info.dwOSVersionInfoSize = sizeof(info);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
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
  if (!fn) return Wow64Answer::Unavailable;
  BOOL wow64 = FALSE;
  if (!fn(::GetCurrentProcess(), &wow64)) return Wow64Answer::Failed;
  return wow64 ? Wow64Answer::Yes : Wow64Answer::No;
}

namespace {
// A BSTR that cannot be allocated is an out-of-memory condition of the whole query.
struct Bstr {
  BSTR s;
  explicit Bstr(const wchar_t* text) : s(::SysAllocString(text)) {}
  ~Bstr() { ::SysFreeString(s); }
};

template <typename T>
void Release(T*& p) {
  if (p) p->Release();
  p = nullptr;
}
}  // namespace

bool QueryOperatingSystemNames(std::vector<std::u16string>& names) {
  IWbemLocator* locator = nullptr;
  if (FAILED(::CoCreateInstance(CLSID_WbemLocator, nullptr, CLSCTX_INPROC_SERVER, IID_IWbemLocator,
                                reinterpret_cast<void**>(&locator))))
    return false;
  IWbemServices* services = nullptr;
  Bstr ns(L"ROOT\\CIMV2");
  if (!ns.s || FAILED(locator->ConnectServer(ns.s, nullptr, nullptr, nullptr, 0, nullptr, nullptr,
                                             &services))) {
    Release(locator);
    return false;
  }
  if (FAILED(::CoSetProxyBlanket(services, RPC_C_AUTHN_WINNT, RPC_C_AUTHZ_NONE, nullptr,
                                 RPC_C_AUTHN_LEVEL_CALL, RPC_C_IMP_LEVEL_IMPERSONATE, nullptr,
                                 EOAC_NONE))) {
    Release(services);
    Release(locator);
    return false;
  }
  IEnumWbemClassObject* objects = nullptr;
  Bstr language(L"WQL"), query(L"SELECT * FROM Win32_OperatingSystem");
  if (!language.s || !query.s ||
      FAILED(services->ExecQuery(language.s, query.s,
                                 WBEM_FLAG_FORWARD_ONLY | WBEM_FLAG_RETURN_IMMEDIATELY, nullptr,
                                 &objects))) {
    Release(services);
    Release(locator);
    return false;
  }
  for (;;) {
    IWbemClassObject* object = nullptr;
    ULONG returned = 0;
    objects->Next(WBEM_INFINITE, 1, &object, &returned);
    if (returned == 0 || !object) break;
    VARIANT value;
    ::VariantInit(&value);
    if (SUCCEEDED(object->Get(L"Name", 0, &value, nullptr, nullptr)) && value.vt == VT_BSTR &&
        value.bstrVal)
      names.emplace_back(Sys(value.bstrVal));
    ::VariantClear(&value);
    object->Release();
  }
  Release(services);
  Release(locator);
  Release(objects);
  return true;
}
}  // namespace platform
