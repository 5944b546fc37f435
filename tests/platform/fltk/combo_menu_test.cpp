#include "combo_menu.h"

#include <gtest/gtest.h>

#include <string.h>

namespace qvfltk {
namespace {

TEST(ComboMenu, EntriesKeepCharactersThatFltkMenusWouldParse) {
  // Fl_Menu_::add() would make submenus of "/", unescape "\\", split at "|"
  // and turn a leading "_" into a divider; the flat item array does none.
  const std::vector<std::string> entries = {"a/b", "back\\slash", "x|y", "_lead", "C&D", "@->", ""};
  ComboMenu menu;
  menu.Set(entries, FL_NORMAL_LABEL);
  ASSERT_EQ(menu.size(), entries.size());
  const Fl_Menu_Item *items = menu.items();
  const char *const kLabels[] = {"a/b", "back\\slash", "x|y", "_lead", "C&&D", "@->", ""};
  for (size_t i = 0; i < entries.size(); ++i) {
    EXPECT_STREQ(items[i].text, kLabels[i]) << i;
    EXPECT_EQ(items[i].flags, 0) << i;  // no divider, no submenu
  }
  EXPECT_EQ(items[entries.size()].text, nullptr);  // the terminator
  EXPECT_EQ(items[0].size(), static_cast<int>(entries.size()) + 1);
  EXPECT_TRUE(menu.Holds(entries));
  EXPECT_FALSE(menu.Holds({"a/b"}));
}

TEST(ComboMenu, RebuildReplacesEntries) {
  ComboMenu menu;
  menu.Set({"one", "two"}, FL_NORMAL_LABEL);
  menu.Set({}, FL_NORMAL_LABEL);
  EXPECT_EQ(menu.size(), 0u);
  EXPECT_EQ(menu.items()[0].text, nullptr);
  EXPECT_TRUE(menu.Holds({}));
}

TEST(MenuLabel, DoublesAmpersandsOnly) {
  EXPECT_EQ(MenuLabel("&&x&"), "&&&&x&&");
  EXPECT_EQ(MenuLabel("plain"), "plain");
}

}  // namespace
}  // namespace qvfltk
