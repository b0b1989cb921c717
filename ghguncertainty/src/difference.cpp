/*
 * Compares two workspaces draw by draw, giving both sides the same group multipliers so that the
 * error they share cancels in the difference. The other side is read first, then
 * shared_groups_problem must find nothing, since run_difference applies one table of multipliers
 * to both sides by group index. Sub-projects are matched by tag and years by text; what only one
 * side has is listed as left out and enters no sum. Each shared cell's differences over the draws
 * are summarized beside the value with all multipliers at 1, and difference_csv writes one row a
 * cell.
 */
#include "ghguncertainty/difference.hpp"

#include <algorithm>
#include <bit>
#include <map>
#include <optional>
#include <set>
#include <span>

#include "ghguncertainty/draw.hpp"
#include "ghguncertainty/parallel.hpp"
#include "ghguncertainty/result_files.hpp"
#include "ghguncertainty/sampling.hpp"
#include "modelio/csv_text.hpp"
#include "modelio/error.hpp"
#include "modelio/program.hpp"
#include "modelio/subproject_tag.hpp"
#include "modelio/workspace_files.hpp"
#include "modelio/workspace_names.hpp"

namespace ghguncertainty {
namespace {

// The sub-projects' tags (modelio/subproject_tag.hpp), by which the two sides are matched.
std::vector<std::string> tags_of(const workspace_inputs& in) {
  std::vector<std::string_view> files;
  files.reserve(in.subprojects.size());
  for (const subproject_inputs& sub : in.subprojects) files.push_back(sub.prodfilename.trimmed());
  return modelio::subproject_tags(files);
}

// Every group's multiplier in every draw, draw by draw (m[d * G + g]), as
// the run of a single directory draws them: each draw's own stream or the
// Latin hypercube, then the correlations imposed.
std::vector<float> shared_multipliers(const std::vector<group>& groups, const std::vector<correlation>& correlations,
                                      const run_settings& s, unsigned threads) {
  const std::size_t g = groups.size();
  const auto n = static_cast<std::size_t>(s.draws);
  std::vector<float> out(n * g);
  if (s.sampling == sampling_method::latin_hypercube) {
    // The hypercube's uniforms are made for all draws at once, in the same draw-by-draw layout as
    // the multipliers.
    const std::vector<double> u = latin_hypercube_uniforms(g, s.seed, n, threads);
    for (std::size_t d = 0; d < n; ++d)
      for (std::size_t k = 0; k < g; ++k) out[d * g + k] = static_cast<float>(multiplier(groups[k].spread, u[d * g + k]));
  } else {
    // Each draw depends on the seed and its own number d and goes to its own row, so the split
    // among threads doesn't change the table.
    for_each_piece(threads, n, 1024, [&](unsigned, std::size_t begin, std::size_t end) {
      std::vector<float> m;
      for (std::size_t d = begin; d < end; ++d) {
        draw_multipliers(groups, s.seed, d, m);
        std::copy(m.begin(), m.end(), out.begin() + static_cast<std::ptrdiff_t>(d * g));
      }
    });
  }
  // Comes last because it moves values between draws and so needs the whole table.
  impose_correlations(out, g, correlations, threads);
  return out;
}

// The years both sides give a sub-project, by their text: (mine, other) positions.
std::vector<std::pair<std::size_t, std::size_t>> shared_years(const subproject_inputs& a, const subproject_inputs& b,
                                                              std::vector<std::string>& alone_a,
                                                              std::vector<std::string>& alone_b) {
  std::map<std::string, std::size_t> in_b;
  // emplace keeps the first position of a year listed twice, the same choice the loop over the
  // other list makes.
  for (std::size_t y = 0; y < b.production.size(); ++y) in_b.emplace(std::string(b.production[y].year.view()), y);
  std::set<std::string> in_a;
  std::vector<std::pair<std::size_t, std::size_t>> out;
  for (std::size_t y = 0; y < a.production.size(); ++y) {
    const std::string year(a.production[y].year.view());
    if (!in_a.insert(year).second) continue;  // a year listed twice: its first
    const auto found = in_b.find(year);
    if (found == in_b.end()) alone_a.push_back(year);
    else out.emplace_back(y, found->second);
  }
  for (std::size_t y = 0; y < b.production.size(); ++y) {
    const std::string year(b.production[y].year.view());
    // The search through alone_b keeps a repeated year from being reported twice.
    if (!in_a.contains(year) && std::find(alone_b.begin(), alone_b.end(), year) == alone_b.end()) alone_b.push_back(year);
  }
  return out;
}

std::string trimmed_year(const std::string& year) {
  // Both searches find nothing in an empty or blank text, and the test on `first` then returns an
  // empty string before any position is used.
  const std::size_t first = year.find_first_not_of(' ');
  const std::size_t last = year.find_last_not_of(' ');
  return first == std::string::npos ? std::string() : year.substr(first, last - first + 1);
}

}  // namespace

// Any model_error on the way comes out as an other_side_error carrying the name `shown`, so that a
// message tells which of the two directories it is about.
other_side read_other_side(const std::string& path, const std::string& shown) {
  // Declared outside the try blocks so that it lives through both reads below, which take no path
  // themselves.
  std::optional<modelio::working_directory> inside;
  try {
    inside.emplace(path);
  } catch (const modelio::model_error& e) {
    throw other_side_error(modelio::model_error({shown}, e.cause(), e.error_number()));
  }
  try {
    other_side o{read_workspace(), {}};
    // Has to follow the reading of the workspace, whose shape it is read against.
    o.setup = read_uncertainty(o.in.shape());
    return o;
  } catch (const modelio::model_error& e) {
    throw other_side_error(modelio::named_in_workspace(e, shown));
  }
}

// Returns the first obstacle to sharing the draws as a sentence for the user, or an empty string
// when there is none.
std::string shared_groups_problem(const uncertainty_setup& mine, const uncertainty_setup& other) {
  // The difference draws one multiplier a group for every year; a group whose
  // error changes from year to year would be drawn wrongly there.
  for (const group& g : mine.groups)
    if (g.yearly())
      return "group " + std::to_string(g.line) + " (\"" + g.text +
             "\") changes from year to year: --against takes only groups whose error is the same every year";
  if (mine.groups.size() != other.groups.size())
    return "the two uncertainty files have " + std::to_string(mine.groups.size()) + " and " +
           std::to_string(other.groups.size()) + " groups: the draws are shared only by the same groups";
  // Compared position by position, not as sets: the multiplier at index g is applied to group g of
  // both sides, so the same groups in another order are refused too.
  for (std::size_t g = 0; g < mine.groups.size(); ++g)
    if (mine.groups[g].text != other.groups[g].text)
      return "group " + std::to_string(g + 1) + " is \"" + mine.groups[g].text + "\" (line " +
             std::to_string(mine.groups[g].line) + ") on one side and \"" + other.groups[g].text + "\" (line " +
             std::to_string(other.groups[g].line) + ") on the other: the draws are shared only by the same groups";
  const auto same = [](const correlation& a, const correlation& b) {
    // Compares the bits of rho, so no tolerance applies: even 0.0 and -0.0 count as different.
    return a.first == b.first && a.second == b.second && std::bit_cast<std::uint64_t>(a.rho) == std::bit_cast<std::uint64_t>(b.rho);
  };
  // The sizes are compared first because this form of std::equal reads as many elements of the
  // other list as mine has.
  if (mine.correlations.size() != other.correlations.size() ||
      !std::equal(mine.correlations.begin(), mine.correlations.end(), other.correlations.begin(), same))
    return "the two uncertainty files correlate their groups differently: the draws are shared only by the same "
           "correlations";
  return {};
}

// Both group lists must have the same groups in the same order, as shared_groups_problem checks:
// the multipliers are drawn from mine_groups alone and indexed by either side's plan.
difference_result run_difference(const workspace_inputs& mine, const std::vector<group>& mine_groups,
                                 const workspace_inputs& other, const std::vector<group>& other_groups,
                                 const std::vector<correlation>& correlations, const run_settings& settings,
                                 std::string_view mine_name, std::string_view other_name) {
  const unsigned threads = thread_count(settings.threads);
  const std::size_t groups = mine_groups.size();
  const auto draws = static_cast<std::size_t>(settings.draws);
  const std::vector<float> multipliers = shared_multipliers(mine_groups, correlations, settings, threads);
  // Multipliers of 1 for the run without error, which gives the deterministic column.
  const std::vector<float> ones(groups, 1.0f);
  const group_plan plan_a = plan_groups(mine_groups, mine.subprojects.size());
  const group_plan plan_b = plan_groups(other_groups, other.subprojects.size());
  const std::vector<std::string> tags_a = tags_of(mine), tags_b = tags_of(other);

  difference_result r;
  r.draws = settings.draws;
  r.percentiles = settings.percentile_names;
  // Per draw and stage, the sums over every shared cell of each side.
  std::vector<double> all_a(draws * modelio::stage_count, 0.0), all_b(draws * modelio::stage_count, 0.0);
  std::array<double, modelio::stage_count> all_a_fixed{}, all_b_fixed{};
  // Two for each worker, [0] for my side and [1] for the other, so that workers never write to the
  // same one.
  std::vector<std::vector<national_draw>> nationals(threads, std::vector<national_draw>(2));
  summary_scratch scratch;
  scratch.ask(settings.percentiles);
  for (std::size_t ka = 0; ka < mine.subprojects.size(); ++ka) {
    const auto found = std::find(tags_b.begin(), tags_b.end(), tags_a[ka]);
    const std::string who = "sub-project " + std::to_string(ka + 1) + " (" + tags_a[ka] + ")";
    if (found == tags_b.end()) {
      r.left_out.push_back(who + " of " + std::string(mine_name) + " has no match in " + std::string(other_name));
      // Skipping here also keeps the unmatched sub-project out of all_a, so the totals compare
      // only what both sides have.
      continue;
    }
    const auto kb = static_cast<std::size_t>(found - tags_b.begin());
    const subproject_inputs& a = mine.subprojects[ka];
    const subproject_inputs& b = other.subprojects[kb];
    std::vector<std::string> alone_a, alone_b;
    const auto years = shared_years(a, b, alone_a, alone_b);
    for (const std::string& y : alone_a)
      r.left_out.push_back("year " + trimmed_year(y) + " of " + who + " is in " + std::string(mine_name) + " alone");
    for (const std::string& y : alone_b)
      r.left_out.push_back("year " + trimmed_year(y) + " of " + who + " is in " + std::string(other_name) + " alone");
    const subproject_columns columns_a = columns_of(a), columns_b = columns_of(b);
    const std::size_t na = a.production.size(), nb = b.production.size(), m = years.size();
    // Per cell (stage, shared year; then stage, all years), every draw's difference.
    const std::size_t cells = modelio::stage_count * (m + 1);
    // Stored cell after cell, not draw after draw, so that one cell's draws lie side by side and
    // can be summarized as a span. With 2 shared years each stage takes 3 cells: the second stage
    // has cells 3 and 4 for the years and 5 for their sum.
    std::vector<double> values(cells * draws);
    // Computes one draw for both sides from the same multipliers and hands each number to `store`
    // with an index. Indices below `cells` are differences; the next stage_count are my sums, and
    // the stage_count after those the other side's.
    const auto one_draw = [&](std::span<const float> mult, std::vector<national_draw>& national,
                              std::vector<float>& cells_a, std::vector<float>& cells_b, auto&& store) {
      // Both national parts have to be ready before the sub-projects are accounted, which take
      // them as input.
      prepare_national(mine, mine_groups, plan_a, mult, national[0]);
      prepare_national(other, other_groups, plan_b, mult, national[1]);
      account_subproject(columns_a, plan_a.subprojects[ka], mult, national[0], cells_a);
      account_subproject(columns_b, plan_b.subprojects[kb], mult, national[1], cells_b);
      for (std::size_t s = 0; s < modelio::stage_count; ++s) {
        double sum_a = 0.0, sum_b = 0.0;
        for (std::size_t j = 0; j < m; ++j) {
          // The rows are as long as each side's own list of years, na or nb, while j counts shared
          // years only; the pairs from shared_years translate between them.
          const auto va = static_cast<double>(cells_a[s * na + years[j].first]);
          const auto vb = static_cast<double>(cells_b[s * nb + years[j].second]);
          sum_a += va;
          sum_b += vb;
          store(s * (m + 1) + j, va - vb);
        }
        store(s * (m + 1) + m, sum_a - sum_b);
        store(cells + s, sum_a);  // the sums, for all sub-projects
        store(cells + modelio::stage_count + s, sum_b);
      }
    };
    // A draw belongs to one worker, which alone writes column d of `values` and row d of the sums,
    // so no lock is needed.
    for_each_piece(threads, draws, 64, [&](unsigned worker, std::size_t begin, std::size_t end) {
      std::vector<float> cells_a(cell_rows * na), cells_b(cell_rows * nb);
      for (std::size_t d = begin; d < end; ++d) {
        const std::span<const float> mult(multipliers.data() + d * groups, groups);
        one_draw(mult, nationals[worker], cells_a, cells_b, [&](std::size_t cell, double v) {
          // Differences are assigned but sums are added to, as all_a and all_b gather over the
          // sub-projects. These are handled one after another, so every draw's sum is built in the
          // same order whatever the thread count.
          if (cell < cells) values[cell * draws + d] = v;
          else if (cell < cells + modelio::stage_count) all_a[d * modelio::stage_count + (cell - cells)] += v;
          else all_b[d * modelio::stage_count + (cell - cells - modelio::stage_count)] += v;
        });
      }
    });
    std::vector<double> fixed(cells);
    {
      std::vector<float> cells_a(cell_rows * na), cells_b(cell_rows * nb);
      // Runs after the workers are done, so it can borrow the first worker's nationals. The same
      // lambda serves both passes, which keeps the fixed values on exactly the same cells as the
      // draws.
      one_draw(ones, nationals[0], cells_a, cells_b, [&](std::size_t cell, double v) {
        if (cell < cells) fixed[cell] = v;
        else if (cell < cells + modelio::stage_count) all_a_fixed[cell - cells] += v;
        else all_b_fixed[cell - cells - modelio::stage_count] += v;
      });
    }
    for (std::size_t s = 0; s < modelio::stage_count; ++s)
      for (std::size_t j = 0; j <= m; ++j) {
        const std::size_t cell = s * (m + 1) + j;
        const std::span<double> draws_of(values.data() + cell * draws, draws);
        // An empty year marks the sum over the shared years, which is the last cell of each stage.
        r.cells.push_back({ka, s, j < m ? trimmed_year(std::string(a.production[years[j].first].year.view())) : std::string(),
                           summarize(draws_of, scratch), fixed[cell]});
      }
  }
  // The loop above goes through my sub-projects only, so those that just the other side has are
  // reported here.
  for (const std::string& tag : tags_b)
    if (std::find(tags_a.begin(), tags_a.end(), tag) == tags_a.end())
      r.left_out.push_back("sub-project " + std::to_string(static_cast<std::size_t>(std::find(tags_b.begin(), tags_b.end(), tag) - tags_b.begin()) + 1) +
                           " (" + tag + ") of " + std::string(other_name) + " has no match in " +
                           std::string(mine_name));
  std::vector<double> column(draws);
  for (std::size_t s = 0; s < modelio::stage_count; ++s) {
    // The difference of the sums, per draw: each side summed sub-project
    // after sub-project, its years in order, in double.
    for (std::size_t d = 0; d < draws; ++d)
      column[d] = all_a[d * modelio::stage_count + s] - all_b[d * modelio::stage_count + s];
    // An index one past the last sub-project marks the rows over all of them; difference_csv
    // recognizes them by it.
    r.cells.push_back({mine.subprojects.size(), s, {}, summarize(column, scratch), all_a_fixed[s] - all_b_fixed[s]});
  }
  return r;
}

// `mine` must be the workspace given to run_difference, since the cells hold positions in its list
// of sub-projects.
std::string difference_csv(const workspace_inputs& mine, const difference_result& r) {
  const std::vector<std::string> tags = tags_of(mine);
  std::string out = header_with(difference_csv_header, r.percentiles);
  out += modelio::csv_row_end;
  const std::string draws = std::to_string(r.draws);
  for (const difference_cell& c : r.cells) {
    const bool all = c.subproject >= mine.subprojects.size();
    // Sub-projects are numbered from 1 in the file, which leaves 0 free for the rows over all of
    // them.
    out += all ? "0" : std::to_string(c.subproject + 1);
    out += ',';
    modelio::append_csv_field(out, all ? std::string("all") : tags[c.subproject]);
    out += ',';
    modelio::append_csv_field(out, all ? std::string() : std::string(mine.subprojects[c.subproject].prodfilename.trimmed()));
    out += all ? ",true," : ",false,";
    out += modelio::stage_name(modelio::stages[c.stage]);
    out += ',';
    modelio::append_csv_field(out, c.year);
    out += c.year.empty() ? ",true," : ",false,";
    out += draws + "," + std::to_string(c.spread.non_finite) + ",";
    // The order of these numbers has to agree with difference_csv_header, and the percentiles
    // asked for come after the deterministic value.
    for (const double v : {c.spread.mean, c.spread.mean_se, c.spread.p2_5, c.spread.p50, c.spread.p97_5}) {
      modelio::append_csv_number(out, v);
      out += ',';
    }
    modelio::append_csv_number(out, c.deterministic);
    append_asked(out, c.spread);
    out += modelio::csv_row_end;
  }
  return out;
}

}  // namespace ghguncertainty
