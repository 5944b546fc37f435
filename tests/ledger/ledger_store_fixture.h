// The ledger store's cases share this fixture: an empty database on each
// engine, a Ledger open on it, and the calls the cases make most.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ledger_databases.h"
#include "ledger_report.h"
#include "ledger_store.h"

namespace ledger_cases {

inline const char kPattern[] = "SN{n:04}";

// What qvtool's pattern does for SN{n:04}.
inline bool Serial(uint64_t n, std::string *serial, std::string *) {
  std::string digits = std::to_string(n);
  *serial = "SN" + std::string(digits.size() < 4 ? 4 - digits.size() : 0, '0') + digits;
  return true;
}

inline Attempt At(const std::string &station, const std::string &path, const std::string &pattern = kPattern) {
  return Attempt{pattern, station, "QV-2000", path, "aa11", "bb22"};
}

class LedgerStore : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    bool skip = false;
    std::string why;
    if (!db_.Make(GetParam(), &skip, &why)) {
      // Both macros return from SetUp, and gtest then leaves the case's body out, so no case runs
      // with ledger_ still null.
      if (skip) GTEST_SKIP() << why;
      FAIL() << why;
    }
    ledger_ = Open();
    ASSERT_TRUE(ledger_);
  }

  // Each call opens a Ledger of its own on the same database, which lets a case play a second
  // station. The checks here do not stop the case, so a caller must test the result for null.
  std::unique_ptr<Ledger> Open() {
    std::string error;
    std::unique_ptr<Ledger> ledger = Ledger::Open(db_.connection(), &error);
    EXPECT_TRUE(ledger) << error;
    EXPECT_EQ(error, "");
    return ledger;
  }

  LedgerRow Reserve(const Attempt &attempt) {
    LedgerRow row;
    std::string error;
    EXPECT_TRUE(ledger_->Reserve(attempt, Serial, &row, &error)) << error;
    return row;
  }

  // Records 512 words whatever the state; cases compare wordsWritten with that number.
  void Finish(int64_t id, const std::string &state, const std::string &why = "") {
    std::string error;
    EXPECT_TRUE(ledger_->Finish(id, state, 512, why, &error)) << error;
  }

  void Release(int64_t id, const std::string &why) {
    std::string error;
    EXPECT_TRUE(ledger_->Release(id, why, &error)) << error;
  }

  std::vector<LedgerRow> Rows() {
    std::vector<LedgerRow> rows;
    std::string error;
    EXPECT_TRUE(ledger_->Rows(&rows, &error)) << error;
    return rows;
  }

  AuditReport Audit() {
    AuditReport report;
    std::string error;
    EXPECT_TRUE(ledger_->Audit(&report, &error)) << error;
    return report;
  }

  // Declared before ledger_ so that it is destroyed after it: the ledger goes first, then the
  // folder or schema beneath it is removed.
  TestDatabase db_;
  std::unique_ptr<Ledger> ledger_;
};

// YYYY-MM-DDTHH:MM:SSZ
inline bool IsUtc(const std::string &t) {
  // A d stands for one digit and the other characters for themselves. Only the shape is checked,
  // so month 99 would pass.
  const std::string shape = "dddd-dd-ddTdd:dd:ddZ";
  if (t.size() != shape.size()) return false;
  for (size_t i = 0; i < t.size(); ++i) {
    if (shape[i] == 'd' ? (t[i] < '0' || t[i] > '9') : t[i] != shape[i]) return false;
  }
  return true;
}

}  // namespace ledger_cases
