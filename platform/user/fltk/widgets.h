// The control widgets. None of them changes its own Win32 state (mark,
// selection, text) because of input: each reports the action to the core
// (input_bridge.h) and shows what the core reports back (mirror.h). FLTK's
// own radio behaviour is therefore never used: marks come from the core,
// which knows the WS_GROUP runs, and every control stays a direct child of
// its dialog window.
#pragma once

#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Widget.H>

#include <functional>
#include <string>

namespace qvfltk {

// Push buttons, default push buttons (a dark outer frame) and push-like
// check boxes and radio buttons (shown pushed in while marked).
class PushWidget : public Fl_Button {
 public:
  PushWidget(int x, int y, int w, int h, bool pushLike);
  void SetDefault(bool on);
  bool IsDefault() const { return default_; }
  // Buttons of no window of the core (the message box) click here instead.
  void OnClick(std::function<void()> click) { click_ = std::move(click); }
  int handle(int event) override;

 protected:
  void draw() override;

 private:
  bool pushLike_, default_ = false, pressed_ = false;
  std::function<void()> click_;
};

// Check boxes and radio buttons: the mark at the left, vertically centred,
// the text after it (marks.h). They show no pushed state while held.
class CheckWidget : public Fl_Check_Button {
 public:
  CheckWidget(int x, int y, int w, int h, bool radio);
  int handle(int event) override;

 protected:
  void draw() override;

 private:
  bool radio_, pressed_ = false;
};

// Single-line edits; each change of the text is reported, with the text.
class EditWidget : public Fl_Input {
 public:
  EditWidget(int x, int y, int w, int h);
  int handle(int event) override;
  // Read-only and disabled edits show the dialog colour, as on Windows.
  void ShowState(bool enabled, bool readOnly);
};

// Drop-down lists.
class ComboWidget : public Fl_Choice {
 public:
  ComboWidget(int x, int y, int w, int h);
  int handle(int event) override;
};

// Mouse and keyboard of the button kinds: a release inside the pressed
// button, the space bar or its "&" letter clicks it (*clicked is set).
// Returns -1 for events the base class handles. `pressed` shows the button
// pushed while held.
int ButtonEvent(Fl_Button *button, int event, bool *pressed, bool *clicked);

}  // namespace qvfltk
