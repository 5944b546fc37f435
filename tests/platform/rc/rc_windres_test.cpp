// The test script through windres, the resource compiler of the Windows
// build: both compilers must accept it and agree on every dialog, control,
// string, menu and icon. Skipped when the mingw-w64 tools are missing.
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <tuple>

#include "rc_compile.h"
#include "rc_constants.h"
#include "res_reader.h"
#include "test_files.h"

namespace {

namespace fs = std::filesystem;

const char kScript[] = QV_TEST_DATA_DIR "/shapes.rc";

// Each test gets its own scratch folder, in which the compilers' outputs and their error text
// land. ExpectSameAsWindres does the comparing and Windres runs the reference compiler.
class RcWindres : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run side by side out of each other's folder.
    dir_ = fs::temp_directory_path() / ("rc_windres_" + std::to_string(getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override {
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the teardown. The path
    // is still empty if SetUp failed before assigning it.
    if (!dir_.empty()) fs::remove_all(dir_, ec);
  }

  static bool HaveWindres() { return !std::string(QV_WINDRES).empty(); }

  // Runs windres on `script` as the Windows build does (the script's own
  // folder searched first, then `extraDir`); its exit status.
  int Windres(const char *format, const fs::path &out, const std::string &script,
              const std::string &extraDir) {
    std::string cmd =
        std::string("'") + QV_WINDRES + "' -I '" + fs::path(script).parent_path().string() + "'";
    if (!extraDir.empty()) cmd += " -I '" + extraDir + "'";
    // The error text goes to a file, so a failed assertion can print what windres complained
    // about.
    cmd += std::string(" -O ") + format + " '" + script + "' '" + out.string() + "' 2>'" +
           (dir_ / "stderr").string() + "'";
    // std::system gives a wait status, not an exit code, so it has to be unpacked. A run that was
    // killed by a signal, or never started, becomes -1 and cannot pass for success.
    const int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  void ExpectSameAsWindres(const std::string &script, const std::string &extraDir);

  fs::path dir_;
};

// Works on any model type with an id. The ids in a list should be distinct, because std::sort does
// not keep the order of equal ones and the lists are compared index by index afterwards.
template <typename T>
void SortById(std::vector<T> *v) {
  std::sort(v->begin(), v->end(), [](const T &a, const T &b) { return a.id < b.id; });
}

// Takes the script down both routes: windres, ReadResFile and DecodeRes give the reference `w`,
// CompileRc gives `q`. A failed ASSERT leaves only this function, so a caller looping over scripts
// still goes on to the next one.
void RcWindres::ExpectSameAsWindres(const std::string &script, const std::string &extraDir) {
  SCOPED_TRACE(script);
  const fs::path res = dir_ / "out.res";
  ASSERT_EQ(Windres("res", res, script, extraDir), 0) << ReadFile(dir_ / "stderr");
  std::vector<ResEntry> entries;
  std::string why;
  ASSERT_TRUE(ReadResFile(ReadFile(res), &entries, &why)) << why;
  ResContents w;
  ASSERT_TRUE(DecodeRes(entries, &w, &why)) << why;

  std::vector<std::string> dirs;
  if (!extraDir.empty()) dirs.push_back(extraDir);
  RcCompileResult r = CompileRc(script, dirs);
  ASSERT_TRUE(r.ok) << r.error;
  RcScript &q = r.script;
  // Output order may differ between the compilers, so both sides are put in id order first. The
  // strings of `w` need no sorting here, as DecodeRes already returns them by id.
  SortById(&q.dialogs);
  SortById(&w.dialogs);
  SortById(&q.strings);

  // The sizes must be asserted, not just expected: the loop indexes both lists with one counter.
  ASSERT_EQ(q.dialogs.size(), w.dialogs.size());
  for (size_t i = 0; i < q.dialogs.size(); ++i) {
    const RcDialog &a = q.dialogs[i], &b = w.dialogs[i];
    SCOPED_TRACE("dialog " + std::to_string(a.id));
    EXPECT_EQ(a.id, b.id);
    EXPECT_EQ(a.style, b.style) << std::hex << a.style << " " << b.style;
    EXPECT_EQ(a.exStyle, b.exStyle);
    EXPECT_EQ(a.caption, b.caption);
    EXPECT_EQ(a.fontName, b.fontName);
    EXPECT_EQ(a.fontPointSize, b.fontPointSize);
    EXPECT_EQ(std::tie(a.x, a.y, a.cx, a.cy), std::tie(b.x, b.y, b.cx, b.cy));
    ASSERT_EQ(a.controls.size(), b.controls.size());
    // Controls are compared in template order, without sorting, since that order is part of the
    // dialog.
    for (size_t k = 0; k < a.controls.size(); ++k) {
      const RcControl &c = a.controls[k], &d = b.controls[k];
      SCOPED_TRACE("control " + std::to_string(k) + " id " + std::to_string(c.id));
      EXPECT_EQ(c.className, d.className);
      EXPECT_EQ(c.text, d.text);
      EXPECT_EQ(c.id, d.id);
      EXPECT_EQ(c.style, d.style) << std::hex << c.style << " " << d.style;
      EXPECT_EQ(c.exStyle, d.exStyle);
      EXPECT_EQ(std::tie(c.x, c.y, c.cx, c.cy), std::tie(d.x, d.y, d.cx, d.cy));
    }
  }

  ASSERT_EQ(q.strings.size(), w.strings.size());
  for (size_t i = 0; i < q.strings.size(); ++i) {
    EXPECT_EQ(q.strings[i].id, w.strings[i].id);
    EXPECT_EQ(q.strings[i].text, w.strings[i].text);
  }

  SortById(&q.menus);
  SortById(&w.menus);
  ASSERT_EQ(q.menus.size(), w.menus.size());
  // A menu is a flat list in which popups and their ends are items too, so comparing the kinds in
  // order also compares the nesting.
  for (size_t m = 0; m < q.menus.size(); ++m) {
    SCOPED_TRACE("menu " + std::to_string(q.menus[m].id));
    EXPECT_EQ(q.menus[m].id, w.menus[m].id);
    ASSERT_EQ(q.menus[m].items.size(), w.menus[m].items.size());
    for (size_t i = 0; i < q.menus[m].items.size(); ++i) {
      SCOPED_TRACE("menu item " + std::to_string(i));
      EXPECT_EQ(q.menus[m].items[i].kind, w.menus[m].items[i].kind);
      EXPECT_EQ(q.menus[m].items[i].text, w.menus[m].items[i].text);
      EXPECT_EQ(q.menus[m].items[i].id, w.menus[m].items[i].id);
    }
  }

  // Icons: windres splits each file into a group directory and images; the
  // images must be the file's, byte for byte.
  ASSERT_EQ(q.icons.size(), w.iconIds.size());
  // Icons are sorted on neither side, so this loop also demands the same order from both
  // compilers.
  for (size_t i = 0; i < q.icons.size(); ++i) {
    const std::string &ico = q.icons[i].data;
    SCOPED_TRACE("icon " + std::to_string(q.icons[i].id));
    EXPECT_EQ(q.icons[i].id, w.iconIds[i]);
    // Low byte of the 16-bit image count at offset 4 of an .ico file, which is enough for up to
    // 255 images.
    const size_t count = static_cast<unsigned char>(ico[4]);
    ASSERT_EQ(w.iconImages[i].size(), count);
    for (size_t k = 0; k < count; ++k) {
      // A 6-byte header comes before directory entries of 16 bytes each, so entry 1 starts at
      // offset 22.
      const size_t entry = 6 + 16 * k;
      // Each byte goes through unsigned char first; a plain char of 0x80 or more could otherwise
      // sign-extend and spoil the upper bits.
      auto le32 = [&](size_t at) {
        return static_cast<size_t>(static_cast<unsigned char>(ico[at])) |
               static_cast<size_t>(static_cast<unsigned char>(ico[at + 1])) << 8 |
               static_cast<size_t>(static_cast<unsigned char>(ico[at + 2])) << 16 |
               static_cast<size_t>(static_cast<unsigned char>(ico[at + 3])) << 24;
      };
      // The .ico entry holds the image's size at offset 8 and its file offset at 12.
      EXPECT_EQ(w.iconImages[i][k], ico.substr(le32(entry + 12), le32(entry + 8)));
      // A group entry has 14 bytes. Its first 12 equal those of the .ico entry; then comes a
      // 2-byte image id where the file has a 4-byte offset, so the ends are left out.
      EXPECT_EQ(w.iconGroups[i].substr(6 + 14 * k, 12), ico.substr(entry, 12));
    }
  }
}

TEST_F(RcWindres, BothCompilersAgree) {
  if (!HaveWindres()) GTEST_SKIP() << "x86_64-w64-mingw32-windres not installed";
  ExpectSameAsWindres(kScript, QV_TEST_ICON_DIR);
}

// The programs' own scripts, those that exist yet ('|' between them).
TEST_F(RcWindres, BothCompilersAgreeOnTheProgramsScripts) {
  if (!HaveWindres()) GTEST_SKIP() << "x86_64-w64-mingw32-windres not installed";
  const std::string list = QV_PROGRAM_SCRIPTS;
  if (list.empty()) GTEST_SKIP() << "no program script yet";
  for (size_t at = 0; at < list.size();) {
    // The last script has no '|' after it: find gives npos, which min turns into the list's size.
    // For "a.rc|b.rc" the passes take [0, 4) and [5, 9), then `at` is 10 and the loop ends.
    const size_t end = std::min(list.find('|', at), list.size());
    ExpectSameAsWindres(list.substr(at, end - at), "");
    at = end + 1;
  }
}

TEST_F(RcWindres, CoffObjectForTheWindowsBuild) {
  if (!HaveWindres()) GTEST_SKIP() << "x86_64-w64-mingw32-windres not installed";
  const fs::path obj = dir_ / "shapes.o";
  ASSERT_EQ(Windres("coff", obj, kScript, QV_TEST_ICON_DIR), 0) << ReadFile(dir_ / "stderr");
  // Exit status 0 alone would not show that resources were written, so the object must also have
  // some size.
  EXPECT_GT(fs::file_size(obj), 1000u);
}

// The built-in names against the real headers, through the preprocessor
// windres itself runs (the compiler preprocesses them; nobody reads them).
TEST_F(RcWindres, BuiltInNamesMatchTheWindowsHeaders) {
  if (std::string(QV_MINGW_GCC).empty()) GTEST_SKIP() << "x86_64-w64-mingw32-gcc not installed";
  std::string check = "#include <windows.h>\n";
  for (size_t i = 0; i < kRcConstantCount; ++i) {
    const RcConstant &k = kRcConstants[i];
    // Names that windows.h does not define would trip the !defined test below.
    if (!k.inWindowsH) continue;
    // One #if block per constant, all in a single source. The preprocessor carries on after an
    // #error, so one run reports each mismatch by name.
    check += std::string("#if !defined(") + k.name + ") || (" + k.name +
             ") != " + std::to_string(k.value) + "\n#error mismatch " + k.name + "\n#endif\n";
  }
  // A line that must fail, so a check that cannot fail shows up.
  check += "#if WS_CHILD != 1\n#error canary\n#endif\n";
  check += "#include <winres.h>\n#if IDC_STATIC != -1\n#error mismatch IDC_STATIC\n#endif\n";
  const fs::path source = dir_ / "names.c", errors = dir_ / "errors.txt";
  FILE *f = fopen(source.c_str(), "w");
  ASSERT_NE(f, nullptr);
  fputs(check.c_str(), f);
  fclose(f);
  // -E stops after preprocessing and -xc sets the language. RC_INVOKED is the macro resource
  // compilers define, which makes the headers show the part meant for scripts. Only the error text
  // is kept.
  const std::string cmd = std::string("'") + QV_MINGW_GCC + "' -E -xc -DRC_INVOKED '" +
                          source.string() + "' -o /dev/null 2>'" + errors.string() + "'";
  // The canary makes a correct run fail too, so success here would mean that the checks did not
  // work.
  EXPECT_NE(std::system(cmd.c_str()), 0);
  const std::string report = ReadFile(errors);
  // The canary stands after the windows.h checks. Finding it shows that they were reached, and
  // only then does the absence of a mismatch mean anything.
  EXPECT_NE(report.find("#error canary"), std::string::npos) << report;
  EXPECT_EQ(report.find("mismatch"), std::string::npos) << report;
}

}  // namespace
