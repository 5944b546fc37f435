// The entries of a drop-down list as an FLTK menu. Fl_Choice::add() would
// parse "/", "\\", "|" and a leading "_" in entry texts, so the menu is built
// here as a flat item array that FLTK only reads; each label is the raw text
// with "&" doubled (menus underline "&x") and is drawn by the plain label type.
#pragma once

#include <FL/Fl_Menu_Item.H>

#include <string>
#include <vector>

namespace qvfltk {

// The label that shows `raw` unchanged in an FLTK menu.
std::string MenuLabel(const std::string &raw);

class ComboMenu {
 public:
  // True when the menu holds exactly `entries`.
  bool Holds(const std::vector<std::string> &entries) const { return raw_ == entries; }

  // Rebuilds the items; `labeltype` draws every entry.
  void Set(const std::vector<std::string> &entries, Fl_Labeltype labeltype);

  // The item array, terminated as FLTK expects; valid until the next Set().
  const Fl_Menu_Item *items() const { return items_.data(); }
  size_t size() const { return raw_.size(); }

 private:
  std::vector<std::string> raw_, labels_;
  std::vector<Fl_Menu_Item> items_;
};

}  // namespace qvfltk
