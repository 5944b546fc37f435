/*
 * Parses TOML text with toml++ and copies the tree into a TomlDoc, refusing value types the
 * document has no place for. ParseToml runs the parser, then Shape sorts the top level into keys
 * and tables, and Entries and Value copy what is in them. SourceText goes along because some
 * decisions need the original characters, which the tree no longer holds. The first refusal stops
 * the walk and travels back in a Refusal.
 */
#include "toml_reader.h"

#include <algorithm>
#include <string_view>
#include <toml++/toml.h>

namespace {

// toml++ says where a node begins in lines and characters; the byte found
// there tells a sign it has taken in, or a dotted key from a [header].
class SourceText {
 public:
  // Keeps a reference to the text, which must outlive this object. lineStarts_ holds the byte
  // offset at which each line begins: "ab\ncd" gives 0 and 3.
  explicit SourceText(const std::string &text) : text_(text) {
    // toml++ skips a byte order mark without counting it.
    lineStarts_.push_back(text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0);
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '\n') lineStarts_.push_back(i + 1);
    }
  }

  // Lines and columns count from 1, and a column is a character, so UTF-8 continuation bytes are
  // stepped over without counting. In "é"=+1, quotes included, column 5 is byte 5, the '+'. A
  // position outside the text gives '\0'.
  char At(const toml::source_position &p) const {
    if (p.line == 0 || p.line > lineStarts_.size()) return '\0';
    size_t i = lineStarts_[p.line - 1];
    for (toml::source_index column = 1; column < p.column && i < text_.size(); ++column) {
      ++i;
      while (i < text_.size() && (static_cast<unsigned char>(text_[i]) & 0xC0) == 0x80) ++i;
    }
    return i < text_.size() ? text_[i] : '\0';
  }

 private:
  const std::string &text_;
  std::vector<size_t> lineStarts_;
};

struct Refusal {
  int line = 0;
  std::string what;
};

// The result is false in each case, so a caller can record the reason and leave in one return
// statement.
bool Refuse(Refusal *r, const toml::node &where, const std::string &key, const char *what) {
  r->line = static_cast<int>(where.source().begin.line);
  r->what = "\"" + key + "\": " + what;
  return false;
}

// The entries of a table in the order of the file (toml++ keeps them sorted).
std::vector<std::pair<const toml::key *, const toml::node *>> InFileOrder(const toml::table &table) {
  // The pointers lead into table, so the list is good only while the table lives unchanged.
  std::vector<std::pair<const toml::key *, const toml::node *>> entries;
  for (const auto &[key, node] : table) entries.emplace_back(&key, &node);
  std::sort(entries.begin(), entries.end(), [](const auto &a, const auto &b) {
    const toml::source_position &x = a.first->source().begin, &y = b.first->source().begin;
    return x.line != y.line ? x.line < y.line : x.column < y.column;
  });
  return entries;
}

IntegerForm FormOf(const toml::value<int64_t> &v) {
  // In toml++ the hexadecimal flag is the binary and octal bits together, so it also serves as the
  // mask for the base. That is why the tests compare for equality and not for a single set bit.
  const toml::value_flags form = v.flags() & toml::value_flags::format_as_hexadecimal;
  if (form == toml::value_flags::format_as_hexadecimal) return IntegerForm::Hexadecimal;
  if (form == toml::value_flags::format_as_octal) return IntegerForm::Octal;
  if (form == toml::value_flags::format_as_binary) return IntegerForm::Binary;
  return IntegerForm::Decimal;
}

// The node must be an integer, since as_integer is used without a null test; both calls in Value
// check this first.
bool Unsigned(const SourceText &src, const toml::node &node, const std::string &key, uint64_t *value,
              IntegerForm *form, Refusal *r) {
  const toml::value<int64_t> *v = node.as_integer();
  const char first = src.At(node.source().begin);
  // The parsed value alone does not show every sign: "+5" arrives as 5 and "-0" as 0. The first
  // character in the source does.
  if (v->get() < 0 || first == '-' || first == '+') {
    return Refuse(r, node, key, "signed numbers are not used in this file");
  }
  *value = static_cast<uint64_t>(v->get());
  *form = FormOf(*v);
  return true;
}

