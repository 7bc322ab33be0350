#include "integration/new_menu.h"

#include <cstdint>
#include <cstdio>

#include "common/file_ops.h"
#include "common/find_file.h"
#include "common/format.h"
#include "common/strings.h"
#include "integration/integration_names.h"
#include "integration/product_files.h"
#include "settings/registry_access.h"

namespace {
constexpr RegRoot kHkcr = RegRoot::ClassesRoot;
constexpr size_t kSetupKeyCapacity = 80;

// The signature and two header blocks, each after the CRC-32 of its four bytes.
constexpr uint8_t kNvxTemplate[24] = {'N',  'v',  'x',  '!',  0x1A, 0x07, 0x01, 0x00, 0xC1, 0xDF, 0x5F, 0x56,
                                      0x03, 0x01, 0x04, 0x00, 0x1D, 0x77, 0x56, 0x51, 0x03, 0x05, 0x04, 0x00};
// The end-of-central-directory record of an empty ZIP archive.
constexpr uint8_t kZipTemplate[22] = {'P', 'K', 0x05, 0x06};

struct Template {
  const WChar* file;
  const uint8_t* bytes;
  size_t size;
};
constexpr Template kNvx = {kNvxTemplateName, kNvxTemplate, sizeof kNvxTemplate};
constexpr Template kZip = {kZipTemplateName, kZipTemplate, sizeof kZipTemplate};

// A template the user changed without changing its length stays as it is.
void EnsureTemplate(const WChar* path, const Template& t) {
  FindData found;
  if (FindSingle(path, found) && found.Size == t.size) return;
  std::FILE* file = OpenStream(path, u"wb");
  if (!file) return;
  std::fwrite(t.bytes, 1, t.size, file);
  CloseStream(file);
}
// "X:\...": a file on a drive of this machine's own naming.
bool IsLocalPath(const WChar* path) {
  const WChar drive = ToUpperAscii(path[0]);
  return drive >= u'A' && drive <= u'Z' && path[1] == u':' && path[2] == u'\\';
}
}  // namespace

void ShellNewKey(const WChar* extension, WChar* out) { FormatString(out, kPathCapacity, u"%s\\ShellNew", extension); }

bool NewWanted(bool shellExt, bool isNvxRow, bool isZipRow) {
  bool newNvx = ReadDwordHKCU(kMenuItemsKey, u"NewNVX", 1) != 0;
  bool newZip = ReadDwordHKCU(kMenuItemsKey, u"NewZIP", 1) != 0;
  return shellExt && !(isNvxRow && !newNvx) && !(isZipRow && !newZip);
}

void InstallShellNew(const WChar* extension, bool isNvxRow) {
  const Template& t = isNvxRow ? kNvx : kZip;
  WChar path[kPathCapacity];
  // Without its place beside the tool the template would land in the current folder.
  if (!ProductFilePath(t.file, path)) return;
  WChar key[kPathCapacity];
  ShellNewKey(extension, key);
  DeleteKey(kHkcr, key);
  EnsureTemplate(path, t);
  WriteString(kHkcr, key, u"FileName", path);
}

void RestoreShellNew(const WChar* extension, bool exist) {
  WChar key[kPathCapacity];
  ShellNewKey(extension, key);
  if (!exist) {
    DeleteKey(kHkcr, key);
    return;
  }
  WChar setupKey[kSetupKeyCapacity];
  FormatString(setupKey, kSetupKeyCapacity, kSetupKeyFormat, extension);
  WChar saved[kPathCapacity];
  ReadStringHKCU(setupKey, u"ShellNew", saved, u"", kPathCapacity);
  DeleteValue(kHkcr, key, u"FileName");
  if (saved[0] == 0) return;
  // An older version kept this in the user's settings, which anyone running as the user can
  // rewrite: no share or device path goes into the machine's classes.
  if (saved[0] != u'*' && !IsLocalPath(saved)) return;
  // "*" stands for a NullFile entry.
  if (saved[0] == u'*')
    WriteString(kHkcr, key, u"NullFile", u"");
  else
    WriteString(kHkcr, key, u"FileName", saved);
}
