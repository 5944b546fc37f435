/*
 * Builds the FLTK widget that stands for a window and takes it down again. CreateWidget sends
 * parentless windows to CreateTopLevel; for the others it makes a control, places it in the
 * parent's window, records it as a Native and lets Mirror copy the current state. User input flows
 * back through the edit and combo callbacks, which find the window handle from the widget. The
 * parent must already have its Native and window, otherwise the child gets no widget.
 */
#include "create.h"

#include <FL/Fl.H>
#include <FL/Fl_Group.H>

#include "backend.h"
#include "input_bridge.h"
#include "mirror.h"
#include "native.h"
#include "statics.h"
#include "top_window.h"
#include "widgets.h"

namespace qvfltk {
namespace {

void EditChanged(Fl_Widget *w, void *) {
  UserEdited(HwndOf(w), static_cast<Fl_Input *>(w)->value());
}

void ComboPicked(Fl_Widget *w, void *) {
  UserChose(HwndOf(w), static_cast<Fl_Choice *>(w)->value());
}

Fl_Widget *MakeButton(const QvWindowInfo &info, const Box &b) {
  bool pushLike = (info.style & BS_PUSHLIKE) != 0;
  switch (info.style & BS_TYPEMASK) {
    case BS_GROUPBOX:
      return new GroupBoxWidget(b.x, b.y, b.w, b.h);
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_3STATE:
    case BS_AUTO3STATE:
      // A push-like check box or radio button shares one widget type, while the normal forms
      // differ in the last argument.
      if (pushLike) return new PushWidget(b.x, b.y, b.w, b.h, true);
      return new CheckWidget(b.x, b.y, b.w, b.h, false);
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON:
      if (pushLike) return new PushWidget(b.x, b.y, b.w, b.h, true);
      return new CheckWidget(b.x, b.y, b.w, b.h, true);
  }
  return new PushWidget(b.x, b.y, b.w, b.h, false);
}

Fl_Widget *MakeControl(const QvWindowInfo &info, Box b, const DialogFont &font) {
  switch (info.kind) {
    case QvKindButton: {
      Fl_Widget *w = MakeButton(info, b);
      if (info.style & BS_MULTILINE) w->align(w->align() | FL_ALIGN_WRAP);
      return w;
    }
    case QvKindEdit: {
      auto *edit = new EditWidget(b.x, b.y, b.w, b.h);
      edit->textfont(font.face);
      edit->textsize(font.size);
      edit->callback(EditChanged);
      return edit;
    }
    case QvKindStatic:
      if ((info.style & SS_TYPEMASK) == SS_ICON) return new IconWidget(b.x, b.y, b.w, b.h);
      return new LabelWidget(b.x, b.y, b.w, b.h);
    case QvKindComboBox: {
      // The template height of a combo box includes its dropped list, so the closed height is
      // worked out from the font instead.
      b.h = ComboClosedHeight(font.lineHeight);
      auto *combo = new ComboWidget(b.x, b.y, b.w, b.h);
      combo->textfont(font.face);
      combo->textsize(font.size);
      combo->down_box(FL_DOWN_BOX);
      combo->callback(ComboPicked);
      return combo;
    }
    default:
      return nullptr;
  }
}

// How many group boxes lead the window's children: they are drawn first so
// the controls they frame lie on top.
int LeadingGroupBoxes(Fl_Group *window) {
  int i = 0;
  while (i < window->children() && dynamic_cast<GroupBoxWidget *>(window->child(i))) ++i;
  // This is also the index at which the next group box goes in, so group boxes keep their creation
  // order ahead of the other controls.
  return i;
}

}  // namespace

void CreateWidget(HWND hwnd) {
  QvWindowInfo info;
  if (!QvGetWindowInfo(hwnd, &info)) return;
  // FLTK adds each new widget to the current group by itself; clearing it leaves the placement to
  // the code below.
  Fl_Group::current(nullptr);
  if (!info.parent) {
    CreateTopLevel(hwnd, info);
    return;
  }
  Native *top = FindNative(info.parent);
  if (!top || !top->window) return;
  Box b = info.hasDialogUnits
              ? DialogUnitsToBox(info.dialogUnits, top->font.base)
              : Box{info.pixels.left, info.pixels.top, info.pixels.right - info.pixels.left,
                    info.pixels.bottom - info.pixels.top};
  Fl_Widget *w = MakeControl(info, b, top->font);
  if (!w) return;
  // Cleared again because a widget that is itself a group makes itself current in its constructor.
  Fl_Group::current(nullptr);
  w->user_data(hwnd);
  w->labelfont(top->font.face);
  w->labelsize(top->font.size);
  w->labeltype(PlainLabel());
  // Controls start hidden unless WS_VISIBLE; Mirror shows them.
  w->clear_visible();
  if (dynamic_cast<GroupBoxWidget *>(w))
    top->window->insert(*w, LeadingGroupBoxes(top->window));
  else
    top->window->add(w);
  Native *n = AddNative(hwnd);
  n->kind = info.kind;
  n->widget = w;
  // All bits set means that every aspect is copied, since the new widget has none of the window's
  // state yet.
  Mirror(hwnd, ~0u);
}

void DestroyWidget(HWND hwnd) {
  Native *n = FindNative(hwnd);
  if (!n) return;
  ForgetFocus(hwnd);
  // Taken before RemoveNative, after which n must not be used.
  Fl_Widget *w = n->widget;
  RemoveNative(hwnd);
  if (!w) return;
  if (Fl_Window *win = w->as_window()) {
    win->hide();
  } else if (Fl_Group *parent = w->parent()) {
    // The parent is redrawn because removing a widget does not erase the pixels it left.
    if (Fl_Window *top = w->window()) top->redraw();
    parent->remove(w);
  }
  // Deletion is delayed, so the widget outlives this call; clearing the handle cuts its tie to the
  // destroyed window.
  w->user_data(nullptr);
  Fl::delete_widget(w);
}

}  // namespace qvfltk
