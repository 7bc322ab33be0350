// Reads dialog templates out of resource scripts, as windres compiles them.
#include <cctype>
#include <map>
#include <stdexcept>
#include <string>

#include "platform/sim/sim_desktop.h"
#include "platform/win_constants.h"

namespace sim {
namespace {
// Names the scripts use without defining them: what windres takes from <winresrc.h>.
const std::map<std::string, int64_t>& BuiltInNames() {
  // Built once on first use and shared by every Reader. Value looks here only after the scripts'
  // own #define names, so a script may redefine any of these names.
  static const std::map<std::string, int64_t> names = {
      {"IDOK", 1}, {"IDCANCEL", 2}, {"IDABORT", 3}, {"IDRETRY", 4}, {"IDIGNORE", 5},
      {"IDYES", 6}, {"IDNO", 7}, {"IDCLOSE", 8}, {"IDHELP", 9},
      {"WS_OVERLAPPED", 0}, {"WS_POPUP", win::kWsPopup}, {"WS_CHILD", win::kWsChild},
      {"WS_VISIBLE", win::kWsVisible}, {"WS_DISABLED", win::kWsDisabled},
      {"WS_CLIPSIBLINGS", win::kWsClipSiblings}, {"WS_CLIPCHILDREN", 0x02000000},
      {"WS_CAPTION", win::kWsCaption}, {"WS_BORDER", win::kWsBorder},
      {"WS_DLGFRAME", win::kWsDlgFrame}, {"WS_VSCROLL", win::kWsVScroll},
      {"WS_HSCROLL", win::kWsHScroll}, {"WS_SYSMENU", win::kWsSysMenu},
      {"WS_THICKFRAME", win::kWsThickFrame}, {"WS_GROUP", win::kWsGroup},
      {"WS_TABSTOP", win::kWsTabStop},
      {"WS_EX_DLGMODALFRAME", win::kWsExDlgModalFrame}, {"WS_EX_NOPARENTNOTIFY", win::kWsExNoParentNotify},
      {"WS_EX_TRANSPARENT", 0x20}, {"WS_EX_WINDOWEDGE", win::kWsExWindowEdge},
      {"WS_EX_CLIENTEDGE", win::kWsExClientEdge}, {"WS_EX_STATICEDGE", 0x20000},
      {"WS_EX_RIGHT", 0x1000}, {"WS_EX_RTLREADING", win::kWsExRtlReading},
      {"WS_EX_LEFTSCROLLBAR", 0x4000}, {"WS_EX_CONTROLPARENT", win::kWsExControlParent},
      {"WS_EX_LAYOUTRTL", win::kWsExLayoutRtl}, {"WS_EX_NOINHERITLAYOUT", 0x100000},
      {"DS_ABSALIGN", 0x1}, {"DS_SYSMODAL", 0x2}, {"DS_3DLOOK", win::kDs3dLook},
      {"DS_FIXEDSYS", win::kDsFixedSys}, {"DS_NOFAILCREATE", 0x10}, {"DS_LOCALEDIT", 0x20},
      {"DS_SETFONT", win::kDsSetFont}, {"DS_MODALFRAME", win::kDsModalFrame},
      {"DS_NOIDLEMSG", 0x100}, {"DS_SETFOREGROUND", 0x200}, {"DS_CONTROL", 0x400},
      {"DS_CENTER", win::kDsCenter}, {"DS_CENTERMOUSE", 0x1000}, {"DS_CONTEXTHELP", 0x2000},
      {"DS_SHELLFONT", win::kDsSetFont | win::kDsFixedSys},
      {"BS_PUSHBUTTON", win::kBsPushButton}, {"BS_DEFPUSHBUTTON", win::kBsDefPushButton},
      {"BS_CHECKBOX", win::kBsCheckBox}, {"BS_AUTOCHECKBOX", win::kBsAutoCheckBox},
      {"BS_RADIOBUTTON", win::kBsRadioButton}, {"BS_3STATE", win::kBs3State},
      {"BS_AUTO3STATE", win::kBsAuto3State}, {"BS_GROUPBOX", win::kBsGroupBox},
      {"BS_AUTORADIOBUTTON", win::kBsAutoRadioButton}, {"BS_LEFTTEXT", 0x20}, {"BS_MULTILINE", 0x2000},
      {"BS_LEFT", 0x100}, {"BS_RIGHT", 0x200}, {"BS_CENTER", 0x300}, {"BS_TOP", 0x400},
      {"BS_BOTTOM", 0x800}, {"BS_VCENTER", 0xC00}, {"BS_FLAT", 0x8000},
      {"SS_LEFT", 0}, {"SS_CENTER", 1}, {"SS_RIGHT", 2}, {"SS_ICON", win::kSsIcon},
      {"SS_NOPREFIX", 0x80}, {"SS_NOTIFY", 0x100}, {"SS_CENTERIMAGE", 0x200},
      {"SS_ETCHEDHORZ", 0x10}, {"SS_SUNKEN", 0x1000}, {"SS_LEFTNOWORDWRAP", 0xC},
      {"SS_ENDELLIPSIS", 0x4000}, {"SS_PATHELLIPSIS", 0x8000},
      {"ES_LEFT", 0}, {"ES_CENTER", 1}, {"ES_RIGHT", 2}, {"ES_MULTILINE", win::kEsMultiline},
      {"ES_UPPERCASE", 0x8}, {"ES_LOWERCASE", 0x10}, {"ES_PASSWORD", 0x20},
      {"ES_AUTOVSCROLL", 0x40}, {"ES_AUTOHSCROLL", 0x80}, {"ES_NOHIDESEL", 0x100},
      {"ES_READONLY", win::kEsReadOnly}, {"ES_WANTRETURN", 0x1000}, {"ES_NUMBER", 0x2000},
      {"ES_DISABLENOSCROLL", 0x2000}, {"ES_SUNKEN", 0x4000},
      {"CBS_SIMPLE", win::kCbsSimple}, {"CBS_DROPDOWN", win::kCbsDropDown},
      {"CBS_DROPDOWNLIST", win::kCbsDropDownList}, {"CBS_AUTOHSCROLL", 0x40}, {"CBS_SORT", 0x100},
      {"CBS_HASSTRINGS", 0x200}, {"CBS_NOINTEGRALHEIGHT", win::kCbsNoIntegralHeight},
      {"LBS_NOTIFY", 0x1}, {"LBS_SORT", 0x2}, {"LBS_NOINTEGRALHEIGHT", 0x100},
      {"LBS_STANDARD", 0xA00003},
  };
  return names;
}

// One row per control statement of the table below. The keyword is matched without case. hasText
// says whether a quoted text comes before the id.
struct ControlKind {
  const char* keyword;
  const char16_t* className;
  bool hasText;
  // Used when the statement ends after its position. For example, a bare LTEXT gets SS_LEFT |
  // WS_GROUP, plus WS_CHILD | WS_VISIBLE from Control.
  uint32_t defaultStyle;  // when no style is written
  // When a style is written, Style starts from this instead. A written style on LTEXT therefore
  // loses WS_GROUP, and one on COMBOBOX loses both CBS_SIMPLE and WS_TABSTOP.
  uint32_t baseStyle;     // what a written style expression starts from
};

// windres's table (rcparse.y), as the styles of the built executable show it.
constexpr ControlKind kControlKinds[] = {
    {"AUTOCHECKBOX", u"Button", true, win::kBsAutoCheckBox | win::kWsTabStop, win::kBsAutoCheckBox | win::kWsTabStop},
    {"AUTORADIOBUTTON", u"Button", true, win::kBsAutoRadioButton | win::kWsTabStop, win::kBsAutoRadioButton},
    {"AUTO3STATE", u"Button", true, win::kBsAuto3State | win::kWsTabStop, win::kBsAuto3State},
    {"CHECKBOX", u"Button", true, win::kBsCheckBox | win::kWsTabStop, win::kBsCheckBox | win::kWsTabStop},
    {"RADIOBUTTON", u"Button", true, win::kBsRadioButton | win::kWsTabStop, win::kBsRadioButton},
    {"PUSHBUTTON", u"Button", true, win::kBsPushButton | win::kWsTabStop, win::kBsPushButton | win::kWsTabStop},
    {"DEFPUSHBUTTON", u"Button", true, win::kBsDefPushButton | win::kWsTabStop,
     win::kBsDefPushButton | win::kWsTabStop},
    {"GROUPBOX", u"Button", true, win::kBsGroupBox, win::kBsGroupBox},
    {"LTEXT", u"Static", true, 0 | win::kWsGroup, 0},
    {"CTEXT", u"Static", true, 1 | win::kWsGroup, 1},
    {"RTEXT", u"Static", true, 2 | win::kWsGroup, 2},
    {"EDITTEXT", u"Edit", false, win::kWsBorder | win::kWsTabStop, win::kWsBorder | win::kWsTabStop},
    {"COMBOBOX", u"ComboBox", false, win::kCbsSimple | win::kWsTabStop, 0},
    {"LISTBOX", u"ListBox", false, 0x1 | win::kWsBorder, 0x1 | win::kWsBorder},
};

// A class name written in a CONTROL statement is compared with these without case and takes this
// spelling. Any other name stays as written.
constexpr const char16_t* kKnownClasses[] = {u"Button", u"Static", u"Edit", u"ComboBox", u"ListBox", u"ScrollBar"};

// Decodes by the lead byte alone: below 0x80 one byte, below 0xE0 two, below 0xF0 three, otherwise
// four. A sequence cut off by the end of the input keeps the bits read so far. Code points above
// U+FFFF become a surrogate pair. For example, U+1F600 minus 0x10000 is 0xF600, giving 0xD83D and
// 0xDE00.
std::u16string FromUtf8(std::string_view s) {
  std::u16string out;
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    uint32_t code = c;
    size_t extra = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
    // The lead byte keeps 0x3F >> extra: 0x1F of a two-byte lead, 0x0F of three, 0x07 of four.
    // Each continuation byte then adds its low six bits.
    if (extra) code = c & (0x3F >> extra);
    for (size_t k = 1; k <= extra && i + k < s.size(); ++k) code = (code << 6) | (s[i + k] & 0x3F);
    i += extra + 1;
    if (code >= 0x10000) {
      code -= 0x10000;
      out += char16_t(0xD800 + (code >> 10));
      out += char16_t(0xDC00 + (code & 0x3FF));
    } else {
      out += char16_t(code);
    }
  }
  return out;
}

// Case-blind compare of keywords and names, byte by byte through std::toupper. Words of different
// lengths never match, so CHECKBOX does not match AUTOCHECKBOX.
bool SameWord(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

enum class TokenType { Word, Number, String, Punct, End };
struct Token {
  TokenType type = TokenType::End;
  std::string text;  // words and punctuation; the decoded bytes of a string
  int64_t number = 0;
  int line = 0;
};

// Turns one script into tokens, then parses dialogs from them. defines_ is borrowed, not owned:
// the Reader of each script and the inner Reader of each #define write to the same map, so names
// carry forward.
class Reader {
 public:
  Reader(std::map<std::string, int64_t>& defines) : defines_(defines) {}

  // Always ends with an End token that carries the last line number. Peek and Next therefore never
  // run past the vector, and errors at the end of a script still name a line.
  void Tokenize(std::string_view script) {
    tokens_.clear();
    pos_ = 0;
    int line = 1;
    size_t i = 0;
    bool lineStart = true;
    while (i < script.size()) {
      char c = script[i];
      if (c == '\n') {
        ++line;
        ++i;
        lineStart = true;
        continue;
      }
      if (c == ' ' || c == '\t' || c == '\r') {
        ++i;
        continue;
      }
      // '#' opens a directive only as the first non-blank character of a line. The whole rest of
      // that line goes to Directive and makes no tokens.
      if (lineStart && c == '#') {
        size_t end = script.find('\n', i);
        if (end == std::string_view::npos) end = script.size();
        Directive(script.substr(i + 1, end - i - 1), line);
        i = end;
        continue;
      }
      lineStart = false;
      // i stops on the newline, so the next pass counts the line and sets lineStart again.
      if (script.substr(i, 2) == "//") {
        i = script.find('\n', i);
        if (i == std::string_view::npos) i = script.size();
        continue;
      }
      if (script.substr(i, 2) == "/*") {
        size_t end = script.find("*/", i + 2);
        if (end == std::string_view::npos) Fail(line, "unterminated comment");
        // Newlines inside a block comment are counted so that later tokens keep their true line
        // numbers.
        for (size_t k = i; k < end; ++k) line += script[k] == '\n';
        i = end + 2;
        continue;
      }
      Token t;
      t.line = line;
      if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
        size_t start = i;
        while (i < script.size() && (std::isalnum(static_cast<unsigned char>(script[i])) || script[i] == '_')) ++i;
        t.type = TokenType::Word;
        t.text = std::string(script.substr(start, i - start));
      } else if (std::isdigit(static_cast<unsigned char>(c))) {
        size_t start = i;
        while (i < script.size() && std::isalnum(static_cast<unsigned char>(script[i]))) ++i;
        std::string digits(script.substr(start, i - start));
        while (!digits.empty() && (digits.back() == 'L' || digits.back() == 'l' || digits.back() == 'U' ||
                                   digits.back() == 'u'))
          digits.pop_back();
        t.type = TokenType::Number;
        try {
          t.number = std::stoll(digits, nullptr, 0);
        } catch (...) {
          Fail(line, "bad number " + digits);
        }
      } else if (c == '"') {
        t.type = TokenType::String;
        ++i;
        for (;;) {
          if (i >= script.size() || script[i] == '\n') Fail(line, "unterminated string");
          if (script[i] == '"') {
            if (i + 1 < script.size() && script[i + 1] == '"') {
              t.text += '"';
              i += 2;
              continue;
            }
            ++i;
            break;
          }
          if (script[i] == '\\' && i + 1 < script.size()) {
            char e = script[i + 1];
            t.text += e == 'n' ? '\n' : e == 't' ? '\t' : e == 'r' ? '\r' : e;
            i += 2;
            continue;
          }
          t.text += script[i++];
        }
      } else if (std::string_view(",|(){}-+").find(c) != std::string_view::npos) {
        t.type = TokenType::Punct;
        t.text = std::string(1, c);
        ++i;
      } else {
        Fail(line, std::string("unexpected character '") + c + "'");
      }
      tokens_.push_back(std::move(t));
    }
    Token end;
    end.line = line;
    tokens_.push_back(end);
  }

  // Appends every dialog of this script to out, in script order, until the End token.
  void Templates(std::vector<DialogTemplate>& out) {
    while (Peek().type != TokenType::End) out.push_back(Dialog());
  }

 private:
  // Every parse error goes through here, so callers see one std::runtime_error that names the
  // line.
  [[noreturn]] static void Fail(int line, const std::string& what) {
    throw std::runtime_error("dialog script line " + std::to_string(line) + ": " + what);
  }

  // Only "define" is acted on. The value is cut at the first comment and read as an expression by
  // an inner Reader, so it may use names defined earlier. For example, "#define IDC_X (100 + 2)"
  // stores 102. A name with no value defines nothing.
  void Directive(std::string_view text, int line) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    size_t start = i;
    while (i < text.size() && std::isalpha(static_cast<unsigned char>(text[i]))) ++i;
    std::string_view word = text.substr(start, i - start);
    if (word != "define") return;  // includes, pragmas and guards: the scripts are read whole
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    start = i;
    while (i < text.size() && (std::isalnum(static_cast<unsigned char>(text[i])) || text[i] == '_')) ++i;
    std::string name(text.substr(start, i - start));
    std::string_view value = text.substr(i);
    size_t comment = value.find("/*");
    if (comment != std::string_view::npos) value = value.substr(0, comment);
    comment = value.find("//");
    if (comment != std::string_view::npos) value = value.substr(0, comment);
    // A value is an expression of numbers and names already known; a guard macro has none.
    Reader inner(defines_);
    inner.Tokenize(value);
    if (inner.Peek().type == TokenType::End) return;
    defines_[name] = inner.Expression(line);
  }

