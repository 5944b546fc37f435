// The station's page served while boards are programmed: the API and the
// event stream say what the --json lines say, clients that stop reading
// cost the boards nothing, and the server refuses what it must.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "http/http_client.h"
#include "tool_run.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

void Plug(const fs::path &world, int boards, const std::string &name = "USB 6250 Video") {
  std::string text;
  for (int port = 1; port <= boards; ++port) {
    text += "[[device]]\nname = '" + name + "'\npath = '" + PortPath(port) +
            "'\nchip_id = 18\nchip_config = 0x10\n[device.eeprom]\nsize = 256\nfile = \"port" +
            std::to_string(port) + ".bin\"\n";
  }
  WriteText(world.string() + ".next", text);
  fs::rename(world.string() + ".next", world);
}

// The port the station says it serves on (0 when it has not said so in 60 s).
uint16_t ServedPort(const fs::path &work) {
  const std::regex said("serving http://127\\.0\\.0\\.1:([0-9]+)/");
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < until) {
    std::smatch m;
    const std::string err = ReadText(work / "station.err");
    if (std::regex_search(err, m, said)) return static_cast<uint16_t>(std::stoi(m[1]));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return 0;
}

size_t DoneLines(const fs::path &work) {
  size_t n = 0;
  for (const std::string &line : Lines(ReadText(work / "station.out"))) n += line.find("\"event\":\"done\"") != std::string::npos;
  return n;
}

}  // namespace

TEST(StationPage, TheApiAndTheStreamSayWhatTheLinesSay) {
  const fs::path work = Work();
  ASSERT_EQ(0, Template(work, "t.bin").status);
  const fs::path world = work / "world.toml";
  // A device name that is markup: text on the page, valid in the JSON.
  const std::string hostile = "<img src=x onerror=alert(1)>";
  Plug(world, 0);
  const pid_t pid = Start(work, world, Under().tool,
                          {"--json", "station", "t.bin", "--no-backup", "--serial", "SN{n:04}", "--station", "bench-7",
                           "--http", "127.0.0.1:0"},
                          "station");
  const uint16_t port = ServedPort(work);
  ASSERT_NE(0, port) << ReadText(work / "station.err");
  // Clients that stop reading at once, one that vanishes, and one that reads.
  std::vector<std::unique_ptr<EventClient>> stuck;
  for (int i = 0; i < 4; ++i) stuck.emplace_back(new EventClient(port, 2048));
  EventClient(port).Vanish();
  EventClient reader(port);

  Plug(world, 8, hostile);
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (DoneLines(work) < 8 && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_EQ(8u, DoneLines(work)) << ReadText(work / "station.out");

  const HttpReply api = Get(port, "/api/station");
  EXPECT_EQ(200u, api.result_int());
  const json table = json::parse(api.body(), nullptr, false);
  ASSERT_FALSE(table.is_discarded()) << api.body();
  EXPECT_EQ("bench-7", table.at("station"));
  EXPECT_EQ("t.bin", table.at("image").at("file"));
  EXPECT_EQ(64u, table.at("image").at("sha256").get<std::string>().size());
  EXPECT_EQ(8, table.at("done"));
  EXPECT_EQ(0, table.at("failed"));
  ASSERT_EQ(8u, table.at("ports").size());
  for (const json &p : table.at("ports")) {
    EXPECT_EQ("done", p.at("state")) << p.dump();
    EXPECT_EQ(hostile, p.at("device"));
    EXPECT_EQ(6u, p.at("serial").get<std::string>().size()) << p.dump();
    EXPECT_EQ("", p.at("error"));
  }
  const HttpReply page = Get(port, "/");
  EXPECT_EQ(200u, page.result_int());
  EXPECT_EQ(std::string::npos, page.body().find(hostile));
  EXPECT_NE(std::string::npos, page.body().find("&lt;img src=x onerror=alert(1)&gt;"));

  // The stream carries the --json objects themselves, in their order.
  std::vector<std::string> lines;
  for (const std::string &line : Lines(ReadText(work / "station.out"))) lines.push_back(line);
  for (const std::string &line : lines) {
    std::string data;
    ASSERT_TRUE(reader.ReadData(&data));
    EXPECT_EQ(line, data);
  }

  // Refused as any page of ours refuses.
  EXPECT_EQ(404u, Get(port, "/nope").result_int());
  EXPECT_EQ(405u, Exchange(port, "POST / HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                                     "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n")
                      .result_int());
  EXPECT_EQ(421u, Exchange(port, "GET / HTTP/1.1\r\nHost: evil.example\r\nConnection: close\r\n\r\n").result_int());

  const pid_t target = Under().launcher.empty() ? pid : WindowsProgramIn(work);
  ASSERT_GT(target, 0);
  kill(target, SIGINT);
  const Outcome run = Finish(pid, work, "station");
  EXPECT_EQ(128 + SIGINT, run.status) << run.err;
  EXPECT_EQ(std::string::npos, run.err.find("Driver=")) << run.err;
}
