// DIALOG and DIALOGEX statements and their controls.
#include <ctype.h>

#include "rc_constants.h"
#include "rc_controls.h"
#include "rc_expr.h"
#include "rc_parser.h"

namespace {

using namespace rcw;

int Coordinate(RcCursor &c, const char *what) {
  // Keeps each coordinate within the signed 16-bit range that dialog templates store.
  return RcParseInRange(c, what, -32768, 32767);
}

// Reads four numbers and the three commas between them, leaving any following comma for the
// caller, which uses it to detect optional arguments.
void Rect(RcCursor &c, int *x, int *y, int *cx, int *cy) {
  *x = Coordinate(c, "x");
  c.ExpectPunct(",");
  *y = Coordinate(c, "y");
  c.ExpectPunct(",");
  *cx = Coordinate(c, "width");
  c.ExpectPunct(",");
  *cy = Coordinate(c, "height");
}

std::string Upper(std::string s) {
  // toupper needs a non-negative value, so bytes of UTF-8 text go through unsigned char first.
  for (char &ch : s) ch = static_cast<char>(toupper(static_cast<unsigned char>(ch)));
  return s;
}

// A control's text where a resource number may stand instead ("#<n>").
std::string TextOrOrdinal(RcCursor &c) {
  if (c.Peek().kind == RcTokKind::String) return c.ExpectString("a string");
  return "#" + std::to_string(RcParseInRange(c, "resource number", 0, 65535));
}

// The optional tail: [, style [, exstyle [, helpid]]]. A style argument
// applies to `kind`'s explicit base, not to the default.
void StyleTail(RcCursor &c, bool extended, const RcControlKind *kind, RcControl *ctl) {
  // CONTROL passes null because its style is a required argument, already read before the
  // rectangle; its tail starts at the extended style.
  if (kind != nullptr) {
    if (!c.AcceptPunct(",")) return;
    // With CTEXT, no style argument leaves 0x50020001, while an argument of 0x00800000 starts from
    // 0x50000001 and gives 0x50800001, without WS_GROUP.
    ctl->style = RcEvalStyle(c, kWsChild | kWsVisible | kind->explicitBase);
  }
  if (!c.AcceptPunct(",")) return;
  ctl->exStyle = static_cast<uint32_t>(RcEvalScript(c));
  // In a plain DIALOG the comma stays unread, and the next ParseControl call then fails on it.
  if (extended && c.AcceptPunct(",")) RcEvalScript(c);  // help id: not used
}

// Reads one control statement: the keyword's table row supplies the class and starting style, and
// its form picks the argument order. Each path either consumes tokens or throws, which keeps the
// caller's loop moving.
RcControl ParseControl(RcCursor &c, bool extended) {
  const RcToken &kw = c.Peek();
  if (kw.kind != RcTokKind::Ident) c.Expected("a control statement or END");
  const RcControlKind *kind = FindRcControlKind(kw.text.c_str());
  if (kind == nullptr) c.FailHere("unknown control statement '" + kw.text + "'");
  c.Next();
  RcControl ctl;
  ctl.style = kWsChild | kWsVisible | kind->defaultStyle;
  // CONTROL's row has a null class, which must not be assigned to a std::string; its class is read
  // below.
  if (kind->className != nullptr) ctl.className = kind->className;
  switch (kind->form) {
    case RcControlForm::Text:
      ctl.text = c.ExpectString("the control's text");
      c.ExpectPunct(",");
      ctl.id = RcEvalScript(c);
      c.ExpectPunct(",");
      Rect(c, &ctl.x, &ctl.y, &ctl.cx, &ctl.cy);
      StyleTail(c, extended, kind, &ctl);
      break;
    case RcControlForm::NoText:
      ctl.id = RcEvalScript(c);
      c.ExpectPunct(",");
      Rect(c, &ctl.x, &ctl.y, &ctl.cx, &ctl.cy);
      StyleTail(c, extended, kind, &ctl);
      break;
    case RcControlForm::Icon:
      ctl.text = TextOrOrdinal(c);
      c.ExpectPunct(",");
      ctl.id = RcEvalScript(c);
      c.ExpectPunct(",");
      ctl.x = Coordinate(c, "x");
      c.ExpectPunct(",");
      ctl.y = Coordinate(c, "y");
      // A style can follow only after both sizes, since the tail is read inside this branch.
      if (c.AcceptPunct(",")) {
        Coordinate(c, "width");  // ignored, see RcControlForm::Icon
        c.ExpectPunct(",");
        Coordinate(c, "height");
        StyleTail(c, extended, kind, &ctl);
      }
      break;
    case RcControlForm::Generic: {
      ctl.text = TextOrOrdinal(c);
      c.ExpectPunct(",");
      ctl.id = RcEvalScript(c);
      c.ExpectPunct(",");
      if (c.Peek().kind == RcTokKind::String) {
        ctl.className = Upper(c.ExpectString("a class name"));
        if (ctl.className.empty()) RcFail(kw.where, "empty class name");
      } else {
        const RcToken &at = c.Peek();
        const char *name = RcClassForNumber(static_cast<uint32_t>(RcEvalScript(c)));
        if (name == nullptr) RcFail(at.where, "unknown control class number");
        ctl.className = name;
      }
      c.ExpectPunct(",");
      // Here ctl.style is still WS_CHILD | WS_VISIBLE, so NOT 0x10000000 clears the visible bit
      // and leaves 0x40000000.
      ctl.style = RcEvalStyle(c, ctl.style);
      c.ExpectPunct(",");
      Rect(c, &ctl.x, &ctl.y, &ctl.cx, &ctl.cy);
      StyleTail(c, extended, nullptr, &ctl);
      break;
    }
  }
  return ctl;
}

}  // namespace