  // Next never moves past the End token, so repeated reads at the end keep getting End.
  const Token& Peek() const { return tokens_[pos_]; }
  Token Next() {
    Token t = tokens_[pos_];
    if (t.type != TokenType::End) ++pos_;
    return t;
  }
  bool IsPunct(const char* p) const { return Peek().type == TokenType::Punct && Peek().text == p; }
  bool IsWord(const char* w) const { return Peek().type == TokenType::Word && SameWord(Peek().text, w); }
  void Expect(const char* p) {
    if (!IsPunct(p)) Fail(Peek().line, std::string("expected '") + p + "'");
    Next();
  }
  bool Accept(const char* p) {
    if (!IsPunct(p)) return false;
    Next();
    return true;
  }

  // The scripts' own definitions win over the built-in names. A name found in neither fails with
  // its line.
  int64_t Value(const std::string& name, int line) const {
    auto d = defines_.find(name);
    if (d != defines_.end()) return d->second;
    auto b = BuiltInNames().find(name);
    if (b != BuiltInNames().end()) return b->second;
    Fail(line, "unknown name " + name);
  }

  // A term is a number, a name, a minus followed by a term, or a parenthesised expression.
  int64_t Term(int line) {
    Token t = Next();
    if (t.type == TokenType::Number) return t.number;
    if (t.type == TokenType::Word) return Value(t.text, t.line);
    if (t.type == TokenType::Punct && t.text == "-") return -Term(line);
    if (t.type == TokenType::Punct && t.text == "(") {
      int64_t v = Expression(line);
      Expect(")");
      return v;
    }
    Fail(t.line ? t.line : line, "expected a number");
  }

