// eeprom write: validate, back up, write the words that differ, verify; with
// serial numbers from the counter file or the line's ledger, on one board or
// on every board at once.
#include <vector>

#include "board_gang.h"
#include "board_pipeline.h"
#include "commands.h"
#include "interrupts.h"
#include "station_setup.h"

int RunEepromWrite(const CommandLine &cl, ToolOutput &out) {
  StationSetup setup;
  if (const int status = ReadWriteOptions(cl, cl.words[2], out, &setup)) return status;
  WriteRun &run = setup.run;

  ComSession com;
  // With --all each board is bound again by its worker; alone, here.
  std::vector<BoardPlace> places;
  BoundBoard lone;
  run.gang = cl.Has("--all");
  if (run.gang) {  // never with --device: the parser refuses that
    places = FindAllBoards();
    if (places.empty()) {
      out.Error("no device");
      return kExitNoDevice;
    }
  } else {
    if (const int opened = OpenOneBoard(cl, out, &lone)) return opened;
    places.push_back({0, lone.name, lone.path});
  }
  if (const int status = OpenStationFiles(cl, out, &setup)) return status;

  WatchInterrupts();
  std::vector<char> ok(places.size(), 0);  // each slot written by its worker only
  const auto work = [&](size_t slot, BoundBoard *board) {
    const BoardJob job = ProgramBoard(board, places[slot], slot, run, out);
    ok[slot] = job.result.ok;
    std::string text;
    JsonLine json;
    ReportBoard(places[slot], job, run.serials, nullptr, &text, &json);
    out.Result(text, json);
  };
  if (run.gang) {
    out.StartBoards(places.size());
    RunOnEveryBoard(places, work);
    out.EndProgress();
  } else {
    work(0, &lone);
  }
  if (setup.book) setup.book->Close();
  if (const int signal = InterruptSignal()) return 128 + signal;
  for (char good : ok) {
    if (!good) return kExitFailed;
  }
  return kExitOk;
}
