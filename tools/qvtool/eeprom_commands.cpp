// eeprom read, verify and template.
#include <cstring>
#include <functional>
#include <vector>

#include "ansi_strings.h"
#include "chips.h"
#include "commands.h"
#include "board_gang.h"
#include "device_port.h"
#include "device_session.h"
#include "eeprom_common.h"
#include "image_files.h"
#include "progress_port.h"
#include "templates.h"
#include "validation.h"

namespace {

// Where -o sends an image, and in which form: without -o the decoded form on
// standard output, with -o - the raw bytes there, else a file by its name.
std::string OutputPath(const CommandLine &cl) { return cl.Value("-o", "-"); }
ImageForm OutputForm(const CommandLine &cl) {
  if (!cl.Has("-o")) return ImageForm::Decoded;
  return OutputPath(cl) == "-" ? ImageForm::Raw : FormOf(OutputPath(cl));
}

// What one board's read gave: its part, or why there is none.
struct BoardRead {
  bool ok = false;
  std::string error;
  PartContent part;
};

BoardRead ReadOneBoard(BoundBoard *board, const std::string &stage, bool inGang, size_t slot, bool unsignedToo,
                       ToolOutput &out) {
  BoardRead read;
  if (board == nullptr) {
    read.error = "the board is no longer there";
    return read;
  }
  DevicePort device(board->device.get());
  ProgressPort port(device, out);
  port.Stage(stage);
  if (inGang) port.Slot(slot);
  const TransferReport report = ReadPart(port, read.part, unsignedToo);
  read.ok = report.ok;
  if (!report.ok) read.error = ReportText(report);
  return read;
}

// Runs `finish` with the read of the one board the command names, or of
// every board at once with --all (each on its worker, its line printed when
// it is done). finish prints the board's result line and says whether the
// board passed. Returns the command's exit status.
using FinishRead = std::function<bool(const BoardPlace &, size_t slot, const BoardRead &)>;
int ReadBoards(const CommandLine &cl, ToolOutput &out, bool unsignedToo, const FinishRead &finish) {
  ComSession com;
  if (!cl.Has("--all")) {
    BoundBoard board;
    if (const int opened = OpenOneBoard(cl, out, &board)) return opened;
    const BoardPlace place = {0, board.name, board.path};
    const BoardRead read = ReadOneBoard(&board, board.name, false, 0, unsignedToo, out);
    if (!read.ok) {
      out.Error(board.name + ": " + read.error + AtPath(board.path));
      return kExitFailed;
    }
    return finish(place, 0, read) ? kExitOk : kExitFailed;
  }
  const std::vector<BoardPlace> places = FindAllBoards();
  if (places.empty()) {
    out.Error("no device");
    return kExitNoDevice;
  }
  std::vector<char> passed(places.size(), 0);
  out.StartBoards(places.size());
  RunOnEveryBoard(places, [&](size_t slot, BoundBoard *board) {
    const BoardPlace &place = places[slot];
    const BoardRead read = ReadOneBoard(board, place.name, true, slot, unsignedToo, out);
    if (read.ok) {
      passed[slot] = finish(place, slot, read);
    } else {
      JsonLine json;
      json.Add("ok", false).Add("device", place.name).Add("path", place.path).Add("error", read.error);
      out.Result(place.name + ": failed: " + read.error + AtPath(place.path), json);
    }
    out.BoardState(slot, passed[slot] ? "ok" : "failed");
  });
  out.EndProgress();
  for (char ok : passed) {
    if (!ok) return kExitFailed;
  }
  return kExitOk;
}

// With --all, board n's image goes to FILE with "-n" before its extension
// (images-3.bin): one file per board, in list order.
std::string BoardFile(const std::string &path, size_t slot) {
  const size_t dot = path.find_last_of('.');
  const size_t slash = path.find_last_of("/\\");
  const size_t cut = dot != std::string::npos && (slash == std::string::npos || dot > slash) ? dot : path.size();
  return path.substr(0, cut) + "-" + std::to_string(slot + 1) + path.substr(cut);
}

}  // namespace

