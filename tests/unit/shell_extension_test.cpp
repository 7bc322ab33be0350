// Registration of the shell-extension servers and of the default-programs capabilities, on the
// systems the tool meets: 32-bit and 64-bit Windows 10, Windows 11 with and without the classic
// menu, Windows XP.
#include "integration/shell_extension.h"

#include <gtest/gtest.h>

#include "platform/sim/sim_files.h"
#include "platform/sim/sim_registry.h"
#include "platform/win_constants.h"
#include "settings/registry_access.h"
#include "support/integration_machine.h"
#include "support/text.h"

namespace {
// The two server CLSIDs differ only in their last two hex digits; the second belongs to the 64-bit
// server.
const std::u16string kClsid32 = u"{5E7A0C41-3D2B-4F19-A6C8-2B9D41E07F13}";
const std::u16string kClsid64 = u"{5E7A0C41-3D2B-4F19-A6C8-2B9D41E07F64}";
// The Approved list, where each server's CLSID gets a value naming the extension.
const std::u16string kApproved = u"Microsoft\\Windows\\CurrentVersion\\Shell Extensions\\Approved";

// The classic context-menu handler keys of one server.
std::vector<std::u16string> ContextMenuKeys(const std::u16string& clsid, const std::u16string& name) {
  // ExpectContextMenu relies on this order. The two ProgID keys are named by CLSID and have an
  // empty default. The other three are named by handler name and hold the CLSID as default.
  return {Classes(u"Norvex\\shellex\\ContextMenuHandlers\\" + clsid),
          Classes(u"Norvex.ZIP\\shellex\\ContextMenuHandlers\\" + clsid),
          Classes(u"*\\shellex\\ContextMenuHandlers\\" + name),
          Classes(u"Folder\\shellex\\ContextMenuHandlers\\" + name),
          Classes(u"lnkfile\\shellex\\ContextMenuHandlers\\" + name)};
}

class ShellExtension : public IntegrationMachine {
 protected:
  // The keys every registration writes for one server, whatever the system.
  void ExpectHandlers(const std::u16string& clsid, const std::u16string& name) {
    // Property sheet handlers sit under both ProgIDs and exefile. They are named by CLSID and have
    // an empty default value.
    for (const char16_t* progId : {u"Norvex", u"Norvex.ZIP", u"exefile"}) {
      std::u16string key = Classes(std::u16string(progId) + u"\\shellex\\PropertySheetHandlers\\" + clsid);
      EXPECT_EQ(sim::GetRegistryString(key, u""), u"") << Utf8(key);
    }
    // Drag-drop handlers under Folder and Drive are named by handler name and point to the CLSID.
    for (const char16_t* list : {u"Folder", u"Drive"}) {
      std::u16string key = Classes(std::u16string(list) + u"\\shellex\\DragDropHandlers\\" + name);
      EXPECT_EQ(sim::GetRegistryString(key, u""), clsid) << Utf8(key);
    }
    EXPECT_EQ(sim::GetRegistryString(Software32(kApproved), clsid), u"Norvex shell extension");
  }

  void ExpectContextMenu(const std::u16string& clsid, const std::u16string& name, bool present) {
    auto keys = ContextMenuKeys(clsid, name);
    for (size_t i = 0; i < keys.size(); ++i) {
      // When present is false, only the absence of all five keys is checked.
      EXPECT_EQ(sim::RegistryKeyExists(keys[i]), present) << Utf8(keys[i]);
      if (present) {
        EXPECT_EQ(sim::GetRegistryString(keys[i], u""), i < 2 ? u"" : clsid) << Utf8(keys[i]);
      }
    }
  }

  // The class key names the product. Its InProcServer32 gives the server file in the install
  // folder and the Apartment model.
  void ExpectServer(const std::u16string& classKey, const char16_t* file) {
    EXPECT_EQ(sim::GetRegistryString(classKey, u""), u"Norvex") << Utf8(classKey);
    EXPECT_EQ(sim::GetRegistryString(classKey + u"\\InProcServer32", u""), kInstallFolder + u"\\" + file);
    EXPECT_EQ(sim::GetRegistryString(classKey + u"\\InProcServer32", u"ThreadingModel"), u"Apartment");
  }

