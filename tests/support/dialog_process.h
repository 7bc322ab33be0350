#pragma once
// A process that can show its dialogs: the executable's resources, the rich-edit library loaded
// as the entry loads it, and a language file when a test gives one.
#include <string>
#include <string_view>

#include "lang/language_file.h"
#include "lang/string_lookup.h"
#include "platform/dialogs.h"
#include "platform/sim/sim_desktop.h"
#include "runtime/system_libraries.h"
#include "support/fresh_process.h"

class DialogProcess : public FreshProcess {
 protected:
  void SetUp() override {
    FreshProcess::SetUp();
    Resources().ExeInstance = Resources().ResourceInstance = sim::kExeModule;
    LoadSystemLibrary(u"riched20.dll");
  }

  // The body of a language file, behind its start marker, parsed into the language store.
  static bool UseLanguage(std::u16string_view body) {
    return Language().LoadText((u"***messages***\r\n" + std::u16string(body)).c_str());
  }

  // Adds a template of the test's own to the executable's resources.
  static void AddTestDialog(std::string_view script, const char16_t* name) {
    sim::AddDialogScripts({script});
    sim::FindModule(sim::kExeModule)->resources.push_back({5, name});
  }

  // Shows a dialog of the executable; the script plays the user (none: the close box).
  static intptr_t Show(const char16_t* name, platform::DialogProc procedure, sim::DialogScript script = nullptr,
                       intptr_t initParam = 0) {
    if (script) sim::OnDialog(name, std::move(script));
    return platform::RunModalDialog(sim::kExeModule, name, nullptr, procedure, initParam);
  }
};
