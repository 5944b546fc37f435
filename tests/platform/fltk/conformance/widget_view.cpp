/*
 * Reads back what FLTK widgets display and compares it with the state the core holds for the same
 * controls. ShownLine and ExpectMirrored reach the widget through ControlWidget, while
 * EntryShowing works on a list directly. EntryShowing and ShownLine both pass menu labels through
 * Shown, so an entry is found by the same text that is printed for it.
 */
#include "conformance/widget_view.h"

#include <gtest/gtest.h>

#include <FL/Fl_Button.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Menu_Item.H>

#include "backend.h"
#include "headless/escape.h"
#include "native.h"

namespace fltktest {
namespace {

// A menu label shows "&&" as one "&" (combo_menu.h doubles them).
std::string Shown(const char *label) {
  std::string out;
  for (const char *p = label ? label : ""; *p; ++p) {
    out += *p;
    // Skips the second of a pair: "R&&D" becomes "R&D", while a single "&" stays.
    if (p[0] == '&' && p[1] == '&') ++p;
  }
  return out;
}

// Gives null for an unknown handle and also for one that stands for a window.
Fl_Widget *ControlWidget(HWND control) {
  qvfltk::Native *n = qvfltk::FindNative(control);
  return n && !n->window ? n->widget : nullptr;
}

}  // namespace

int EntryShowing(const Fl_Choice *choice, const std::string &text) {
  const Fl_Menu_Item *items = choice->menu();
  // The menu array ends at an item with null text, and a choice without entries may have no array.
  for (int i = 0; items && items[i].text; ++i)
    if (Shown(items[i].text) == text) return i;
  return -1;
}

std::string ShownLine(HWND control) {
  Fl_Widget *w = ControlWidget(control);
  if (!w) return "ctl " + std::to_string(GetDlgCtrlID(control)) + " (no widget)";
  std::string text;
  if (auto *edit = dynamic_cast<Fl_Input *>(w))
    text = edit->value();
  else if (auto *choice = dynamic_cast<Fl_Choice *>(w))
    text = choice->mvalue() ? Shown(choice->mvalue()->text) : "";
  else
    text = w->label() ? w->label() : "";
  // A widget that is no button reports checked=0.
  auto *button = dynamic_cast<Fl_Button *>(w);
  return "ctl " + std::to_string(GetDlgCtrlID(control)) + " " + QvQuote(text) +
         " enabled=" + (w->active() ? "1" : "0") +
         " checked=" + std::to_string(button ? button->value() : 0);
}

void ExpectMirrored(HWND control, const std::string &where) {
  QvWindowInfo info;
  Fl_Widget *w = ControlWidget(control);
  // Returns without a failure when there is no widget to compare.
  if (!QvGetWindowInfo(control, &info) || !w) return;
  std::string what = where + ": widget of control " + std::to_string(info.id);
  EXPECT_EQ(w->active() != 0, info.enabled) << what;
  EXPECT_EQ(w->visible() != 0, info.visible) << what;
  switch (info.kind) {
    case QvKindEdit:
      EXPECT_EQ(static_cast<Fl_Input *>(w)->value(), info.text) << what;
      break;
    case QvKindComboBox:
      EXPECT_EQ(static_cast<Fl_Choice *>(w)->value(), info.selection) << what;
      break;
    case QvKindButton:
      // Indeterminate shows as marked.
      if ((info.style & BS_TYPEMASK) != BS_GROUPBOX) {
        EXPECT_EQ(static_cast<Fl_Button *>(w)->value(), info.check ? 1 : 0) << what;
      }
      break;
    default:
      break;
  }
}

}  // namespace fltktest
