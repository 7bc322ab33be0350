// What every dialog does alike: localisation when it opens, the reading direction, and help.
#include "runtime/dialog_frame.h"

#include <gtest/gtest.h>

#include "platform/sim/sim_desktop.h"
#include "platform/sim/sim_files.h"
#include "platform/win_constants.h"
#include "res/dialog_ids.h"
#include "support/call_order.h"
#include "support/dialog_process.h"
#include "support/text.h"

namespace {
// SetUp creates this file, so the help lookup finds a help file beside the executable.
constexpr const char16_t* kHelpBesideExe = u"C:\\Program Files (x86)\\Norvex\\norvex.chm";

// A global record read by FramedProcedure, since a plain function pointer cannot carry state. name
// and topic go to CommonDialogProc. ownMessages and ownCommands record what got past it.
struct Frame {
  const char16_t* name = u"SETUPDLG";
  const char16_t* topic = u"HELPIntegrationSettings";
  std::vector<uint32_t> ownMessages;  // what reached the dialog's own handling
  std::vector<int> ownCommands;
} frame;

// Gives CommonDialogProc the first look at each message. Whatever it reports as handled never
// reaches the recording below. Cancel ends the dialog with 0, because nothing else here closes it
// on Escape.
bool FramedProcedure(platform::WindowHandle dialog, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  if (CommonDialogProc(dialog, message, wParam, lParam, frame.name, frame.topic)) return true;
  frame.ownMessages.push_back(message);
  if (message == win::kWmCommand) {
    frame.ownCommands.push_back(int(wParam & 0xFFFF));
    if ((wParam & 0xFFFF) == win::kIdCancel) platform::EndModalDialog(dialog, 0);
  }
  return message == win::kWmInitDialog || message == win::kWmCommand;
}

class DialogFrame : public DialogProcess {
 protected:
  void SetUp() override {
    DialogProcess::SetUp();
    // Reset for each test, because the global outlives a single test.
    frame = Frame{};
    sim::MakeFile(kHelpBesideExe);
  }
};
}  // namespace

// F1 opens the help file with the topic appended as "::/html/<topic>.htm". The WM_HELP message is
// consumed before the dialog's own handling sees it.
TEST_F(DialogFrame, F1OpensTheDialogsTopicAndEndsThere) {
  Show(u"SETUPDLG", FramedProcedure, [](sim::DialogUser& user) {
    user.PressF1();
    user.PressEscape();
  });
  ASSERT_EQ(sim::HelpCalls().size(), 1u);
  EXPECT_EQ(sim::HelpCalls()[0].file, std::u16string(kHelpBesideExe) + u"::/html/HELPIntegrationSettings.htm");
  EXPECT_EQ(std::count(frame.ownMessages.begin(), frame.ownMessages.end(), win::kWmHelp), 0);
}

// With a null topic, F1 is still consumed but opens no help.
TEST_F(DialogFrame, F1WithoutATopicIsConsumedAndOpensNothing) {
  frame = {u"DONEDLG", nullptr, {}, {}};
  Show(u"DONEDLG", FramedProcedure, [](sim::DialogUser& user) {
    user.PressF1();
    user.PressEscape();
  });
  EXPECT_TRUE(sim::HelpCalls().empty());
  EXPECT_EQ(std::count(frame.ownMessages.begin(), frame.ownMessages.end(), win::kWmHelp), 0);
}

// The Help button opens the topic, yet its command still reaches the dialog, followed by the
// Cancel that Escape sends.
TEST_F(DialogFrame, TheHelpButtonOpensTheTopicAndTheDialogStillHearsIt) {
  frame = {u"SETUPCONTEXTITEMS", u"HELPContextItems", {}, {}};
  Show(u"SETUPCONTEXTITEMS", FramedProcedure, [](sim::DialogUser& user) {
    EXPECT_TRUE(user.Click(win::kIdHelp));
    user.PressEscape();
  });
  ASSERT_EQ(sim::HelpCalls().size(), 1u);
  EXPECT_EQ(sim::HelpCalls()[0].file, std::u16string(kHelpBesideExe) + u"::/html/HELPContextItems.htm");
  EXPECT_EQ(frame.ownCommands, (std::vector<int>{win::kIdHelp, win::kIdCancel}));
}