  void ExpectCapabilities() {
    EXPECT_EQ(sim::GetRegistryString(Software32(u"RegisteredApplications"), u"Norvex"),
              u"Software\\Norvex\\Capabilities");
    EXPECT_EQ(sim::GetRegistryString(Software32(u"Norvex\\Capabilities"), u"ApplicationDescription"), u"Norvex");
    const std::u16string associations = Software32(u"Norvex\\Capabilities\\FileAssociations");
    size_t count = 0;
    // There is one value per extension. Row 1 of ExtensionGroups maps to Norvex.ZIP, and every
    // other row maps to Norvex.
    for (size_t row = 0; row < kExtensionGroupCount; ++row) {
      std::u16string list = ExtensionGroups[row].Extensions;
      for (size_t start = 0; start < list.size();) {
        // Extensions is a run of names that each begin with a dot. Searching from start+1 skips
        // the current dot, and min turns npos into the end, so .zip.jar gives .zip and then .jar.
        size_t end = std::min(list.find(u'.', start + 1), list.size());
        std::u16string ext = list.substr(start, end - start);
        EXPECT_EQ(sim::GetRegistryString(associations, ext), row == 1 ? u"Norvex.ZIP" : u"Norvex") << Utf8(ext);
        ++count;
        start = end;
      }
    }
    // 29 extensions across all rows.
    EXPECT_EQ(count, 29u);
  }
};
}  // namespace

TEST_F(ShellExtension, On64BitWindowsBothServersAreRegisteredEachInItsView) {
  // false registers; the removal cases pass true with NoOptions.
  RegisterShellExtensions(false, DefaultOptions());

  // Each server lives in one view only: the 32-bit one under Wow6432Node, the 64-bit one under
  // CLSID.
  ExpectServer(Classes(u"Wow6432Node\\CLSID\\" + kClsid32), u"nvxext.dll");
  ExpectServer(Classes(u"CLSID\\" + kClsid64), u"nvxext64.dll");
  EXPECT_FALSE(sim::RegistryKeyExists(Classes(u"CLSID\\" + kClsid32))) << "not in the 64-bit view";
  EXPECT_FALSE(sim::RegistryKeyExists(Classes(u"Wow6432Node\\CLSID\\" + kClsid64))) << "not in the 32-bit view";
  // The shared lists hold both handler names.
  ExpectHandlers(kClsid32, u"Norvex32");
  ExpectHandlers(kClsid64, u"Norvex");
  ExpectContextMenu(kClsid32, u"Norvex32", true);
  ExpectContextMenu(kClsid64, u"Norvex", true);
  // DropHandler holds a single CLSID. The 64-bit server is written after the 32-bit one, so its
  // CLSID is what remains.
  EXPECT_EQ(ClassDefault(u"Norvex\\shellex\\DropHandler"), kClsid64) << "the last server written";
  EXPECT_EQ(ClassDefault(u"Norvex.ZIP\\shellex\\DropHandler"), kClsid64);
  ExpectCapabilities();
  // Registration switches the registry view and must restore 0 afterwards.
  EXPECT_EQ(RegistryView(), 0u) << "the view is back to the program's own";
  // Exactly one association-changed notice, with the ID-list flag, after all the writes.
  EXPECT_EQ(sim::machine().shellNotifications,
            (std::vector<sim::ShellNotification>{{win::kShcneAssocChanged, win::kShcnfIdList}}));
}

