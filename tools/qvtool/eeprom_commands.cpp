// eeprom read, verify and template.
#include <cstring>

#include "ansi_strings.h"
#include "chips.h"
#include "commands.h"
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

// Binds the board and reads its part as qvBurn does (unsignedToo: also a part
// without the signature). kExitOk when part holds it, else the exit status,
// the failure said.
int ReadBoardPart(const CommandLine &cl, ToolOutput &out, bool unsignedToo, BoundBoard *board,
                  PartContent *part) {
  if (const int opened = OpenOneBoard(cl, out, board)) return opened;
  DevicePort device(board->device.get());
  ProgressPort port(device, out);
  port.Stage(board->name);
  const TransferReport report = ReadPart(port, *part, unsignedToo);
  if (report.ok) return kExitOk;
  out.Error(board->name + ": " + ReportText(report));
  return kExitFailed;
}

}  // namespace

int RunEepromRead(const CommandLine &cl, ToolOutput &out) {
  ComSession com;
  BoundBoard board;
  PartContent part;
  if (const int status = ReadBoardPart(cl, out, false, &board, &part)) return status;
  ConfigImage img;
  std::memcpy(&img, part.bytes, sizeof img);
  // An image that fails validation is still written out, but the read does
  // not pass: a part cut short mid-write must not read as a good one.
  const char *fault = FirstValidationFault(img);
  if (fault != nullptr) out.Note(board.name + ": " + fault);
  const int readStatus = fault != nullptr ? kExitFailed : kExitOk;
  const size_t size = static_cast<size_t>(part.words) * kEepromWordBytes;
  const std::string path = OutputPath(cl);
  std::string error;
  if (!SaveImageFile(path, img, size, OutputForm(cl), &error)) {
    out.Error(error);
    return kExitFailed;
  }
  if (path == "-") return readStatus;  // standard output holds the image alone
  JsonLine json;
  json.Add("ok", fault == nullptr).Add("device", board.name).Add("file", path).AddNumber("bytes", size);
  if (fault != nullptr) json.Add("error", fault);
  out.Result(board.name + ": read " + std::to_string(size) + " bytes into " + path +
                 (fault != nullptr ? std::string(" (invalid: ") + fault + ")" : std::string()),
             json);
  return readStatus;
}

int RunEepromVerify(const CommandLine &cl, ToolOutput &out) {
  ConfigImage img;
  std::string error;
  if (!LoadImageFile(cl.words[2], &img, &error)) {
    out.Error(error);
    return kExitUsage;
  }
  ComSession com;
  BoundBoard board;
  PartContent part;
  if (const int status = ReadBoardPart(cl, out, true, &board, &part)) return status;
  const std::string mismatch = FirstDifference(img, part);
  JsonLine json;
  json.Add("ok", mismatch.empty()).Add("device", board.name).Add("file", cl.words[2]);
  if (!mismatch.empty()) {
    json.Add("error", "differs at " + mismatch);
    out.Result(board.name + ": differs from " + cl.words[2] + " at " + mismatch, json);
    return kExitFailed;
  }
  out.Result(board.name + ": holds " + cl.words[2], json);
  return kExitOk;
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