  // Numbers joined by '|' and '+'.
  int64_t Expression(int line) {
    int64_t v = Term(line);
    for (;;) {
      if (Accept("|"))
        v |= Term(line);
      else if (Accept("+"))
        v += Term(line);
      else
        return v;
    }
  }

  // A style written after a statement: each term adds its bits, NOT takes them away.
  uint32_t Style(uint32_t start) {
    uint32_t style = start;
    do {
      bool negate = false;
      if (IsWord("NOT")) {
        Next();
        negate = true;
      }
      uint32_t bits = uint32_t(Term(Peek().line));
      style = negate ? style & ~bits : style | bits;
    } while (Accept("|"));
    return style;
  }

  // The 64-bit expression is narrowed to int for ids, positions and sizes.
  int Number() { return int(Expression(Peek().line)); }

  // The string's raw bytes are taken as UTF-8.
  std::u16string Text() {
    Token t = Next();
    if (t.type != TokenType::String) Fail(t.line, "expected a string");
    return FromUtf8(t.text);
  }

  // A numeric dialog name is stored as "#" and its decimal digits; for example, 101 becomes
  // "#101". After the name and DIALOGEX come x, y, cx and cy.
  DialogTemplate Dialog() {
    Token name = Next();
    if (name.type != TokenType::Word && name.type != TokenType::Number) Fail(name.line, "expected a dialog name");
    if (!IsWord("DIALOGEX")) Fail(Peek().line, "only DIALOGEX resources are read");
    Next();
    DialogTemplate d;
    d.name = name.type == TokenType::Word ? FromUtf8(name.text) : u"#" + FromUtf8(std::to_string(name.number));
    d.x = Number();
    Expect(",");
    d.y = Number();
    Expect(",");
    d.cx = Number();
    Expect(",");
    d.cy = Number();
    // windres's dialog style before STYLE adds to it.
    d.style = win::kWsPopup | win::kWsBorder | win::kWsSysMenu;
    for (;;) {
      if (IsWord("STYLE")) {
        Next();
        d.style = Style(d.style);
      } else if (IsWord("EXSTYLE")) {
        Next();
        d.exStyle = uint32_t(Expression(Peek().line));
      } else if (IsWord("CAPTION")) {
        Next();
        d.caption = Text();
        d.style |= win::kWsCaption;
      } else if (IsWord("FONT")) {
        Next();
        d.pointSize = Number();
        Expect(",");
        d.face = Text();
        while (Accept(",")) Number();  // weight, italic, character set
        d.style |= win::kDsSetFont;
      } else {
        break;
      }
    }
    // BEGIN and '{' are interchangeable, and so are END and '}'.
    if (!IsWord("BEGIN") && !IsPunct("{")) Fail(Peek().line, "expected BEGIN");
    Next();
    while (!IsWord("END") && !IsPunct("}")) {
      // Without this check a script that stops inside a block would loop forever, because Next
      // stays on End.
      if (Peek().type == TokenType::End) Fail(Peek().line, "expected END");
      d.controls.push_back(Control());
    }
    Next();
    return d;
  }

