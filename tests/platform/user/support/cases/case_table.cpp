#include <ctype.h>

#include "support/cases.h"

namespace uitest {

std::vector<const DialogCase *> CasesOf(CaseTable table) {
  std::vector<const DialogCase *> out;
  for (size_t i = 0; i < table.size; ++i) out.push_back(&table.cases[i]);
  return out;
}

std::string CaseTestName(const ::testing::TestParamInfo<const DialogCase *> &info) {
  // GoogleTest names take letters, digits and '_' only; the index keeps
  // them unique once shortened.
  const size_t kLongest = 50;
  std::string name = std::to_string(info.index);
  bool gap = true;
  for (const char *p = info.param->name; *p && name.size() < kLongest; ++p) {
    if (isalnum(static_cast<unsigned char>(*p))) {
      if (gap) name += '_';
      name += *p;
      gap = false;
    } else {
      gap = true;
    }
  }
  return name;
}

void PrintTo(const DialogCase *c, std::ostream *os) {
  *os << '"' << c->name << '"';
}

}  // namespace uitest