int RunEepromRead(const CommandLine &cl, ToolOutput &out) {
  const bool all = cl.Has("--all");
  if (all && (!cl.Has("-o") || OutputPath(cl) == "-")) {
    out.Error(UsageMistake(cl, "--all needs -o FILE: each board's image goes to a file of its own"));
    return kExitUsage;
  }
  return ReadBoards(cl, out, false, [&](const BoardPlace &place, size_t slot, const BoardRead &read) {
    ConfigImage img;
    std::memcpy(&img, read.part.bytes, sizeof img);
    // An image that fails validation is still written out, but the read does
    // not pass: a part cut short mid-write must not read as a good one.
    const char *fault = FirstValidationFault(img);
    if (fault != nullptr && !all) out.Note(place.name + ": " + fault);
    const size_t size = static_cast<size_t>(read.part.words) * kEepromWordBytes;
    const std::string path = all ? BoardFile(OutputPath(cl), slot) : OutputPath(cl);
    std::string error;
    if (!SaveImageFile(path, img, size, OutputForm(cl), &error)) {
      if (!all) {
        out.Error(error);
        return false;
      }
      JsonLine json;
      json.Add("ok", false).Add("device", place.name).Add("path", place.path).Add("error", error);
      out.Result(place.name + ": failed: " + error + AtPath(place.path), json);
      return false;
    }
    if (path == "-") return fault == nullptr;  // standard output holds the image alone
    JsonLine json;
    json.Add("ok", fault == nullptr).Add("device", place.name).Add("path", place.path).Add("file", path);
    json.AddNumber("bytes", size);
    if (fault != nullptr) json.Add("error", fault);
    out.Result(place.name + ": read " + std::to_string(size) + " bytes into " + path +
                   (fault != nullptr ? std::string(" (invalid: ") + fault + ")" : std::string()) +
                   AtPath(place.path),
               json);
    return fault == nullptr;
  });
}

int RunEepromVerify(const CommandLine &cl, ToolOutput &out) {
  ConfigImage img;
  std::string error;
  const std::string file = cl.words[2];
  if (!LoadImageFile(file, &img, &error)) {
    out.Error(error);
    return kExitUsage;
  }
  return ReadBoards(cl, out, true, [&](const BoardPlace &place, size_t, const BoardRead &read) {
    const std::string mismatch = FirstDifference(img, read.part);
    JsonLine json;
    json.Add("ok", mismatch.empty()).Add("device", place.name).Add("path", place.path).Add("file", file);
    if (!mismatch.empty()) {
      json.Add("error", "differs at " + mismatch);
      out.Result(place.name + ": differs from " + file + " at " + mismatch + AtPath(place.path), json);
      return false;
    }
    out.Result(place.name + ": holds " + file + AtPath(place.path), json);
    return true;
  });
}

int RunEepromTemplate(const CommandLine &cl, ToolOutput &out) {
  uint32_t chipNumber = 0;
  uint32_t config = 0;
  if (!ParseNumber(cl.Value("--chip"), &chipNumber)) {  // the parser saw that it is there
    out.Error(UsageMistake(cl, "--chip: not a hexadecimal number: " + cl.Value("--chip")));
    return kExitUsage;
  }
  const ChipRow *chip = chipNumber <= 0xFF ? FindChip(static_cast<int>(chipNumber)) : nullptr;
  if (chip == nullptr) {
    out.Error("QV6150/QV6250/QV6260/QV6270 not detected: chip " + cl.Value("--chip") +
              " is none of 11, 12, 13, 14");
    return kExitUsage;
  }
  BoardChoice board = {chip->board, 0};
  if (cl.Has("--config")) {
    if (!ParseNumber(cl.Value("--config"), &config)) {
      out.Error(UsageMistake(cl, "--config: not a hexadecimal number: " + cl.Value("--config")));
      return kExitUsage;
    }
    board = BoardForConfig(config);
  }
  ConfigImage img;
  BuildTemplate(img, board.kind, chip->number, board.variant);
  ImageSizes sizes = {};
  ShowImageStrings(img, sizes);  // what the dialog holds once it has shown the template

  std::string error;
  const std::string path = OutputPath(cl);
  if (!SaveImageFile(path, img, kImageSize, OutputForm(cl), &error)) {
    out.Error(error);
    return kExitFailed;
  }
  if (path != "-") {
    JsonLine json;
    json.Add("ok", true).Add("file", path).AddNumber("chip", static_cast<uint64_t>(chip->number));
    out.Result("template for " + std::string(chip->name) + " written to " + path, json);
  }
  return kExitOk;
}