  ControlTemplate Control() {
    Token keyword = Next();
    if (keyword.type != TokenType::Word) Fail(keyword.line, "expected a control statement");
    ControlTemplate c;
    // CONTROL gives text, id, class, style, position, then an optional extended style. Its style
    // starts from WS_CHILD | WS_VISIBLE only.
    if (SameWord(keyword.text, "CONTROL")) {
      c.text = Text();
      Expect(",");
      c.id = Number();
      Expect(",");
      Token cls = Next();
      std::u16string written = FromUtf8(cls.text);
      c.className = written;
      for (const char16_t* known : kKnownClasses) {
        std::u16string k(known);
        if (k.size() == written.size() &&
            std::equal(k.begin(), k.end(), written.begin(), [](char16_t a, char16_t b) {
              return std::toupper(int(a)) == std::toupper(int(b));
            }))
          c.className = k;
      }
      Expect(",");
      c.style = Style(win::kWsChild | win::kWsVisible);
      Expect(",");
      Position(c);
      if (Accept(",")) c.exStyle = uint32_t(Expression(Peek().line));
      return c;
    }
    // An icon named by number becomes "#" and its digits. The size is optional, and a style and
    // extended style can follow only after a size.
    if (SameWord(keyword.text, "ICON")) {
      Token icon = Next();
      c.text = FromUtf8(icon.type == TokenType::Number ? "#" + std::to_string(icon.number) : icon.text);
      Expect(",");
      c.id = Number();
      Expect(",");
      c.x = Number();
      Expect(",");
      c.y = Number();
      c.className = u"Static";
      c.style = win::kSsIcon | win::kWsChild | win::kWsVisible;
      if (Accept(",")) {
        c.cx = Number();
        Expect(",");
        c.cy = Number();
        if (Accept(",")) c.style = Style(c.style);
        if (Accept(",")) c.exStyle = uint32_t(Expression(Peek().line));
      }
      return c;
    }
    // Keywords match as whole words, so at most one row fits.
    const ControlKind* kind = nullptr;
    for (const auto& k : kControlKinds)
      if (SameWord(keyword.text, k.keyword)) kind = &k;
    if (!kind) Fail(keyword.line, "unknown control statement " + keyword.text);
    c.className = kind->className;
    if (kind->hasText) {
      c.text = Text();
      Expect(",");
    }
    c.id = Number();
    Expect(",");
    Position(c);
    // A style written after the position replaces the default entirely. It starts from baseStyle,
    // not defaultStyle.
    c.style = kind->defaultStyle | win::kWsChild | win::kWsVisible;
    if (Accept(",")) {
      c.style = Style(kind->baseStyle | win::kWsChild | win::kWsVisible);
      if (Accept(",")) c.exStyle = uint32_t(Expression(Peek().line));
    }
    return c;
  }

  // All four values are in dialog units, as the template stores them.
  void Position(ControlTemplate& c) {
    c.x = Number();
    Expect(",");
    c.y = Number();
    Expect(",");
    c.cx = Number();
    Expect(",");
    c.cy = Number();
  }

  std::map<std::string, int64_t>& defines_;
  std::vector<Token> tokens_;
  size_t pos_ = 0;
};
}  // namespace

// One definition map serves all the scripts, in the order given. A script of #define lines listed
// first therefore supplies names to the scripts after it. Any parse error throws, and nothing is
// returned.
std::vector<DialogTemplate> ParseDialogScripts(const std::vector<std::string_view>& scripts) {
  std::map<std::string, int64_t> defines;
  std::vector<DialogTemplate> templates;
  for (std::string_view script : scripts) {
    Reader reader(defines);
    reader.Tokenize(script);
    reader.Templates(templates);
  }
  return templates;
}
}  // namespace sim
