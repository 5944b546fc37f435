#include "names.h"

#include <stdio.h>
#include <string.h>

ControlNames ReadControlNames(const std::string &path) {
  // The dialog manager's own ids are names in every script, as on Linux; the
  // program's file may name them again.
  ControlNames names = {{"IDOK", "1"}, {"IDCANCEL", "2"}};
  FILE *f = fopen(path.c_str(), "r");
  if (!f) return names;
  char name[256], number[64];
  while (fscanf(f, "%255s %63s", name, number) == 2) names[name] = number;
  fclose(f);
  return names;
}

namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

// The next word of `line` from `*pos`: its start and end.
bool NextWord(const std::string &line, size_t *pos, size_t *start, size_t *end) {
  size_t i = *pos;
  while (i < line.size() && IsBlank(line[i])) ++i;
  if (i == line.size() || line[i] == '#') return false;
  *start = i;
  while (i < line.size() && !IsBlank(line[i])) ++i;
  *end = *pos = i;
  return true;
}

}  // namespace

std::string ResolveControlNames(const std::string &line, const ControlNames &names) {
  static const char *const kOneId[] = {"click", "focus", "type", "paste", "choose"};
  size_t pos = 0, start, end;
  if (!NextWord(line, &pos, &start, &end)) return line;
  std::string verb = line.substr(start, end - start);
  size_t idWords = verb == "show" ? line.size() : 0;
  for (const char *v : kOneId)
    if (verb == v) idWords = 1;
  std::string out = line.substr(0, end);
  size_t copied = end;
  for (; idWords > 0 && NextWord(line, &pos, &start, &end); --idWords) {
    std::string word = line.substr(start, end - start);
    auto it = names.find(word);
    out += line.substr(copied, start - copied) + (it != names.end() ? it->second : word);
    copied = end;
  }
  return out + line.substr(copied);
}
