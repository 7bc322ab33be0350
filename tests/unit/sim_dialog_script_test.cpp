// The simulation reads dialog templates out of resource scripts as windres compiles them.
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/sim/sim_desktop.h"
#include "platform/win_constants.h"
#include "support/text.h"

namespace {
// Wraps the body in a DIALOGEX named D with a FONT line and BEGIN/END, and puts the header text
// (such as #define lines) in front of it. The result is parsed as one script and exactly one
// template is expected. at(0) throws when nothing was parsed, so the test fails instead of reading
// past the end.
sim::DialogTemplate One(const std::string& body, const std::string& header = "") {
  std::string script = header + "D DIALOGEX 0, 0, 100, 50\nFONT 8, \"MS Shell Dlg\"\nBEGIN\n" + body + "\nEND\n";
  auto templates = sim::ParseDialogScripts({script});
  EXPECT_EQ(templates.size(), 1u);
  return templates.at(0);
}

// Gives back the text of the runtime_error that ParseDialogScripts throws, or "<no error>" when
// the parse succeeds, so a search for the expected message then fails and shows why. Exceptions of
// any other type go on to the test framework.
std::string ErrorOf(const std::string& script) {
  try {
    sim::ParseDialogScripts({script});
  } catch (const std::runtime_error& e) {
    return e.what();
  }
  return "<no error>";
}

// Every control case starts from these two bits. Only the case that writes NOT WS_VISIBLE expects
// plain WS_CHILD.
constexpr uint32_t kChild = win::kWsChild | win::kWsVisible;
}  // namespace

// Each case is one control statement and the class and full style the parser must give it. The
// cases show that tab-stop and group bits come from the statement's defaults, that a written style
// or NOT clause changes them, and that CONTROL takes its class from the script, whether quoted or
// bare and in any case.
TEST(SimDialogScript, EachStatementHasTheStylesWindresGivesIt) {
  struct Case {
    const char* line;
    const char16_t* className;
    uint32_t style;
  } cases[] = {
      {"AUTOCHECKBOX \"A\", 1, 0, 0, 10, 10", u"Button", kChild | win::kWsTabStop | win::kBsAutoCheckBox},
      {"AUTOCHECKBOX \"A\", 1, 0, 0, 10, 10, WS_GROUP", u"Button",
       kChild | win::kWsTabStop | win::kWsGroup | win::kBsAutoCheckBox},
      {"AUTORADIOBUTTON \"A\", 1, 0, 0, 10, 10", u"Button", kChild | win::kWsTabStop | win::kBsAutoRadioButton},
      {"CHECKBOX \"A\", 1, 0, 0, 10, 10", u"Button", kChild | win::kWsTabStop | win::kBsCheckBox},
      {"PUSHBUTTON \"A\", 1, 0, 0, 10, 10", u"Button", kChild | win::kWsTabStop},
      {"PUSHBUTTON \"A\", 1, 0, 0, 10, 10, NOT WS_TABSTOP | WS_DISABLED", u"Button", kChild | win::kWsDisabled},
      {"DEFPUSHBUTTON \"A\", 1, 0, 0, 10, 10", u"Button", kChild | win::kWsTabStop | win::kBsDefPushButton},
      {"GROUPBOX \"A\", 1, 0, 0, 10, 10", u"Button", kChild | win::kBsGroupBox},
      {"LTEXT \"A\", 1, 0, 0, 10, 10", u"Static", kChild | win::kWsGroup},
      {"CTEXT \"A\", 1, 0, 0, 10, 10, SS_NOPREFIX", u"Static", kChild | 0x81},  // a written style drops WS_GROUP
      {"RTEXT \"A\", 1, 0, 0, 10, 10, NOT WS_GROUP", u"Static", kChild | 0x2},
      {"EDITTEXT 1, 0, 0, 10, 10", u"Edit", kChild | win::kWsBorder | win::kWsTabStop},
      {"EDITTEXT 1, 0, 0, 10, 10, ES_READONLY", u"Edit", kChild | win::kWsBorder | win::kWsTabStop | win::kEsReadOnly},
      {"COMBOBOX 1, 0, 0, 10, 10", u"ComboBox", kChild | win::kWsTabStop | win::kCbsSimple},
      {"COMBOBOX 1, 0, 0, 10, 10, CBS_DROPDOWN", u"ComboBox", kChild | win::kCbsDropDown},
      {"CONTROL \"\", 1, \"RichEdit20W\", ES_MULTILINE, 0, 0, 10, 10", u"RichEdit20W", kChild | win::kEsMultiline},
      {"CONTROL \"A\", 1, \"button\", BS_AUTOCHECKBOX, 0, 0, 10, 10", u"Button", kChild | win::kBsAutoCheckBox},
      {"CONTROL \"A\", 1, BUTTON, BS_GROUPBOX | NOT WS_VISIBLE, 0, 0, 10, 10", u"Button", win::kWsChild | win::kBsGroupBox},
      {"ICON \"NVXICON\", -1, 7, 7", u"Static", kChild | win::kSsIcon},
  };
  // Each line becomes the only control of its own dialog, and the line is printed with any failure
  // so the case can be found.
  for (const auto& c : cases) {
    auto d = One(c.line);
    ASSERT_EQ(d.controls.size(), 1u) << c.line;
    EXPECT_EQ(d.controls[0].className, c.className) << c.line;
    // std::hex changes only how integers print after it, so the style shows in hex while the line
    // text is printed unchanged.
    EXPECT_EQ(d.controls[0].style, c.style) << std::hex << c.line << " " << d.controls[0].style;
  }
}

