#include "mirror.h"

#include <stdio.h>
#include <string.h>

#include <FL/Fl.H>
#include <FL/Fl_Window.H>

#include "ico_decode.h"
#include "statics.h"
#include "widgets.h"

namespace qvfltk {
namespace {

const int kIconSize = 32;  // what an SS_ICON static shows (SM_CXICON)

bool IsButtonType(const QvWindowInfo &info, unsigned type) {
  return info.kind == QvKindButton && (info.style & BS_TYPEMASK) == type;
}

void SetLabel(Fl_Widget *w, const std::string &text, bool overflows) {
  if (w->label() && text == w->label()) return;
  if (!w->label() && text.empty()) return;
  w->copy_label(text.c_str());
  // A static's text may run beyond its box: repaint the strip it is in.
  Fl_Window *win = w->window();
  if (overflows && win)
    win->damage(FL_DAMAGE_ALL, 0, w->y(), win->w(), w->h());
  else
    w->redraw();
}

// Fl_Choice::value(int) is not checked for -1 everywhere: go by item.
void SelectEntry(ComboWidget *combo, const ComboMenu &menu, int index) {
  bool valid = index >= 0 && static_cast<size_t>(index) < menu.size();
  combo->value(valid ? menu.items() + index : nullptr);
  combo->redraw();
}

void ShowIcon(Native *n, const QvWindowInfo &info) {
  auto *widget = static_cast<IconWidget *>(n->widget);
  const unsigned char *data = nullptr;
  size_t size = 0;
  IcoImage image;
  std::string why;
  widget->SetImage(nullptr);
  n->icon.reset();
  n->iconPixels.clear();
  // System icons (IDI_*) have no file behind them and show nothing.
  if (!info.icon || !QvGetIconData(info.icon, &data, &size)) return;
  if (!DecodeIco(data, size, kIconSize, &image, &why)) {
    fprintf(stderr, "qv: icon of control %d not shown: %s\n", info.id, why.c_str());
    return;
  }
  n->iconPixels = std::move(image.rgba);
  n->icon.reset(new Fl_RGB_Image(n->iconPixels.data(), image.width, image.height, 4));
  widget->SetImage(n->icon.get());
  // Windows sizes an icon static to its image.
  widget->size(image.width, image.height);
  if (widget->window()) widget->window()->redraw();
}

void MirrorControl(Native *n, const QvWindowInfo &info, unsigned what) {
  Fl_Widget *w = n->widget;
  bool iconStatic = info.kind == QvKindStatic && (info.style & SS_TYPEMASK) == SS_ICON;
  if (what & QvChangeText) {
    if (info.kind == QvKindEdit) {
      auto *edit = static_cast<EditWidget *>(w);
      if (info.text != edit->value()) {
        edit->value(info.text.c_str());
        // The caret where the core has it: after SetWindowTextA at the
        // start, as on Windows (FLTK would put it at the end).
        edit->position(static_cast<int>(info.selEnd), static_cast<int>(info.selStart));
      }
    } else if (info.kind != QvKindComboBox && !iconStatic) {
      SetLabel(w, info.text, info.kind == QvKindStatic);
    }
  }
  if (what & (QvChangeEnabled | QvChangeStyle)) {
    if (info.kind == QvKindEdit) {
      static_cast<EditWidget *>(w)->ShowState(info.enabled, (info.style & ES_READONLY) != 0);
    } else if (info.enabled != (w->active() != 0)) {
      info.enabled ? w->activate() : w->deactivate();
    }
  }
  if ((what & QvChangeStyle) && info.kind == QvKindStatic && !iconStatic)
    static_cast<LabelWidget *>(w)->SetStyle(info.style);
  if ((what & QvChangeStyle) && info.kind == QvKindButton &&
      (IsButtonType(info, BS_PUSHBUTTON) || IsButtonType(info, BS_DEFPUSHBUTTON)) &&
      !(info.style & BS_PUSHLIKE))
    static_cast<PushWidget *>(w)->SetDefault(IsButtonType(info, BS_DEFPUSHBUTTON));
  if (what & QvChangeVisible) {
    if (info.visible && !w->visible()) {
      w->show();
    } else if (!info.visible && w->visible()) {
      w->hide();
      if (w->window()) w->window()->redraw();
    }
  }
  // BST_INDETERMINATE shows as marked: the programs use two-state boxes only.
  if ((what & QvChangeCheck) && info.kind == QvKindButton && !IsButtonType(info, BS_GROUPBOX)) {
    auto *button = static_cast<Fl_Button *>(w);
    int mark = info.check != BST_UNCHECKED ? 1 : 0;
    if (button->value() != mark) button->value(mark);
  }
  if (info.kind == QvKindComboBox && (what & (QvChangeItems | QvChangeSelection))) {
    auto *combo = static_cast<ComboWidget *>(w);
    std::vector<std::string> items = QvGetComboItems(n->hwnd);
    if (!n->menu.Holds(items)) {
      n->menu.Set(items, PlainLabel());
      combo->menu(n->menu.items());  // selects the first item: set again below
      SelectEntry(combo, n->menu, -1);
    }
    int selection = info.selection < static_cast<int>(n->menu.size()) ? info.selection : -1;
    if (combo->value() != selection) SelectEntry(combo, n->menu, selection);
  }
  if ((what & QvChangeIcon) && iconStatic) ShowIcon(n, info);
}

}  // namespace

void Mirror(HWND hwnd, unsigned what) {
  Native *n = FindNative(hwnd);
  QvWindowInfo info;
  if (!n || !n->widget || !QvGetWindowInfo(hwnd, &info)) return;
  if (n->window)
    MirrorTopLevel(n, info, what);
  else
    MirrorControl(n, info, what);
}

}  // namespace qvfltk
