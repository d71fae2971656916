#include "check/nearest.h"

#include <algorithm>

#include "install/words.h"

namespace orba_check {

namespace {

using install::upper;

// Edits (insert, delete, change, swap two neighbours) from a to b.
std::size_t distance(std::string_view a, std::string_view b) {
  const std::size_t n = a.size(), m = b.size();
  std::vector<std::vector<std::size_t>> d(n + 1, std::vector<std::size_t>(m + 1));
  for (std::size_t i = 0; i <= n; ++i) d[i][0] = i;
  for (std::size_t j = 0; j <= m; ++j) d[0][j] = j;
  for (std::size_t i = 1; i <= n; ++i)
    for (std::size_t j = 1; j <= m; ++j) {
      const std::size_t cost = upper(a[i - 1]) == upper(b[j - 1]) ? 0 : 1;
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
      if (i > 1 && j > 1 && upper(a[i - 1]) == upper(b[j - 2]) && upper(a[i - 2]) == upper(b[j - 1]))
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
    }
  return d[n][m];
}

}  // namespace

std::string nearest_name(std::string_view word, const std::vector<std::string_view>& names) {
  // Blanks around the word (a blank before the '(') are what is wrong, not letters.
  while (!word.empty() && (word.back() == ' ' || word.back() == '\t')) word.remove_suffix(1);
  while (!word.empty() && (word.front() == ' ' || word.front() == '\t')) word.remove_prefix(1);
  if (word.empty() || word.size() > 40) return {};
  std::size_t best = SIZE_MAX;
  std::string_view found;
  for (std::string_view name : names) {
    const std::size_t d = distance(word, name);
    if (d < best) {
      best = d;
      found = name;
    }
  }
  // Near enough: a third of the longer name's letters, at least one and at most three.
  const std::size_t allowed = std::clamp<std::size_t>(std::max(word.size(), found.size()) / 3, 1, 3);
  return best <= allowed ? std::string(found) : std::string();
}

}  // namespace orba_check
