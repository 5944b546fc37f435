#include "line_diff.h"

#include <algorithm>
#include <sstream>
#include <vector>

namespace {

// Lines with their terminating '\n' kept, so that a missing final newline
// makes the last lines differ.
std::vector<std::string> SplitLines(const std::string &text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    end = end == std::string::npos ? text.size() : end + 1;
    lines.push_back(text.substr(start, end - start));
    start = end;
  }
  return lines;
}

enum class Op { Same, Remove, Add };

struct Edit {
  Op op;
  size_t expectedLine, actualLine;  // 0-based positions before this edit
};

// Longest common subsequence on what is left after the common head and tail;
// past a few million cells (a trace gone entirely wrong) it gives up on
// alignment and shows the middle as removed then added.
std::vector<Edit> Align(const std::vector<std::string> &a, const std::vector<std::string> &b) {
  size_t head = 0;
  while (head < a.size() && head < b.size() && a[head] == b[head]) ++head;
  size_t tail = 0;
  while (tail < a.size() - head && tail < b.size() - head &&
         a[a.size() - 1 - tail] == b[b.size() - 1 - tail])
    ++tail;
  const size_t n = a.size() - head - tail, m = b.size() - head - tail;
  std::vector<Edit> edits;
  for (size_t i = 0; i < head; ++i) edits.push_back({Op::Same, i, i});
  const size_t kMaxCells = 4u << 20;
  if (n * m > kMaxCells) {
    for (size_t i = 0; i < n; ++i) edits.push_back({Op::Remove, head + i, head});
    for (size_t j = 0; j < m; ++j) edits.push_back({Op::Add, head + n, head + j});
  } else {
    // lcs[i][j]: common length of a[head+i..] and b[head+j..].
    std::vector<std::vector<unsigned>> lcs(n + 1, std::vector<unsigned>(m + 1, 0));
    for (size_t i = n; i-- > 0;)
      for (size_t j = m; j-- > 0;)
        lcs[i][j] = a[head + i] == b[head + j] ? lcs[i + 1][j + 1] + 1
                                               : std::max(lcs[i + 1][j], lcs[i][j + 1]);
    size_t i = 0, j = 0;
    while (i < n || j < m) {
      if (i < n && j < m && a[head + i] == b[head + j]) {
        edits.push_back({Op::Same, head + i++, head + j++});
      } else if (j == m || (i < n && lcs[i + 1][j] >= lcs[i][j + 1])) {
        edits.push_back({Op::Remove, head + i++, head + j});
      } else {
        edits.push_back({Op::Add, head + i, head + j++});
      }
    }
  }
  for (size_t k = 0; k < tail; ++k) edits.push_back({Op::Same, head + n + k, head + m + k});
  return edits;
}

std::string Shown(const std::string &line) {
  if (!line.empty() && line.back() == '\n') return line;
  return line + "\n\\ No newline at end of file\n";
}

}  // namespace

std::string UnifiedDiff(const std::string &expected, const std::string &actual,
                        const std::string &name, int context) {
  if (expected == actual) return "";
  const std::vector<std::string> a = SplitLines(expected), b = SplitLines(actual);
  const std::vector<Edit> edits = Align(a, b);
  std::ostringstream out;
  out << "--- expected/" << name << "\n+++ actual/" << name << "\n";
  const size_t ctx = static_cast<size_t>(context);
  size_t k = 0;
  while (k < edits.size()) {
    if (edits[k].op == Op::Same) {
      ++k;
      continue;
    }
    // A hunk: from `context` lines before this change to `context` lines
    // after the last change that is no more than 2 * context lines further.
    size_t begin = k > ctx ? k - ctx : 0;
    size_t end = k;
    for (size_t scan = k; scan < edits.size(); ++scan) {
      if (edits[scan].op != Op::Same) {
        end = scan + 1;
      } else if (scan - end >= 2 * ctx) {
        break;
      }
    }
    end = std::min(edits.size(), end + ctx);
    size_t removed = 0, added = 0;
    for (size_t e = begin; e < end; ++e) {
      removed += edits[e].op != Op::Add;
      added += edits[e].op != Op::Remove;
    }
    out << "@@ -" << edits[begin].expectedLine + (removed ? 1 : 0) << "," << removed << " +"
        << edits[begin].actualLine + (added ? 1 : 0) << "," << added << " @@\n";
    for (size_t e = begin; e < end; ++e) {
      switch (edits[e].op) {
        case Op::Same:
          out << " " << Shown(a[edits[e].expectedLine]);
          break;
        case Op::Remove:
          out << "-" << Shown(a[edits[e].expectedLine]);
          break;
        case Op::Add:
          out << "+" << Shown(b[edits[e].actualLine]);
          break;
      }
    }
    k = end;
  }
  return out.str();
}