// Localisation runs in the common handling of the dialog's initialisation. The font and caption
// changes it makes are seen by the dialog before the dialog's own WM_INITDIALOG handling.
TEST_F(DialogFrame, OpeningLocalisesTheDialogUnderItsOwnName) {
  ASSERT_TRUE(UseLanguage(u":DIALOG SETUPDLG\r\nCAPTION Einrichtung\r\nIDC_SHELLEXT \"In die Shell\"\r\n"));
  Show(u"SETUPDLG", FramedProcedure, [](sim::DialogUser& user) {
    EXPECT_EQ(sim::FindWindow(user.Dialog())->text, u"Einrichtung");
    EXPECT_EQ(sim::DialogControl(user.Dialog(), IDC_SHELLEXT)->text, u"In die Shell");
    user.PressEscape();
  });
  // The dialog's own set-up follows the common one, whose new caption it has heard by then.
  ASSERT_GE(frame.ownMessages.size(), 3u);
  EXPECT_EQ(std::vector<uint32_t>(frame.ownMessages.begin(), frame.ownMessages.begin() + 3),
            (std::vector<uint32_t>{win::kWmSetFont, win::kWmSetText, win::kWmInitDialog}));
}

// The right-to-left layout bit is set on the dialog early enough for the controls created
// afterwards to carry it too.
TEST_F(DialogFrame, ARightToLeftLanguageMirrorsTheDialogBeforeItsControlsExist) {
  Language().SetRightToLeft();
  Show(u"SETUPDLG", FramedProcedure, [](sim::DialogUser& user) {
    sim::Window* d = sim::FindWindow(user.Dialog());
    EXPECT_TRUE(d->exStyle & win::kWsExLayoutRtl);
    sim::Window* ok = sim::DialogControl(user.Dialog(), win::kIdOk);
    EXPECT_TRUE(ok->exStyle & win::kWsExLayoutRtl);
    // OK stands 151 dialog units from the left of the template: mirrored, as far from the right.
    EXPECT_EQ(ok->rect.right, d->rect.right - 3 - 227);
    user.PressEscape();
  });
}

TEST_F(DialogFrame, ALeftToRightLanguageLeavesTheLayoutAlone) {
  Show(u"SETUPDLG", FramedProcedure, [](sim::DialogUser& user) {
    EXPECT_FALSE(sim::FindWindow(user.Dialog())->exStyle & win::kWsExLayoutRtl);
    user.PressEscape();
  });
}

// A disabled control refuses a click until it is enabled again. Each ShowDlgItem call shows up as
// one ShowWindow call in the recorded call log.
TEST_F(DialogFrame, EnablingAndShowingAControlByItsId) {
  Show(u"SETUPDLG", FramedProcedure, [](sim::DialogUser& user) {
    void* d = user.Dialog();
    EnableDlgItem(d, IDC_SHELLICONS, false);
    EXPECT_FALSE(sim::DialogControl(d, IDC_SHELLICONS)->Enabled());
    EXPECT_FALSE(user.Click(IDC_SHELLICONS));
    EnableDlgItem(d, IDC_SHELLICONS, true);
    EXPECT_TRUE(user.Click(IDC_SHELLICONS));
    ShowDlgItem(d, IDC_SHELLLEGACYMENU, false);
    EXPECT_FALSE(sim::DialogControl(d, IDC_SHELLLEGACYMENU)->Visible());
    ShowDlgItem(d, IDC_SHELLLEGACYMENU, true);
    EXPECT_TRUE(sim::DialogControl(d, IDC_SHELLLEGACYMENU)->Visible());
    user.PressEscape();
  });
  EXPECT_TRUE(CalledInOrder({"ShowWindow", "ShowWindow"}));
}
