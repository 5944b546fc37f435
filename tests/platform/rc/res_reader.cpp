/*
 * Turns the bytes of a compiled resource file into the model the tests compare. ReadResFile cuts
 * the file into entries, and DecodeRes then decodes the data of each known type into dialogs,
 * strings, menus and icon groups. Both read through Reader, whose `bad` flag stays set after a
 * read past the end, so a decoder can read a whole run of fields and check once. On failure a
 * reason goes to `why`, and what was already appended to the output stays there.
 */
#include "res_reader.h"

#include <ctype.h>

#include <algorithm>
#include <map>

namespace {

// Bounds-checked little-endian reads; a read past the end sets `bad`.
class Reader {
 public:
  // Keeps a reference to the bytes, so the string must outlive the reader.
  Reader(const std::string &d, size_t at = 0) : d_(d), at_(at) {}
  // Reads 1 to 4 bytes.
  uint32_t U(int bytes) {
    if (at_ + static_cast<size_t>(bytes) > d_.size()) {
      bad = true;
      // Moving to the end makes later reads fail as well, instead of picking up again in the
      // middle of a field.
      at_ = d_.size();
      return 0;
    }
    uint32_t v = 0;
    // Goes from the highest byte down: 34 12 gives 0x12, then 0x1234.
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(d_[at_ + i]);
    at_ += static_cast<size_t>(bytes);
    return v;
  }
  int16_t S16() { return static_cast<int16_t>(U(2)); }
  void Align4(size_t base = 0) {
    while ((at_ - base) % 4 != 0 && at_ < d_.size()) ++at_;
  }
  // A NUL-terminated UTF-16 string, as UTF-8.
  std::string Text() {
    std::string out;
    for (;;) {
      uint32_t c = U(2);
      // A read past the end ends the string too, so a missing terminator cannot loop forever.
      if (bad || c == 0) return out;
      // A high surrogate takes the next unit with it: D83D DE00 becomes 0x10000 + 0xF400 + 0x200 =
      // 0x1F600.
      if (c >= 0xD800 && c <= 0xDBFF) c = 0x10000 + ((c - 0xD800) << 10) + (U(2) - 0xDC00);
      Utf8(c, &out);
    }
  }
  // sz_Or_Ord: nothing, an ordinal ("#n" when asked), or a string.
  std::string NameOrOrdinal(uint16_t *ordinal) {
    const uint32_t first = U(2);
    *ordinal = 0;
    if (first == 0) return "";
    if (first == 0xFFFF) {
      *ordinal = static_cast<uint16_t>(U(2));
      return "#" + std::to_string(*ordinal);
    }
    // The word was already the first character of a string, so step back and let Text read it
    // again.
    at_ -= 2;
    return Text();
  }
  // Writes one code point as one to four bytes; 0x20AC becomes E2 82 AC.
  static void Utf8(uint32_t c, std::string *out) {
    if (c < 0x80) {
      out->push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      out->push_back(static_cast<char>(0xC0 | (c >> 6)));
      out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      out->push_back(static_cast<char>(0xE0 | (c >> 12)));
      out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out->push_back(static_cast<char>(0xF0 | (c >> 18)));
      out->push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
      out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  size_t at() const { return at_; }
  bool bad = false;

 private:
  const std::string &d_;
  size_t at_;
};

const uint16_t kRtIcon = 3, kRtMenu = 4, kRtDialog = 5, kRtString = 6, kRtGroupIcon = 14;

// Predefined classes are stored as ordinals from 0x80, so 0x82 picks index 2, "STATIC". Other
// names are put in upper case, because window class names ignore case.
std::string ClassName(Reader &r) {
  uint16_t ordinal;
  std::string name = r.NameOrOrdinal(&ordinal);
  static const char *const kClasses[] = {"BUTTON",  "EDIT",      "STATIC",
                                         "LISTBOX", "SCROLLBAR", "COMBOBOX"};
  if (ordinal >= 0x80 && ordinal <= 0x85) return kClasses[ordinal - 0x80];
  for (char &c : name) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
  return name;
}

bool DecodeDialog(uint16_t id, const std::string &data, RcDialog *d) {
  Reader probe(data);
  // An extended template opens with version 1 and signature 0xFFFF. In a plain one these bytes
  // belong to the style, so decoding starts again at 0.
  const bool extended = probe.U(2) == 1 && probe.U(2) == 0xFFFF;
  Reader r(data, extended ? 4 : 0);
  d->id = id;
  if (extended) {
    // The extended layout has the extended style before the style; the plain one has them the
    // other way round.
    r.U(4);  // help id
    d->exStyle = r.U(4);
    d->style = r.U(4);
  } else {
    d->style = r.U(4);
    d->exStyle = r.U(4);
  }
  const uint32_t count = r.U(2);
  d->x = r.S16(), d->y = r.S16(), d->cx = r.S16(), d->cy = r.S16();
  uint16_t ordinal;
  r.NameOrOrdinal(&ordinal);  // menu
  r.NameOrOrdinal(&ordinal);  // class
  d->caption = r.Text();
  // The font fields are present only when this style bit is set; reading them regardless would
  // shift all that follows.
  if (d->style & 0x40) {  // DS_SETFONT
    d->fontPointSize = static_cast<int>(r.U(2));
    if (extended) r.U(4);  // weight, italic, charset
    d->fontName = r.Text();
  }
  for (uint32_t i = 0; i < count && !r.bad; ++i) {
    // Each control starts on a 4-byte boundary, counted from the start of the template.
    r.Align4();
    RcControl c;
    if (extended) {
      r.U(4);  // help id
      c.exStyle = r.U(4);
      c.style = r.U(4);
    } else {
      c.style = r.U(4);
      c.exStyle = r.U(4);
    }
    c.x = r.S16(), c.y = r.S16(), c.cx = r.S16(), c.cy = r.S16();
    // The plain layout has 16-bit ids. Reading them as signed turns 0xFFFF into -1, the same value
    // the 32-bit form gives.
    c.id = extended ? static_cast<int32_t>(r.U(4)) : r.S16();
    c.className = ClassName(r);
    c.text = r.NameOrOrdinal(&ordinal);
    // Creation data follows, its length first; it is skipped to reach the next control.
    const uint32_t extra = r.U(2);
    for (uint32_t k = 0; k < extra; ++k) r.U(1);
    d->controls.push_back(std::move(c));
  }
  return !r.bad;
}

// Flattens the tree by recursion: a popup "File" holding "Open" becomes popup, item, end. The
// depth limit bounds the recursion on malformed data.
bool DecodeMenuLevel(Reader &r, RcMenu *m, int depth) {
  for (;;) {
    // Past the end the flags read as 0, without the end bit, so this check is what stops the loop.
    if (r.bad || depth > 16) return false;
    const uint32_t flags = r.U(2);
    if (flags & 0x10) {  // MF_POPUP
      // A popup has no id word; its text follows the flags directly.
      m->items.push_back(RcMenuItem{QvMenuPopup, r.Text(), 0});
      if (!DecodeMenuLevel(r, m, depth + 1)) return false;
      m->items.push_back(RcMenuItem{QvMenuEnd, "", 0});
    } else {
      const int id = static_cast<int>(r.U(2));
      std::string text = r.Text();
      const bool separator = id == 0 && text.empty() && (flags & ~0x80u) == 0;
      m->items.push_back(RcMenuItem{separator ? QvMenuSeparator : QvMenuItem, text, id});
    }
    // After a submenu these are still the popup's own flags, which tell whether the popup was the
    // last item of this level.
    if (flags & 0x80) return true;  // MF_END: last item of this level
  }
}

}  // namespace

bool ReadResFile(const std::string &bytes, std::vector<ResEntry> *entries, std::string *why) {
  size_t at = 0;
  while (at < bytes.size()) {
    Reader r(bytes, at);
    const uint32_t dataSize = r.U(4), headerSize = r.U(4);
    ResEntry e;
    uint16_t ordinal;
    e.typeName = r.NameOrOrdinal(&ordinal);
    e.typeIsOrdinal = !e.typeName.empty() && e.typeName[0] == '#';
    e.type = ordinal;
    e.nameText = r.NameOrOrdinal(&ordinal);
    e.nameIsOrdinal = !e.nameText.empty() && e.nameText[0] == '#';
    e.name = ordinal;
    // The header size counts the two size words themselves, so less than 8 is impossible.
    // Rejecting it also ensures that the loop moves forward.
    if (r.bad || headerSize < 8 || at + headerSize + dataSize > bytes.size()) {
      *why = "malformed resource header at offset " + std::to_string(at);
      return false;
    }
    e.data = bytes.substr(at + headerSize, dataSize);
    at += headerSize + dataSize;
    // Entries are padded to 4 bytes: an end at 33 moves on to 36.
    at = (at + 3) & ~size_t{3};
    // Drops the empty entry of type 0 that marks a 32-bit resource file.
    if (dataSize != 0 || !e.typeIsOrdinal || e.type != 0) entries->push_back(std::move(e));
  }
  return true;
}

bool DecodeRes(const std::vector<ResEntry> &entries, ResContents *out, std::string *why) {
  std::map<uint16_t, std::string> images;
  // Images are gathered in a pass of their own, since a group may come before the images it names.
  for (const ResEntry &e : entries) {
    if (e.typeIsOrdinal && e.type == kRtIcon) images[e.name] = e.data;
  }
  for (const ResEntry &e : entries) {
    if (!e.typeIsOrdinal || !e.nameIsOrdinal) continue;
    if (e.type == kRtDialog) {
      RcDialog d;
      if (!DecodeDialog(e.name, e.data, &d)) {
        *why = "malformed dialog " + std::to_string(e.name);
        return false;
      }
      out->dialogs.push_back(std::move(d));
    } else if (e.type == kRtString) {
      Reader r(e.data);
      // A string block holds 16 strings, each a length and its characters without a terminator.
      // Unused slots have length 0.
      for (int i = 0; i < 16; ++i) {
        const uint32_t len = r.U(2);
        std::string text;
        for (uint32_t k = 0; k < len; ++k) {
          uint32_t c = r.U(2);
          if (c >= 0xD800 && c <= 0xDBFF && k + 1 < len) {
            c = 0x10000 + ((c - 0xD800) << 10) + (r.U(2) - 0xDC00);
            ++k;
          }
          Reader::Utf8(c, &text);
        }
        // Block names count from 1: slot 3 of block 7 is id 6 * 16 + 3 = 99.
        if (len > 0) out->strings.push_back(RcString{(e.name - 1) * 16 + i, text});
      }
      if (r.bad) {
        *why = "malformed string block";
        return false;
      }
    } else if (e.type == kRtMenu) {
      Reader r(e.data);
      r.U(2);
      const uint32_t headerSize = r.U(2);
      for (uint32_t k = 0; k < headerSize; ++k) r.U(1);
      RcMenu m;
      m.id = e.name;
      if (!DecodeMenuLevel(r, &m, 0)) {
        *why = "malformed menu";
        return false;
      }
      out->menus.push_back(std::move(m));
    } else if (e.type == kRtGroupIcon) {
      Reader r(e.data, 4);
      const uint32_t count = r.U(2);
      std::vector<std::string> group;
      for (uint32_t i = 0; i < count; ++i) {
        // The image id is the last two bytes of a 14-byte entry, at offset 32 for entry 1. An id
        // without an image adds an empty string, which then shows up in the comparison.
        Reader entry(e.data, 6 + 14 * i + 12);
        group.push_back(images[static_cast<uint16_t>(entry.U(2))]);
      }
      out->iconIds.push_back(e.name);
      out->iconGroups.push_back(e.data);
      out->iconImages.push_back(std::move(group));
    }
  }
  std::sort(out->strings.begin(), out->strings.end(),
            [](const RcString &a, const RcString &b) { return a.id < b.id; });
  return true;
}
