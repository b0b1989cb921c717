// Iman and Conover's reordering of the draws.

#include "ghguncertainty/correlation.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <numeric>
#include <span>

#include "ghguncertainty/linear_algebra.hpp"
#include "ghguncertainty/parallel.hpp"
#include "ghguncertainty/sampling.hpp"
#include "ghguncertainty/statistics.hpp"

namespace ghguncertainty {
namespace {

// The Pearson correlation of normal variables whose Spearman's rho is `rho`.
double score_correlation(double rho) noexcept { return 2.0 * std::sin(std::numbers::pi * rho / 6.0); }

// The groups named in correlations, in index order, and each group's set
// (groups linked by a chain of correlations), by its smallest member.
struct linked_groups {
  // Ascending, since link() adds them by rising index; the binary searches in target() and in
  // reached_rank_correlations rely on it.
  std::vector<std::size_t> members;
  std::vector<std::size_t> set_of;  // by group
};

// A union-find over the group indices: every group starts as its own set, and each correlation
// joins the sets of its two groups. Both indices of a correlation must be below `groups`, as they
// are used unchecked.
linked_groups link(std::size_t groups, const std::vector<correlation>& correlations) {
  linked_groups out;
  out.set_of.resize(groups);
  std::iota(out.set_of.begin(), out.set_of.end(), std::size_t{0});
  // Follows the links up to the group that points to itself. It ends because a link leads only to
  // a smaller index.
  const auto root = [&](std::size_t g) {
    while (out.set_of[g] != g) g = out.set_of[g];
    return g;
  };
  std::vector<bool> named(groups, false);
  for (const correlation& c : correlations) {
    named[c.first] = named[c.second] = true;
    const std::size_t a = root(c.first);
    const std::size_t b = root(c.second);
    // The larger root is hung under the smaller, which makes the smallest member the root. With
    // correlations 2-5 and 5-3, set_of[5] becomes 2, then the roots 2 and 3 meet and set_of[3]
    // becomes 2. If both are in one set already, the root is just set to itself.
    out.set_of[std::max(a, b)] = std::min(a, b);
  }
  for (std::size_t g = 0; g < groups; ++g) {
    // Flattens the chains, so that afterwards set_of[g] is the root itself and two groups can be
    // compared by one lookup each.
    out.set_of[g] = root(g);
    if (named[g]) out.members.push_back(g);
  }
  return out;
}

// The correlations asked for between `members` (1 on the diagonal, 0 where
// nothing is asked), as rank correlations or as the normal scores'.
enum class scale : std::uint8_t {
  ranks,
  scores
};

// `members` must be ascending. If a pair is given twice, the later correlation overwrites the
// earlier one.
square target(const std::vector<std::size_t>& members, const std::vector<correlation>& correlations, scale as) {
  square t(members.size());
  const auto position = [&](std::size_t g) {
    return static_cast<std::size_t>(std::lower_bound(members.begin(), members.end(), g) - members.begin());
  };
  for (std::size_t i = 0; i < members.size(); ++i) t(i, i) = 1.0;
  for (const correlation& c : correlations) {
    const auto it = std::lower_bound(members.begin(), members.end(), c.first);
    // A correlation with an end outside `members` is passed over: it belongs to another set, or
    // one of its groups was dropped for having no spread.
    if (it == members.end() || *it != c.first) continue;
    const auto jt = std::lower_bound(members.begin(), members.end(), c.second);
    if (jt == members.end() || *jt != c.second) continue;
    const std::size_t i = position(c.first);
    const std::size_t j = position(c.second);
    // Both halves are filled to keep the matrix symmetric. For the scores a rho of 0.5 becomes 2
    // sin(pi / 12), about 0.518.
    t(i, j) = t(j, i) = as == scale::scores ? score_correlation(c.rho) : c.rho;
  }
  return t;
}

// Each set of groups linked by correlations, its members in index order,
// the sets in the order of their smallest member.
std::vector<std::vector<std::size_t>> linked_sets(std::size_t groups, const std::vector<correlation>& correlations) {
  const linked_groups linked = link(groups, correlations);
  std::vector<std::vector<std::size_t>> sets;
  // The value `groups` stands for a root that has no set yet, as no position in `sets` can reach
  // it.
  std::vector<std::size_t> set_at(groups, groups);
  for (const std::size_t g : linked.members) {
    const std::size_t root = linked.set_of[g];
    if (set_at[root] == groups) {
      set_at[root] = sets.size();
      sets.emplace_back();
    }
    sets[set_at[root]].push_back(g);
  }
  return sets;
}

// The lines of the correlations within a set, in order.
std::vector<long> lines_of(const std::vector<std::size_t>& set, const std::vector<correlation>& correlations) {
  // Testing the first group is enough for a set from linked_sets: the second group of a
  // correlation is in the same set by construction.
  std::vector<long> lines;
  for (const correlation& c : correlations)
    if (std::binary_search(set.begin(), set.end(), c.first)) lines.push_back(c.line);
  std::sort(lines.begin(), lines.end());
  return lines;
}

// The Cholesky factor of the normal scores' correlations between
// `members`, each linked set's repaired to the nearest correlation matrix
// where the scores' own is not one (sets apart stay uncorrelated: a block
// each).
square score_factor(std::size_t groups, const std::vector<std::size_t>& members,
                    const std::vector<correlation>& correlations) {
  square t = target(members, correlations, scale::scores);
  // The usual case: when the whole matrix has a factor, no set needs repair and the correlations
  // go in as asked.
  if (std::optional<square> factor = cholesky(t)) return *std::move(factor);
  // Links over all the groups, not just `members`: two members joined only through a group without
  // spread still count as one set and are repaired together.
  const linked_groups linked = link(groups, correlations);
  std::vector<bool> done(members.size(), false);
  for (std::size_t i = 0; i < members.size(); ++i) {
    if (done[i]) continue;
    std::vector<std::size_t> at;  // positions of i's set among the members
    // Starting at i misses nothing: an earlier member of the same set would have marked i as done.
    for (std::size_t j = i; j < members.size(); ++j)
      if (linked.set_of[members[j]] == linked.set_of[members[i]]) at.push_back(j);
    square block(at.size());
    for (std::size_t a = 0; a < at.size(); ++a) {
      done[at[a]] = true;
      for (std::size_t b = 0; b < at.size(); ++b) block(a, b) = t(at[a], at[b]);
    }
    // A set that has a factor by itself keeps its correlations untouched, even when another set
    // made the whole matrix fail.
    if (cholesky(block)) continue;
    const square repaired = nearest_correlation(block);
    for (std::size_t a = 0; a < at.size(); ++a)
      for (std::size_t b = 0; b < at.size(); ++b) t(at[a], at[b]) = repaired(a, b);
  }
  return *cholesky(t);
}

// The groups named in correlations whose draws have a spread (a group
// without spread has nothing to reorder, and no scores).
template <class T>
std::vector<std::size_t> spread_members(const std::vector<T>& multipliers, std::size_t groups, std::size_t n,
                                        const std::vector<correlation>& correlations) {
  // Finds each named group's smallest and largest draw and keeps the group only if they differ.
  // The first draw is read without a check, so n must be at least 1; impose() returns before this
  // for fewer than 2.
  std::vector<std::size_t> members;
  for (const std::size_t g : link(groups, correlations).members) {
    T low = multipliers[g];
    T high = low;
    for (std::size_t d = 1; d < n; ++d) {
      low = std::min(low, multipliers[d * groups + g]);
      high = std::max(high, multipliers[d * groups + g]);
    }
    if (low < high) members.push_back(g);
  }
  return members;
}

// The normal scores of each member's ranks, draw by draw: scores[d * k + i].
template <class T>
std::vector<double> rank_scores(const std::vector<T>& multipliers, std::size_t groups, std::size_t n,
                                const std::vector<std::size_t>& members, unsigned threads) {
  // Turns each member's column of draws into ranks and these into normal quantiles. A worker takes
  // whole members and writes only their columns of `scores`, so no two workers touch the same
  // element.
  const std::size_t k = members.size();
  std::vector<double> scores(n * k);
  for_each_piece(threads, k, 1, [&](unsigned, std::size_t begin, std::size_t end) {
    std::vector<double> values(n);
    for (std::size_t i = begin; i < end; ++i) {
      for (std::size_t d = 0; d < n; ++d) values[d] = static_cast<double>(multipliers[d * groups + members[i]]);
      const std::vector<double> r = ranks(values);
      // Dividing by n + 1 rather than n keeps the largest rank below 1, where the normal quantile
      // would be infinite: with 4 draws, rank 4 gives 0.8.
      for (std::size_t d = 0; d < n; ++d) scores[d * k + i] = normal_quantile(r[d] / static_cast<double>(n + 1));
    }
  });
  return scores;
}

// The Cholesky factor of the scores' own correlation (summed in draw order;
// the scores' mean is 0), which the reordering undoes first; none when there
// are too few draws for it (a singular sample correlation).
std::optional<square> own_correlation_factor(const std::vector<double>& scores, std::size_t n, std::size_t k,
                                             unsigned threads) {
  // Workers fill only the lower triangle, each its own rows. Every sum runs over the draws in
  // order within one worker, so its rounding doesn't depend on the number of threads.
  square own(k);
  for_each_piece(threads, k, 1, [&](unsigned, std::size_t begin, std::size_t end) {
    for (std::size_t i = begin; i < end; ++i)
      for (std::size_t j = 0; j <= i; ++j) {
        double s = 0.0;
        for (std::size_t d = 0; d < n; ++d) s += scores[d * k + i] * scores[d * k + j];
        own(i, j) = s;
      }
  });
  // Scales the sums of products to correlations and mirrors them. The diagonal must still hold the
  // sums of squares here, which is why it is set to 1 only in the next loop.
  for (std::size_t i = 0; i < k; ++i)
    for (std::size_t j = 0; j < i; ++j) own(j, i) = own(i, j) = own(i, j) / std::sqrt(own(i, i) * own(j, j));
  for (std::size_t i = 0; i < k; ++i) own(i, i) = 1.0;
  std::optional<square> undo = cholesky(own);
  if (undo) {
    const square& l = *undo;
    bool singular = false;
    // correlate_scores divides by these pivots, so a factor with one at or near zero is dropped.
    // The negated test catches NaN as well.
    for (std::size_t i = 0; i < k; ++i) singular = singular || !(l(i, i) > zero_pivot);
    if (singular) undo.reset();
  }
  return undo;
}

// New scores in place: put x undo^-1 x scores, draw by draw.
void correlate_scores(std::vector<double>& scores, std::size_t n, std::size_t k, const std::optional<square>& undo,
                      const square& put, unsigned threads) {
  // Each draw's k scores are replaced using that draw alone, so the pieces can run in any order
  // with the same result.
  for_each_piece(threads, n, 4096, [&](unsigned, std::size_t begin, std::size_t end) {
    std::vector<double> z(k);
    for (std::size_t d = begin; d < end; ++d) {
      const std::span<double> s(scores.data() + d * k, k);
      for (std::size_t i = 0; i < k; ++i) {
        double v = s[i];
        // Forward substitution: solves undo x z = s from the first member on, each z needing those
        // before it. Without a factor z is the scores as they are, and whatever correlation they
        // have by chance stays in.
        if (undo) {
          for (std::size_t p = 0; p < i; ++p) v -= undo.value()(i, p) * z[p];
          v /= undo.value()(i, i);
        }
        z[i] = v;
      }
      for (std::size_t i = 0; i < k; ++i) {
        // Multiplies by the lower factor `put`. With rows (1, 0) and (0.6, 0.8), z = (1, -0.5)
        // gives the scores 1 and 0.6 - 0.4 = 0.2.
        double v = 0.0;
        for (std::size_t p = 0; p <= i; ++p) v += put(i, p) * z[p];
        s[i] = v;
      }
    }
  });
}

// Each member's multipliers, smallest first, go to its draws in the order of
// their new scores: the marginals stay exactly as drawn.
template <class T>
void reorder_by_scores(std::vector<T>& multipliers, std::size_t groups, std::size_t n,
                       const std::vector<std::size_t>& members, const std::vector<double>& scores, unsigned threads) {
  const std::size_t k = members.size();
  for_each_piece(threads, k, 1, [&](unsigned, std::size_t begin, std::size_t end) {
    std::vector<T> sorted(n);
    std::vector<std::size_t> order(n);
    for (std::size_t i = begin; i < end; ++i) {
      const std::size_t g = members[i];
      for (std::size_t d = 0; d < n; ++d) sorted[d] = multipliers[d * groups + g];
      std::sort(sorted.begin(), sorted.end());
      std::iota(order.begin(), order.end(), std::size_t{0});
      // order[r] becomes the draw with the r-th smallest new score. The stable sort leaves draws
      // with equal scores in draw order, so ties come out the same on every run.
      std::stable_sort(order.begin(), order.end(),
                       [&](std::size_t a, std::size_t b) { return scores[a * k + i] < scores[b * k + i]; });
      // With sorted values 0.9, 1.0, 1.2 and new scores 0.3, -1, 0.8, the order is 1, 0, 2: draw 0
      // gets 1.0, draw 1 gets 0.9 and draw 2 gets 1.2.
      for (std::size_t r = 0; r < n; ++r) multipliers[order[r] * groups + g] = sorted[r];
    }
  });
}

}  // namespace

// Tests each linked set by itself, so that only the lines of the sets at fault are returned. A set
// is impossible when its rank correlations have no Cholesky factor, such as three groups paired at
// 0.9, 0.9 and -0.9.
std::optional<std::vector<long>> impossible_correlations(std::size_t groups,
                                                         const std::vector<correlation>& correlations) {
  std::vector<long> lines;
  for (const std::vector<std::size_t>& set : linked_sets(groups, correlations)) {
    if (cholesky(target(set, correlations, scale::ranks))) continue;
    const std::vector<long> own = lines_of(set, correlations);
    lines.insert(lines.end(), own.begin(), own.end());
  }
  if (lines.empty()) return std::nullopt;
  // Each set's lines are sorted already, but the sets may be interleaved in the input, so the
  // joined list is sorted again.
  std::sort(lines.begin(), lines.end());
  return lines;
}

// One list of lines for each set that is possible as ranks but not as normal scores, which
// score_factor has to repair. Three groups paired at -0.49 are such a set: the scores need about
// -0.508, and three variables can't all be correlated below -0.5 with one another.
std::vector<std::vector<long>> repaired_correlations(std::size_t groups,
                                                     const std::vector<correlation>& correlations) {
  std::vector<std::vector<long>> out;
  for (const std::vector<std::size_t>& set : linked_sets(groups, correlations))
    if (cholesky(target(set, correlations, scale::ranks)) && !cholesky(target(set, correlations, scale::scores)))
      out.push_back(lines_of(set, correlations));
  return out;
}

// Measures Spearman's rho of each correlated pair in a finished table, laid out draw by draw. The
// result follows the order of `correlations`; an entry stays NaN when either group has no spread.
std::vector<double> reached_rank_correlations(const std::vector<float>& multipliers, std::size_t groups,
                                              const std::vector<correlation>& correlations, unsigned threads) {
  std::vector<double> out(correlations.size(), std::numeric_limits<double>::quiet_NaN());
  if (groups == 0 || correlations.empty()) return out;
  const std::size_t n = multipliers.size() / groups;
  const std::vector<std::size_t> members = link(groups, correlations).members;
  std::vector<std::vector<double>> rank_of(members.size());
  // Chars rather than a vector<bool>, whose packed bits would make workers write to the same byte
  // for neighbouring members.
  std::vector<char> spread(members.size(), 0);
  for_each_piece(threads, members.size(), 1, [&](unsigned, std::size_t begin, std::size_t end) {
    std::vector<double> values(n);
    for (std::size_t i = begin; i < end; ++i) {
      for (std::size_t d = 0; d < n; ++d) values[d] = static_cast<double>(multipliers[d * groups + members[i]]);
      const auto [low, high] = std::minmax_element(values.begin(), values.end());
      // The test on n comes first because without draws both iterators are at the end and must not
      // be read.
      spread[i] = n > 0 && *low < *high ? 1 : 0;
      rank_of[i] = ranks(values);
    }
  });
  const auto position = [&](std::size_t g) {
    return static_cast<std::size_t>(std::lower_bound(members.begin(), members.end(), g) - members.begin());
  };
  for (std::size_t c = 0; c < correlations.size(); ++c) {
    // The lookup needs no check for a missing group: `members` was built from these same
    // correlations.
    const std::size_t a = position(correlations[c].first);
    const std::size_t b = position(correlations[c].second);
    if (spread[a] != 0 && spread[b] != 0) out[c] = rank_correlation(rank_of[a], rank_of[b]);
  }
  return out;
}

// For groups drawn anew each year, by_group[g] holds draw after draw with `years` values each. The
// mean over the years replaces the entry in `reached`; a correlation with an empty side keeps the
// entry it came with.
void reached_within_years(const std::vector<std::vector<float>>& by_group, std::size_t years,
                          const std::vector<correlation>& correlations, unsigned threads, std::vector<double>& reached) {
  for (std::size_t c = 0; c < correlations.size(); ++c) {
    const std::vector<float>& a = by_group[correlations[c].first];
    const std::vector<float>& b = by_group[correlations[c].second];
    if (a.empty() || b.empty() || years == 0) continue;
    const std::size_t n = a.size() / years;
    std::vector<double> of_year(years);
    for_each_piece(threads, years, 1, [&](unsigned, std::size_t begin, std::size_t end) {
      std::vector<float> pair(2 * n);
      for (std::size_t p = begin; p < end; ++p) {
        for (std::size_t d = 0; d < n; ++d) {
          pair[2 * d] = a[d * years + p];
          pair[2 * d + 1] = b[d * years + p];
        }
        // The two columns of one year form a table of two groups, hence the indices 0 and 1. One
        // thread is asked for, since the years are already shared out among the workers.
        of_year[p] = reached_rank_correlations(pair, 2, {{0, 1, correlations[c].rho, correlations[c].line}}, 1)[0];
      }
    });
    // Added up in year order after the workers are done, so the thread count doesn't change the
    // rounding. A year in which either side has no spread is NaN and makes the mean NaN.
    double sum = 0.0;
    for (const double r : of_year) sum += r;
    reached[c] = sum / static_cast<double>(years);
  }
}

namespace {

template <class T>
void impose(std::vector<T>& multipliers, std::size_t groups, const std::vector<correlation>& correlations,
            unsigned threads) {
  // Too few correlations, draws or groups with spread leave nothing to reorder; each of these
  // returns leaves the table as drawn.
  if (correlations.empty() || groups == 0) return;
  const std::size_t n = multipliers.size() / groups;
  if (n < 2) return;
  const std::vector<std::size_t> members = spread_members(multipliers, groups, n, correlations);
  const std::size_t k = members.size();
  if (k < 2) return;
  std::vector<double> scores = rank_scores(multipliers, groups, n, members, threads);
  // Must be taken from the scores before correlate_scores overwrites them in place.
  const std::optional<square> undo = own_correlation_factor(scores, n, k, threads);
  const square put = score_factor(groups, members, correlations);
  correlate_scores(scores, n, k, undo, put, threads);
  // Only the order of the new scores matters here: their values never enter the table.
  reorder_by_scores(multipliers, groups, n, members, scores, threads);
}

}  // namespace

void impose_correlations(std::vector<float>& multipliers, std::size_t groups,
                         const std::vector<correlation>& correlations, unsigned threads) {
  impose(multipliers, groups, correlations, threads);
}

void impose_correlations(std::vector<double>& values, std::size_t groups, const std::vector<correlation>& correlations,
                         unsigned threads) {
  impose(values, groups, correlations, threads);
}

}  // namespace ghguncertainty