void RcParseDialog(RcCursor &c, bool extended, RcDialog *d) {
  while (RcAcceptResourceOption(c)) {
  }
  Rect(c, &d->x, &d->y, &d->cx, &d->cy);
  if (extended && c.AcceptPunct(",")) RcEvalScript(c);  // help id: not used

  // The first STYLE replaces the default, later ones add to it; CAPTION and
  // FONT add their bits wherever they stand. That is what windres writes.
  bool hasStyle = false, hasCaption = false, hasFont = false;
  uint32_t style = 0;
  for (;;) {
    if (c.AcceptIdent("STYLE")) {
      style = RcEvalStyle(c, hasStyle ? style : 0);
      hasStyle = true;
    } else if (c.AcceptIdent("EXSTYLE")) {
      d->exStyle = static_cast<uint32_t>(RcEvalScript(c));
    } else if (c.AcceptIdent("CAPTION")) {
      d->caption = c.ExpectString("the caption");
      hasCaption = true;
    } else if (c.AcceptIdent("FONT")) {
      d->fontPointSize = RcParseInRange(c, "font size", 1, 32767);
      c.ExpectPunct(",");
      d->fontName = c.ExpectString("the font's name");
      for (int extra = 0; extra < 3 && c.AcceptPunct(","); ++extra) {
        RcEvalScript(c);  // weight, italic, charset: not used
      }
      hasFont = true;
    } else if (c.AcceptIdent("MENU") || c.AcceptIdent("CLASS")) {
      // Accepted, not used: the dialogs here have neither. A name, a
      // string or a number.
      if (c.Peek().kind == RcTokKind::String) {
        c.ExpectString("a name");
      } else if (c.Peek().kind == RcTokKind::Ident) {
        // A name is skipped without evaluation, since RcEvalScript would reject it as unknown.
        c.Next();
      } else {
        RcEvalScript(c);
      }
    } else if (!RcAcceptResourceOption(c)) {
      // Anything else ends the header, and ExpectBegin below rejects it unless it opens the block.
      break;
    }
  }
  // With no STYLE, a caption and a font give 0x80880000 | 0x00C00000 | 0x40 = 0x80C80040. The last
  // two are added after STYLE is evaluated, so a NOT term there cannot remove them.
  d->style = (hasStyle ? style : kWsPopup | kWsBorder | kWsSysMenu) |
             (hasCaption ? kWsCaption : 0) | (hasFont ? kDsSetFont : 0);

  c.ExpectBegin();
  while (!c.AtBlockEnd()) {
    if (c.AtEnd()) c.Expected("END");
    // The template's control count is a 16-bit field, so 65535 controls are the most that fit.
    if (d->controls.size() >= 65535) c.FailHere("too many controls in one dialog");
    d->controls.push_back(ParseControl(c, extended));
  }
  c.Next();
}