TEST_F(ShellExtension, On32BitWindowsOneServerIsRegistered) {
  sim::machine().os.wow64 = false;
  RegisterShellExtensions(false, DefaultOptions());

  ExpectServer(Classes(u"CLSID\\" + kClsid32), u"nvxext.dll");
  ExpectHandlers(kClsid32, u"Norvex");
  ExpectContextMenu(kClsid32, u"Norvex", true);
  EXPECT_FALSE(sim::RegistryKeyExists(Classes(u"CLSID\\" + kClsid64)));
  EXPECT_FALSE(sim::RegistryKeyExists(Classes(u"Norvex\\shellex\\PropertySheetHandlers\\" + kClsid64)));
  EXPECT_FALSE(sim::RegistryKeyExists(Classes(u"*\\shellex\\ContextMenuHandlers\\Norvex32")));
  ExpectCapabilities();
}

TEST_F(ShellExtension, Windows11RegistersTheClassicMenuOnlyWhenAskedFor) {
  // Build 22631 with a Windows 11 name from WMI. LegacyMenu decides whether the classic
  // context-menu keys are written.
  sim::machine().os.build = 22631;
  sim::machine().os.wmiNames = {u"Microsoft Windows 11 Pro"};
  IntegrationOptions options = DefaultOptions();
  options.LegacyMenu = true;
  RegisterShellExtensions(false, options);
  ExpectContextMenu(kClsid32, u"Norvex32", true);
  ExpectContextMenu(kClsid64, u"Norvex", true);

  options.LegacyMenu = false;
  // Registering again without LegacyMenu deletes those keys and leaves everything else.
  RegisterShellExtensions(false, options);
  ExpectContextMenu(kClsid32, u"Norvex32", false);
  ExpectContextMenu(kClsid64, u"Norvex", false);
  // Everything else stays registered.
  ExpectServer(Classes(u"CLSID\\" + kClsid64), u"nvxext64.dll");
  ExpectHandlers(kClsid32, u"Norvex32");
  ExpectHandlers(kClsid64, u"Norvex");
}

TEST_F(ShellExtension, WindowsXpHasNoCapabilitiesButTheirRemovalStillDeletesTheProductKey) {
  // Version 5.1 build 2600 without Wow64: the server and menu register, but no capabilities are
  // written.
  sim::machine().os = {.major = 5, .minor = 1, .build = 2600, .wow64 = false};
  RegisterShellExtensions(false, DefaultOptions());
  ExpectServer(Classes(u"CLSID\\" + kClsid32), u"nvxext.dll");
  ExpectContextMenu(kClsid32, u"Norvex", true);
  EXPECT_FALSE(sim::RegistryKeyExists(Software32(u"Norvex\\Capabilities")));
  EXPECT_FALSE(sim::GetRegistryString(Software32(u"RegisteredApplications"), u"Norvex"));

  // A leftover value under the product key. Removal still deletes the whole key along with the
  // server class.
  sim::PutRegistryValue(Software32(u"Norvex"), u"exe32", sim::StringValue(kArchiver));
  RegisterShellExtensions(true, NoOptions());
  EXPECT_FALSE(sim::RegistryKeyExists(Software32(u"Norvex")));
  EXPECT_FALSE(sim::RegistryKeyExists(Classes(u"CLSID\\" + kClsid32)));
}

TEST_F(ShellExtension, AMissingServerFileSkipsOnlyItsClassKeys) {
  for (bool folderInstead : {false, true}) {
    SCOPED_TRACE(folderInstead ? "a folder of the server's name" : "no server file");
    // SetUp runs again so each pass starts from a fresh machine.
    IntegrationMachine::SetUp();
    sim::RemovePath(kInstallFolder + u"\\nvxext64.dll");
    // A folder with the server's name is treated like a missing file, since the same expectations
    // follow.
    if (folderInstead) sim::MakeFolder(kInstallFolder + u"\\nvxext64.dll");
    RegisterShellExtensions(false, DefaultOptions());
    // Only the 64-bit CLSID key is skipped. Its handlers, its menu entries and the 32-bit server
    // are still written.
    EXPECT_FALSE(sim::RegistryKeyExists(Classes(u"CLSID\\" + kClsid64)));
    ExpectHandlers(kClsid64, u"Norvex");
    ExpectContextMenu(kClsid64, u"Norvex", true);
    ExpectServer(Classes(u"Wow6432Node\\CLSID\\" + kClsid32), u"nvxext.dll");
  }
}

