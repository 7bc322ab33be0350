/*
 * Finds the language file and the resource library, taking a file of the same name from the folder
 * in the user's "LanguageFolder" setting when one is there, and loads them. LoadResourceLibrary
 * fills the shared Resources() record with the module that strings come from: the library, or the
 * executable when none loads. FreeResourceLibrary points that record back at the executable.
 * InitLanguage checks the library for an "RTL" dialog only if LoadResourceLibrary ran before it.
 */
#include "lang/language_sources.h"

#include "common/exe_path.h"
#include "common/file_ops.h"
#include "common/paths.h"
#include "common/process_rights.h"
#include "common/strings.h"
#include "lang/language_file.h"
#include "lang/string_lookup.h"
#include "platform/environment.h"
#include "platform/process.h"
#include "platform/win_constants.h"
#include "settings/direct_read.h"

void FindInLanguageFolder(const WChar* path, WChar* out, size_t capacity) {
  if (capacity == 0) return;
  if (out != path) CopyText(out, path, capacity);
  size_t length = TextLength(path);
  if (length >= kPathCapacity - 1) return;  // no room left for a folder in front of the name
  WChar folder[kPathCapacity];
  if (!ReadUserTextDirect(u"Software\\Norvex\\General", u"LanguageFolder", folder, kPathCapacity,
                          2 * (kPathCapacity - 1 - length)))
    return;
  WChar candidate[kPathCapacity];
  uint32_t needed = platform::ExpandEnvironmentText(folder, candidate, kPathCapacity);
  // 0 is a failure, and a count above the buffer means candidate holds nothing usable, so both
  // keep the plain path.
  if (needed == 0 || needed > kPathCapacity) return;
  AddTrailingSlash(candidate, kPathCapacity);
  // The name is taken from the caller's path before out is written: they may be one buffer.
  WChar name[kPathCapacity];
  CopyText(name, PointToName(path), kPathCapacity);
  AppendText(candidate, name, kPathCapacity);
  // When there is no such file, out keeps the path copied at the start.
  if (FileExists(candidate)) CopyText(out, candidate, capacity);
}

void FindDocumentInLanguageFolder(const WChar* path, WChar* out, size_t capacity) {
  // When elevated, the path is used as given and no setting is read.
  if (!RunsElevated())
    FindInLanguageFolder(path, out, capacity);
  else if (out != path)
    CopyText(out, path, capacity);
}

void LoadResourceLibrary(platform::ModuleHandle exeInstance, const WChar* path) {
  // An earlier library is unloaded first, so its handle is not lost when the record is
  // overwritten.
  if (Resources().loaded) FreeResourceLibrary();
  WChar library[kPathCapacity];
  if (path)
    CopyText(library, path, kPathCapacity);
  else
    GetExePath(library, kPathCapacity);
  ReplaceName(library, u"nvxlng.dll", kPathCapacity);
  // out and path are one buffer here; this works because the name is copied before out is written.
  FindInLanguageFolder(library, library, kPathCapacity);
  platform::ModuleHandle module = platform::LoadLibraryAsData(library);

  auto& r = Resources();
  r.ResourceInstance = module ? module : exeInstance;
  // loaded stays false when the load fails, so FreeResourceLibrary never unloads the executable.
  r.loaded = module != nullptr;
  r.ExeInstance = exeInstance;
}

void FreeResourceLibrary() {
  auto& r = Resources();
  if (!r.loaded) return;
  platform::UnloadModule(r.ResourceInstance);
  r.ResourceInstance = r.ExeInstance;
  r.loaded = false;
}

void InitLanguage(const WChar* fileName) {
  WChar path[kPathCapacity];
  FindInLanguageFolder(fileName, path, kPathCapacity);
  Language().Load(path);
  if (platform::HasResource(Resources().ResourceInstance, u"RTL", win::kRtDialog)) Language().SetRightToLeft();
  if (Language().IsRightToLeft()) platform::SetDefaultLayoutRightToLeft();
}
