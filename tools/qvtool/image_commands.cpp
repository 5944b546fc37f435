// image decode, encode, diff and check: files only, no device.
#include <algorithm>
#include <cstring>

#include "commands.h"
#include "decoded_form.h"
#include "eeprom_common.h"
#include "image_files.h"
#include "validation.h"

namespace {

// Hands the loader's own message to out, so callers only turn false into kExitUsage.
bool Load(const std::string &path, ConfigImage *img, ToolOutput &out) {
  std::string error;
  if (LoadImageFile(path, img, &error)) return true;
  out.Error(error);
  return false;
}

int Save(const CommandLine &cl, const ConfigImage &img, ImageForm stdoutForm, ToolOutput &out) {
  // Without -o the path is "-" and the command's own form applies. With a file name its ending
  // decides instead, so a decode given "-o x.bin" writes raw bytes.
  const std::string path = cl.Value("-o", "-");
  std::string error;
  if (!SaveImageFile(path, img, kImageSize, path == "-" ? stdoutForm : FormOf(path), &error)) {
    out.Error(error);
    return kExitFailed;
  }
  return kExitOk;
}

// Gets the text of a value by writing a document that holds only that entry, so a diff shows
// values just as the decoded file does.
std::string ValueText(const TomlValue &v) {
  TomlDoc one;
  TomlEntry e;
  e.key = "v";
  e.value = v;
  one.tables.emplace_back();
  one.tables[0].entries.push_back(e);
  std::string text = WriteToml(one);
  // The cut of four characters matches the one-letter key set above; a longer key needs a longer
  // cut.
  text = text.substr(4);  // "v = "
  while (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

// The pointer leads into doc and holds only while doc lives unchanged; null means the entry is
// absent.
const TomlEntry *FindEntry(const TomlDoc &doc, const std::string &table, const std::string &key) {
  for (const TomlTable &t : doc.tables) {
    if (t.name != table) continue;
    for (const TomlEntry &e : t.entries) {
      if (e.key == key) return &e;
    }
  }
  return nullptr;
}

std::string FieldName(const std::string &table, const std::string &key) {
  return table.empty() ? key : table + " / " + key;
}

}  // namespace

int RunImageDecode(const CommandLine &cl, ToolOutput &out) {
  ConfigImage img;
  if (!Load(cl.words[2], &img, out)) return kExitUsage;
  return Save(cl, img, ImageForm::Decoded, out);
}

int RunImageEncode(const CommandLine &cl, ToolOutput &out) {
  ConfigImage img;
  if (!Load(cl.words[2], &img, out)) return kExitUsage;
  return Save(cl, img, ImageForm::Raw, out);
}

int RunImageDiff(const CommandLine &cl, ToolOutput &out) {
  ConfigImage a, b;
  if (!Load(cl.words[2], &a, out) || !Load(cl.words[3], &b, out)) return kExitUsage;
  // Only the bytes an image uses are compared: a 128-byte image read back
  // from a 256-byte part brings the part's upper half along, which is no
  // part of either image.
  const int words = std::max(WordsForUsed(UsedOf(a)), WordsForUsed(UsedOf(b)));
  const size_t used = static_cast<size_t>(words) * kEepromWordBytes;
  // Taking the larger used length keeps data that only one image has. If it comes to 128 bytes,
  // the last 128 become 0xFF in both images before they are compared.
  std::memset(ImageBytes(a) + used, 0xFF, kImageSize - used);
  std::memset(ImageBytes(b) + used, 0xFF, kImageSize - used);
  if (std::memcmp(&a, &b, sizeof a) == 0) return kExitOk;
  const TomlDoc da = DecodeImage(a);
  const TomlDoc db = DecodeImage(b);
  auto report = [&](const std::string &table, const std::string &key, const TomlEntry *x,
                    const TomlEntry *y) {
    const std::string left = x ? ValueText(x->value) : "(none)";
    const std::string right = y ? ValueText(y->value) : "(none)";
    // Entries that print alike end here, so the first loop can pass in every entry of a.
    if (left == right) return;
    JsonLine json;
    json.Add("ok", false).Add("field", FieldName(table, key)).Add("a", left).Add("b", right);
    json.Add("error", "differs");
    out.Result(FieldName(table, key) + ": " + left + " -> " + right, json);
  };
  for (const TomlTable &t : da.tables) {
    for (const TomlEntry &e : t.entries) report(t.name, e.key, &e, FindEntry(db, t.name, e.key));
  }
  // The first loop covered what a holds, with or without a partner in b. Only entries that a lacks
  // are left, and they show "(none)" on the left.
  for (const TomlTable &t : db.tables) {
    for (const TomlEntry &e : t.entries) {
      if (FindEntry(da, t.name, e.key) == nullptr) report(t.name, e.key, nullptr, &e);
    }
  }
  return kExitFailed;
}

int RunImageCheck(const CommandLine &cl, ToolOutput &out) {
  ConfigImage img;
  if (!Load(cl.words[2], &img, out)) return kExitUsage;
  // Null means valid. A file that loads but breaks a rule ends with kExitFailed, while one that
  // cannot be loaded ended above with kExitUsage.
  const char *fault = FirstValidationFault(img);
  JsonLine json;
  json.Add("ok", fault == nullptr).Add("file", cl.words[2]);
  if (fault != nullptr) {
    json.Add("error", fault);
    out.Result(cl.words[2] + ": " + fault, json);
    return kExitFailed;
  }
  out.Result(cl.words[2] + ": valid", json);
  return kExitOk;
}