// Sets the line before looking at the type, then tries each type the document can hold. What
// passes all the tests, such as a float or a date, falls to the refusal at the end.
bool Value(const SourceText &src, const toml::node &node, const std::string &key, TomlValue *out, Refusal *r) {
  out->line = static_cast<int>(node.source().begin.line);
  if (node.is_integer()) {
    out->kind = TomlValue::Integer;
    return Unsigned(src, node, key, &out->integer, &out->form, r);
  }
  if (const toml::value<bool> *b = node.as_boolean()) {
    out->kind = TomlValue::Boolean;
    out->boolean = b->get();
    return true;
  }
  if (const toml::value<std::string> *s = node.as_string()) {
    out->kind = TomlValue::String;
    out->text = s->get();
    return true;
  }
  if (const toml::array *a = node.as_array()) {
    if (a->is_array_of_tables()) {
      return Refuse(r, node, key, "arrays of tables are not used in this file");
    }
    out->kind = TomlValue::IntegerArray;
    for (const toml::node &element : *a) {
      // Refuses at the element, so the line reported is the element's own when an array runs over
      // several lines.
      if (!element.is_integer()) return Refuse(r, element, key, "an array holds numbers only in this file");
      uint64_t v = 0;
      IntegerForm form = IntegerForm::Decimal;
      if (!Unsigned(src, element, key, &v, &form, r)) return false;
      // Both lists grow together, so arrayForms[i] belongs to array[i]. An empty array leaves both
      // empty and is accepted.
      out->array.push_back(v);
      out->arrayForms.push_back(form);
    }
    return true;
  }
  if (const toml::table *t = node.as_table()) {
    return Refuse(r, node, key,
                  t->is_inline() ? "inline tables are not used in this file"
                                 : "dotted keys and tables in tables are not used in this file");
  }
  return Refuse(r, node, key, "a number, true, false, a string or [numbers] was expected");
}

// Stops at the first refusal; entries copied before it stay in out.
bool Entries(const SourceText &src, const toml::table &table, TomlTable *out, Refusal *r) {
  for (const auto &[key, node] : InFileOrder(table)) {
    TomlEntry entry;
    entry.key = std::string(key->str());
    if (!Value(src, *node, entry.key, &entry.value, r)) return false;
    out->entries.push_back(std::move(entry));
  }
  return true;
}

// Makes tables[0] before the walk, so it exists even for an empty file. After a refusal doc holds
// whatever was copied up to that point.
bool Shape(const SourceText &src, const toml::table &root, TomlDoc *doc, Refusal *r) {
  doc->tables.clear();
  doc->tables.emplace_back();
  doc->tables[0].line = 1;
  for (const auto &[key, node] : InFileOrder(root)) {
    const toml::table *t = node->as_table();
    // A [header] begins where its '[' is; a dotted key's table where the key is.
    if (t == nullptr || t->is_inline() || src.At(t->source().begin) != '[') {
      // Top-level values belong to tables[0]. An inline table or a dotted key such as a.b = 1
      // comes this way too, so that Value refuses it under its key.
      TomlEntry entry;
      entry.key = std::string(key->str());
      if (!Value(src, *node, entry.key, &entry.value, r)) return false;
      doc->tables[0].entries.push_back(std::move(entry));
      continue;
    }
    doc->tables.emplace_back();
    doc->tables.back().name = std::string(key->str());
    doc->tables.back().line = static_cast<int>(t->source().begin.line);
    // Entries does not add to doc->tables, so the pointer to the last table stays good during the
    // call.
    if (!Entries(src, *t, &doc->tables.back(), r)) return false;
  }
  return true;
}

// toml++'s reason on one line. Two in our words: a name given twice (toml++
// quotes that name garbled), and a string the line ends in (toml++ speaks of
// the control character it met).
std::string Reason(std::string_view description, char at) {
  // Goes by the wording of toml++'s messages; a message that matches neither test is passed on in
  // the library's own words.
  if (description.find("cannot redefine existing") != std::string_view::npos) {
    return "a key or a table is given twice";
  }
  // A '\0' in at means the error is at the end of the text, where an unclosed string on the last
  // line ends.
  if (description.find(" string:") != std::string_view::npos && (at == '\n' || at == '\r' || at == '\0')) {
    return "the string is not closed on its line";
  }
  std::string out;
  for (char c : description) out += (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) ? ' ' : c;
  return out;
}

}  // namespace

bool ParseToml(const std::string &text, TomlDoc *doc, int *errorLine, std::string *error) {
  const SourceText source(text);
  // Declared outside the try block because Shape reads the tree after parsing is done.
  toml::table root;
  try {
    root = toml::parse(std::string_view(text));
  } catch (const toml::parse_error &e) {
    *errorLine = static_cast<int>(e.source().begin.line);
    *error = Reason(e.description(), source.At(e.source().begin));
    return false;
  }
  // The text is valid TOML from here on; what can still fail is a value the document has no place
  // for.
  Refusal refusal;
  if (!Shape(source, root, doc, &refusal)) {
    *errorLine = refusal.line;
    *error = refusal.what;
    return false;
  }
  *errorLine = 0;
  return true;
}