TEST_F(ShellExtension, ShellExtensionOffRemovesTheHandlersButKeepsTheCapabilities) {
  PlantWindowsClasses();
  IntegrationOptions options = DefaultOptions();
  RegisterShellExtensions(false, options);
  // The extensions are registered fully first, then registered again with ShellExt off.
  options.ShellExt = false;
  RegisterShellExtensions(false, options);

  // The menu, property sheet, drag-drop and approval entries of both servers are removed, as are
  // the drop handlers and both class keys. The capabilities stay.
  for (const auto& [clsid, name] : {std::pair{kClsid32, u"Norvex32"}, std::pair{kClsid64, u"Norvex"}}) {
    ExpectContextMenu(clsid, name, false);
    EXPECT_FALSE(sim::RegistryKeyExists(Classes(u"exefile\\shellex\\PropertySheetHandlers\\" + clsid)));
    EXPECT_FALSE(sim::RegistryKeyExists(Classes(u"Drive\\shellex\\DragDropHandlers\\") + name));
    EXPECT_FALSE(sim::GetRegistryString(Software32(kApproved), clsid));
  }
  EXPECT_FALSE(sim::RegistryKeyExists(Classes(u"Norvex\\shellex\\DropHandler")));
  EXPECT_FALSE(sim::RegistryKeyExists(Classes(u"Wow6432Node\\CLSID\\" + kClsid32)));
  EXPECT_FALSE(sim::RegistryKeyExists(Classes(u"CLSID\\" + kClsid64)));
  ExpectCapabilities();
}

// The 64-bit server's class keys are deleted in the view they were written in; deleting them in
// the program's own view would leave a registered server behind a removed archiver.
TEST_F(ShellExtension, RemovalLeavesTheRegistryAsItWasBefore) {
  PlantWindowsClasses();
  // A snapshot is taken before registering. After registering, removing and dropping the two
  // ProgID trees, the difference must be empty, so removal deletes in each view what it wrote
  // there.
  auto before = sim::SnapshotRegistry();
  RegisterShellExtensions(false, DefaultOptions());
  RegisterShellExtensions(true, NoOptions());
  // The ProgID keys that carried handlers go with the ProgIDs themselves.
  DeleteKeyTree(RegRoot::ClassesRoot, u"Norvex");
  DeleteKeyTree(RegRoot::ClassesRoot, u"Norvex.ZIP");
  EXPECT_EQ(RegistryChanges(before), "");
}

TEST_F(ShellExtension, RemovalOnlyDeletesKeysOneByOne) {
  RegisterShellExtensions(false, DefaultOptions());
  // Another program's handler below a key the removal deletes keeps that key.
  sim::AddRegistryKey(Classes(u"CLSID\\" + kClsid64 + u"\\InProcServer32\\Other"));
  RegisterShellExtensions(true, NoOptions());
  EXPECT_TRUE(sim::RegistryKeyExists(Classes(u"CLSID\\" + kClsid64 + u"\\InProcServer32\\Other")));
  EXPECT_FALSE(sim::RegistryKeyExists(Classes(u"Wow6432Node\\CLSID\\" + kClsid32)));
}

TEST_F(ShellExtension, TheWideViewIsUsedOnlyUnderWow64) {
  // Under Wow64, the wide view adds KEY_WOW64_64KEY; turning it off returns the view to 0.
  UseWideRegistryView(true);
  EXPECT_EQ(RegistryView(), win::kKeyWow64_64Key);
  UseWideRegistryView(false);
  EXPECT_EQ(RegistryView(), 0u);

  // The process state is cleared so the earlier view setting does not carry over.
  ResetProcessState();
  sim::machine().os.hasIsWow64Process = false;  // as on 32-bit Windows XP
  // Without IsWow64Process the request is ignored and the view stays 0.
  UseWideRegistryView(true);
  EXPECT_EQ(RegistryView(), 0u);
}