// The header defines IDC_X, with a block comment after the value, and defines IDC_STATIC inside
// #ifndef. The LTEXT text doubles its quotes, and the ICON line gives its text as a bare name.
TEST(SimDialogScript, PositionsTextsAndIds) {
  auto d = One("LTEXT \"Say \"\"hi\"\"\", IDC_X, 1, 2, 3, 4, SS_NOPREFIX, WS_EX_RTLREADING\n"
               "ICON NVXICON, IDC_STATIC, 5, 6, 7, 8",
               "#define IDC_X 5000 /* a comment */\n#ifndef IDC_STATIC\n#define IDC_STATIC (-1)\n#endif\n");
  ASSERT_EQ(d.controls.size(), 2u);
  const auto& text = d.controls[0];
  // Inside a string, two quotes in a row read as one quote character.
  EXPECT_EQ(text.text, u"Say \"hi\"");
  EXPECT_EQ(text.id, 5000);
  EXPECT_EQ((std::vector<int>{text.x, text.y, text.cx, text.cy}), (std::vector<int>{1, 2, 3, 4}));
  // The argument after the style is taken as the extended style.
  EXPECT_EQ(text.exStyle, win::kWsExRtlReading);
  // The parenthesised definition (-1) evaluates to -1.
  EXPECT_EQ(d.controls[1].id, -1);
  // In the text position a bare name is kept as text. It is not looked up, so it does not raise
  // the unknown-name error that an undefined id does.
  EXPECT_EQ(d.controls[1].text, u"NVXICON");
  EXPECT_EQ(d.controls[1].cx, 7);
}

// One script holds two dialogs. The leading // line is skipped, and SECOND uses braces where FIRST
// uses BEGIN and END.
TEST(SimDialogScript, TheDialogsOwnStatements) {
  auto templates = sim::ParseDialogScripts({
      "// two dialogs\n"
      "FIRST DIALOGEX 10, 20, 200, 100\n"
      "STYLE DS_SHELLFONT | DS_CENTER | WS_CAPTION\n"
      "EXSTYLE WS_EX_LAYOUTRTL\n"
      "CAPTION \"Caf\xC3\xA9\"\n"
      "FONT 8, \"MS Shell Dlg\", 400, 0, 0x1\n"
      "BEGIN\nEND\n"
      "SECOND DIALOGEX 0, 0, 1, 1\n{\n}\n"});
  ASSERT_EQ(templates.size(), 2u);
  const auto& first = templates[0];
  EXPECT_EQ(first.name, u"FIRST");
  EXPECT_EQ((std::vector<int>{first.x, first.y, first.cx, first.cy}), (std::vector<int>{10, 20, 200, 100}));
  // STYLE adds to windres's own start, and CAPTION and FONT add their bits.
  EXPECT_EQ(first.style, win::kWsPopup | win::kWsBorder | win::kWsSysMenu | win::kWsCaption | win::kDsSetFont |
                             win::kDsFixedSys | win::kDsCenter);
  EXPECT_EQ(first.exStyle, win::kWsExLayoutRtl);
  EXPECT_EQ(first.caption, u"Caf\u00E9");  // scripts are UTF-8
  EXPECT_EQ(first.pointSize, 8);
  EXPECT_EQ(first.face, u"MS Shell Dlg");
  // SECOND has no STYLE, CAPTION or FONT, so it keeps only the starting bits.
  EXPECT_EQ(templates[1].style, win::kWsPopup | win::kWsBorder | win::kWsSysMenu);
}

// The first script has only definitions and yields no template. Its names stay defined while the
// second script is read, so IDC_B evaluates as 7 + 1 = 8.
TEST(SimDialogScript, DefinitionsCarryOverToTheNextScript) {
  auto templates = sim::ParseDialogScripts({"#define IDC_A 7\n#define IDC_B (IDC_A + 1)\n",
                                            "D DIALOGEX 0,0,1,1\nBEGIN\nLTEXT \"\", IDC_B, 0,0,1,1\nEND\n"});
  ASSERT_EQ(templates.size(), 1u);
  EXPECT_EQ(templates[0].controls.at(0).id, 8);
}

// Line numbers count from 1 within the script. The last case has no line number in its expected
// text because the script ends before the dialog's END.
TEST(SimDialogScript, WhatItCannotReadIsNamedWithItsLine) {
  struct Case {
    std::string script, error;
  } cases[] = {
      {"D DIALOGEX 0,0,1,1\nBEGIN\n  LTEXT \"\", IDC_NOWHERE, 0,0,1,1\nEND\n", "line 3: unknown name IDC_NOWHERE"},
      {"D DIALOGEX 0,0,1,1\nBEGIN\n  SLIDER 1, 0,0,1,1\nEND\n", "line 3: unknown control statement SLIDER"},
      {"D DIALOG 0,0,1,1\nBEGIN\nEND\n", "line 1: only DIALOGEX resources are read"},
      {"D DIALOGEX 0,0,1,1\nCAPTION \"open\nBEGIN\nEND\n", "line 2: unterminated string"},
      {"D DIALOGEX 0,0,1,1\nBEGIN\n  LTEXT \"\", 1, 0,0,1,1\n", "expected END"},
  };
  // A substring search lets the message carry more text. The streamed ErrorOf call parses again
  // only to print the message when the check fails.
  for (const auto& c : cases) EXPECT_NE(ErrorOf(c.script).find(c.error), std::string::npos) << ErrorOf(c.script);
}
