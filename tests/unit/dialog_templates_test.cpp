// The three dialog templates as built: every control the code and the language file address,
// and a layout a user can work with.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <string>

#include "lang/string_key_table.h"
#include "platform/sim/sim_desktop.h"
#include "platform/win_constants.h"
#include "support/exe_resources.h"
#include "support/text.h"

namespace {
// Parses the product's dialog scripts once, on first use, and keeps them. A missing template
// throws, so a renamed dialog fails every test that names it.
const sim::DialogTemplate& Template(const char16_t* name) {
  static const auto templates = sim::ParseDialogScripts(ProductDialogScripts());
  for (const auto& t : templates)
    if (t.name == name) return t;
  throw std::runtime_error("no template " + Utf8(name));
}

// Controls with id -1 are left out, so unnamed controls never count as addressable.
std::set<int> Ids(const sim::DialogTemplate& t) {
  std::set<int> ids;
  for (const auto& c : t.controls)
    if (c.id != -1) ids.insert(c.id);
  return ids;
}

// An inclusive range plus extra ids; for example, Range(101, 131, {1, 2, 9}) holds 34 ids.
std::set<int> Range(int first, int last, std::initializer_list<int> more) {
  std::set<int> ids(more);
  for (int id = first; id <= last; ++id) ids.insert(id);
  return ids;
}

bool IsGroupBox(const sim::ControlTemplate& c) {
  return c.className == u"Button" && (c.style & win::kBsTypeMask) == win::kBsGroupBox;
}

// The top-level items of the context-menu dialog take the rows of the first submenu items:
// the two sets are never shown together.
bool ShownApart(const char16_t* dialog, int a, int b) {
  // Pairs within one range are still checked; only a top item against a submenu item is excused,
  // and only in this dialog.
  auto top = [](int id) { return id >= 113 && id <= 118; };
  auto sub = [](int id) { return id >= 101 && id <= 112; };
  return std::u16string(dialog) == u"SETUPCONTEXTITEMS" && ((top(a) && sub(b)) || (sub(a) && top(b)));
}

// Half-open on both axes: rectangles that only touch, as when a.x + a.cx == b.x, do not overlap.
bool Overlap(const sim::ControlTemplate& a, const sim::ControlTemplate& b) {
  return a.x < b.x + b.cx && b.x < a.x + a.cx && a.y < b.y + b.cy && b.y < a.y + a.cy;
}

// Edges may coincide, so a control flush with its group box's border still counts as inside.
bool Inside(const sim::ControlTemplate& inner, const sim::ControlTemplate& outer) {
  return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.cx <= outer.x + outer.cx &&
         inner.y + inner.cy <= outer.y + outer.cy;
}

// "&&" is a literal ampersand and is skipped, and an ampersand as the last character gives
// nothing. The key is upper-cased so "&a" and "&A" collide. For example, "Save && &Quit" yields
// 'Q'.
char Mnemonic(const std::u16string& text) {
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != u'&') continue;
    if (text[i + 1] == u'&') {
      ++i;
      continue;
    }
    return char(std::toupper(int(text[i + 1])));
  }
  return 0;
}

constexpr const char16_t* kDialogs[] = {u"SETUPDLG", u"SETUPCONTEXTITEMS", u"DONEDLG"};
}  // namespace

TEST(DialogTemplates, EachDialogHasExactlyTheControlsItsCodeAddresses) {
  // Exact sets: a stray or missing id in a template fails here.
  EXPECT_EQ(Ids(Template(u"SETUPDLG")), Range(5101, 5131, {1, 2, 9}));
  EXPECT_EQ(Ids(Template(u"SETUPCONTEXTITEMS")), Range(101, 131, {1, 2, 9}));
  EXPECT_EQ(Ids(Template(u"DONEDLG")), (std::set<int>{1, 5101, 5102, 5103, 5104, 5105, 5106, 5108, 5109}));
}

// Each string-key row for a dialog starts with "$<dialog>:". Rows with id 0 address no control and
// are skipped.
TEST(DialogTemplates, EveryNamedControlOfTheLanguageFileIsThere) {
  for (const char16_t* name : kDialogs) {
    std::string prefix = "$" + Utf8(name) + ":";
    std::set<int> ids = Ids(Template(name));
    for (const auto& row : StringKeyTable()) {
      if (row.id != 0 && std::string(row.key).rfind(prefix, 0) == 0) {
        EXPECT_TRUE(ids.count(int(row.id))) << row.key;
      }
    }
  }
}

TEST(DialogTemplates, EveryControlWithATextCanBeTranslated) {
  for (const char16_t* name : kDialogs) {
    std::set<int> named;
    std::string prefix = "$" + Utf8(name) + ":";
    for (const auto& row : StringKeyTable())
      if (row.id != 0 && std::string(row.key).rfind(prefix, 0) == 0) named.insert(int(row.id));
    // Icons are excluded because their text names an image rather than words to translate.
    for (const auto& c : Template(name).controls) {
      bool icon = c.className == u"Static" && (c.style & 0x1F) == win::kSsIcon;  // SS_TYPEMASK 0x1F
      if (c.text.empty() || icon) continue;
      EXPECT_TRUE(named.count(c.id)) << Utf8(name) << " control " << c.id << " \"" << Utf8(c.text) << "\"";
    }
  }
}

