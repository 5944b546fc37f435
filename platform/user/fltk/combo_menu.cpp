/*
 * Turns raw entry texts into a flat FLTK menu array with every "&" doubled.
 */
#include "combo_menu.h"

namespace qvfltk {

std::string MenuLabel(const std::string &raw) {
  std::string out;
  out.reserve(raw.size());
  for (char c : raw) {
    out += c;
    if (c == '&') out += '&';
  }
  return out;
}

void ComboMenu::Set(const std::vector<std::string> &entries, Fl_Labeltype labeltype) {
  raw_ = entries;
  labels_.clear();
  for (const std::string &e : raw_) labels_.push_back(MenuLabel(e));
  items_.assign(labels_.size() + 1, Fl_Menu_Item());
  for (size_t i = 0; i < labels_.size(); ++i) {
    Fl_Menu_Item &item = items_[i];
    // FLTK gets a pointer into labels_, not a copy. All labels are therefore stored first, as a
    // later push_back could move them.
    item.text = labels_[i].c_str();
    item.labeltype_ = static_cast<uchar>(labeltype);
  }
  // items_.back() stays all zero: the terminator.
}

}  // namespace qvfltk