TEST(DialogTemplates, ControlsOfTheKindsTheCodeExpects) {
  // Returns a copy of the first control with the id, or throws if there is none.
  auto control = [](const char16_t* dialog, int id) {
    for (const auto& c : Template(dialog).controls)
      if (c.id == id) return c;
    throw std::runtime_error("no control");
  };
  EXPECT_EQ(control(u"SETUPDLG", 5127).className, u"RichEdit20W");
  EXPECT_EQ(control(u"SETUPCONTEXTITEMS", 127).className, u"Edit");
  EXPECT_EQ(control(u"DONEDLG", 5102).className, u"Edit");
  EXPECT_TRUE(control(u"DONEDLG", 5102).style & win::kEsReadOnly);
  for (int id = 5101; id <= 5125; ++id) {
    EXPECT_EQ(control(u"SETUPDLG", id).style & win::kBsTypeMask, win::kBsAutoCheckBox) << id;
  }
  for (int id : {101, 110, 113, 118, 120, 126})
    EXPECT_EQ(control(u"SETUPCONTEXTITEMS", id).style & win::kBsTypeMask, win::kBsAutoCheckBox) << id;
}

TEST(DialogTemplates, ModalCentredDialogsInTheShellFontWithOkAsTheDefault) {
  for (const char16_t* name : kDialogs) {
    const auto& t = Template(name);
    SCOPED_TRACE(Utf8(name));
    EXPECT_EQ(t.face, u"MS Shell Dlg");
    EXPECT_EQ(t.pointSize, 8);
    EXPECT_TRUE(t.style & win::kDsModalFrame);
    EXPECT_TRUE(t.style & win::kDsCenter);
    EXPECT_FALSE(t.caption.empty());
    std::vector<int> defaults;
    for (const auto& c : t.controls)
      if (c.className == u"Button" && (c.style & win::kBsTypeMask) == win::kBsDefPushButton) defaults.push_back(c.id);
    // Exactly one default push button per dialog, and it must be OK.
    EXPECT_EQ(defaults, std::vector<int>{1});
  }
}

// Every control keeps a 7-unit margin inside the dialog. Each pair is checked once. A group box
// may overlap only a control it wholly contains.
TEST(DialogTemplates, ControlsStayWithinTheMarginsAndDoNotOverlap) {
  constexpr int kMargin = 7;
  for (const char16_t* name : kDialogs) {
    const auto& t = Template(name);
    for (const auto& c : t.controls) {
      SCOPED_TRACE(Utf8(name) + " " + std::to_string(c.id));
      EXPECT_GE(c.x, kMargin);
      EXPECT_GE(c.y, kMargin);
      EXPECT_LE(c.x + c.cx, t.cx - kMargin);
      EXPECT_LE(c.y + c.cy, t.cy - kMargin);
    }
    for (size_t i = 0; i < t.controls.size(); ++i)
      for (size_t j = i + 1; j < t.controls.size(); ++j) {
        const auto &a = t.controls[i], &b = t.controls[j];
        if (ShownApart(name, a.id, b.id)) continue;
        if (IsGroupBox(a) || IsGroupBox(b)) {
          // A group holds a control whole or not at all.
          const auto& group = IsGroupBox(a) ? a : b;
          const auto& other = IsGroupBox(a) ? b : a;
          EXPECT_TRUE(Inside(other, group) || !Overlap(other, group)) << Utf8(name) << " " << a.id << " " << b.id;
        } else {
          EXPECT_FALSE(Overlap(a, b)) << Utf8(name) << " " << a.id << " " << b.id;
        }
      }
  }
}

TEST(DialogTemplates, NoTwoControlsShownTogetherShareAMnemonic) {
  for (const char16_t* name : kDialogs) {
    std::map<char, int> taken;
    for (const auto& c : Template(name).controls) {
      char key = Mnemonic(c.text);
      if (!key) continue;
      // The first control to take a key keeps it in the map; each later one sharing that key must
      // be shown apart from that first control.
      auto [at, fresh] = taken.emplace(key, c.id);
      EXPECT_TRUE(fresh || ShownApart(name, at->second, c.id))
          << Utf8(name) << ": '" << key << "' on " << at->second << " and " << c.id;
    }
  }
}

TEST(DialogTemplates, ArrowKeysStayWithinAGroupAndTabStartsWhereItShould) {
  for (const char16_t* name : kDialogs) {
    const auto& controls = Template(name).controls;
    for (size_t i = 0; i + 1 < controls.size(); ++i) {
      // The control after a group box must start a new group, so arrow keys never cross a group's
      // boundary.
      if (IsGroupBox(controls[i])) {
        EXPECT_TRUE(controls[i + 1].style & win::kWsGroup) << Utf8(name) << " after " << controls[i].id;
      }
    }
  }
  // Returns the first control in template order with a tab stop, or 0 when there is none.
  auto firstTabStop = [](const char16_t* name) {
    for (const auto& c : Template(name).controls)
      if (c.style & win::kWsTabStop) return c.id;
    return 0;
  };
  EXPECT_EQ(firstTabStop(u"SETUPDLG"), 5101);
  EXPECT_EQ(firstTabStop(u"SETUPCONTEXTITEMS"), 101);
  EXPECT_EQ(firstTabStop(u"DONEDLG"), 1);  // the focus starts on OK
}
