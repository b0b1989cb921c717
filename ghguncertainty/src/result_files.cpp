// Report/uncertainty.csv and Report/uncertainty-drivers.csv.

#include "ghguncertainty/result_files.hpp"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <charconv>
#include <cmath>
#include <condition_variable>
#include <exception>
#include <initializer_list>
#include <mutex>
#include <span>

#include "ghguncertainty/inventory_file.hpp"
#include "ghguncertainty/parallel.hpp"
#include "modelio/csv_text.hpp"
#include "modelio/program.hpp"
#include "modelio/replace_files.hpp"
#include "modelio/subproject_tag.hpp"
#include "modelio/workspace_files.hpp"

namespace ghguncertainty {
namespace {

using modelio::append_csv_field;
// Forms the CSV rows of a Monte Carlo result and a NumPy array of its draws, and writes the result
// files with a manifest of their digests. result_writer takes sub-projects as they finish: a
// thread of its own writes their rows in the order handed over, and finish stops it, forms the
// remaining rows on several threads and puts the files in place. The position in done_ is taken as
// the sub-project's index, so they must be handed over in index order. While the thread runs,
// lock_ guards done_, written_, stop_ and failure_. Both ways use the same append functions, so
// the bytes are the same.
constexpr std::string_view row_end = modelio::csv_row_end;

// The year as the stage record holds it, without blanks at either end.
std::string_view year_text(const modelio::text4& year) noexcept {
  std::string_view v = year.view();
  while (!v.empty() && v.front() == ' ') v.remove_prefix(1);
  while (!v.empty() && v.back() == ' ') v.remove_suffix(1);
  return v;
}

constexpr std::string_view yes = "true";
constexpr std::string_view no = "false";

// What a row is of: one sub-project (its number, tag and production file)
// or all of them (0, "all" and no file).
struct row_owner {
  // The number is owned because it is formed on the spot; the tag and the production file are
  // views, so the vector of tags and the inputs must outlive the owner.
  std::string number;
  std::string_view tag;
  std::string_view production;
  bool all = false;
};

const row_owner all_owner{"0", modelio::all_subprojects_tag, "", true};

std::vector<std::string> tags_of(const workspace_inputs& in) {
  std::vector<std::string_view> files;
  for (const subproject_inputs& sub : in.subprojects) files.push_back(sub.prodfilename.trimmed());
  return modelio::subproject_tags(files);
}

// Numbers count from 1, as 0 stands for all sub-projects: k = 0 gives "1".
row_owner subproject_owner(const workspace_inputs& in, const std::vector<std::string>& tags, std::size_t k) {
  return {std::to_string(k + 1), tags[k], in.subprojects[k].prodfilename.trimmed(), false};
}

// Four fields with no comma before or after them; the caller adds the separators.
void append_owner(std::string& out, const row_owner& owner) {
  out += owner.number;
  out.push_back(',');
  append_csv_field(out, owner.tag);
  out.push_back(',');
  append_csv_field(out, owner.production);
  out.push_back(',');
  out += owner.all ? yes : no;
}

// A year's row, or the row of all years (`all_years`, the year empty).
// The marker tells them apart also for a year of blanks, which is empty too.
void append_cell(std::string& out, const row_owner& owner, std::size_t row, std::string_view year, bool all_years,
                 const std::string& draws, const cell_result& c) {
  append_owner(out, owner);
  out.push_back(',');
  out += row_stage(row);
  out.push_back(',');
  out += row_gas(row);
  out.push_back(',');
  append_csv_field(out, year);
  out.push_back(',');
  out += all_years ? yes : no;
  out.push_back(',');
  out += draws;
  out.push_back(',');
  out += std::to_string(c.spread.non_finite);
  const spread_summary& m = c.spread;
  // This order is the order of the columns, so it has to agree with the fixed header; the
  // deterministic figure comes last here, but first in a trend's block.
  for (const double v : {m.mean, m.mean_se, m.p2_5, m.p2_5_ci.low, m.p2_5_ci.high, m.p50, m.p50_ci.low,
                         m.p50_ci.high, m.p97_5, m.p97_5_ci.low, m.p97_5_ci.high, c.deterministic}) {
    out.push_back(',');
    modelio::append_csv_number(out, v);
  }
  // The asked percentiles end the row because header_with puts their names after the whole fixed
  // header.
  append_asked(out, m);
  out += row_end;
}

void append_drivers(std::string& out, const row_owner& owner, const std::vector<group>& groups,
                    const stage_drivers& drivers) {
  // The position in `drivers` is also the row number that row_stage and row_gas take. An entry
  // without drivers writes no row, and its r2 and rank_r2 are repeated on each driver's row.
  for (std::size_t s = 0; s < drivers.size(); ++s) {
    for (const driver& d : drivers[s].drivers) {
      append_owner(out, owner);
      out.push_back(',');
      out += row_stage(s);
      out.push_back(',');
      out += row_gas(s);
      out.push_back(',');
      // d.group is an index, so `groups` must be the list the run was made with, in the same
      // order.
      append_csv_field(out, groups[d.group].text);
      out.push_back(',');
      out += std::to_string(groups[d.group].line);
      for (const double v : {d.rank_correlation, d.src, d.variance_share}) {
        out.push_back(',');
        modelio::append_csv_number(out, v);
      }
      out.push_back(',');
      out += d.within_noise ? yes : no;
      for (const double v : {d.srrc, drivers[s].r2, drivers[s].rank_r2}) {
        out.push_back(',');
        modelio::append_csv_number(out, v);
      }
      out += row_end;
    }
  }
}

// Called with the text formed so far after each stage's or gas's rows, by
// a writer that hands them on as they come (and clears them) rather than
// holding a whole sub-project's.
using rows_formed = std::function<void(std::string&)>;

// The trends of the total's CO2e, then of its gases.
void append_trends(std::string& out, const row_owner& owner, const std::vector<std::string>& years,
                   std::size_t base, const total_trends& trends, const std::string& draws,
                   const rows_formed& formed = {}) {
  for (std::size_t g = 0; g < trends.size(); ++g) {
    // Called between gases and not after the last, whose rows stay in `out` for the caller to
    // write.
    if (g > 0 && formed) formed(out);
    for (const trend_result& t : trends[g]) {
      append_owner(out, owner);
      out.push_back(',');
      out += row_gas(total_rows[g]);
      out.push_back(',');
      append_csv_field(out, years[base]);
      out.push_back(',');
      append_csv_field(out, years[t.year]);
      out.push_back(',');
      out += draws;
      // Two blocks of 13 fields, the change and then the percentage: the count of non-finite
      // draws, the deterministic figure and 11 figures of the spread.
      for (const auto& [summary, deterministic] :
           {std::pair{t.change, t.deterministic_change}, std::pair{t.percent, t.deterministic_percent}}) {
        out.push_back(',');
        out += std::to_string(summary.non_finite);
        const spread_summary& m = summary;
        for (const double v : {deterministic, m.mean, m.mean_se, m.p2_5, m.p2_5_ci.low, m.p2_5_ci.high, m.p50,
                               m.p50_ci.low, m.p50_ci.high, m.p97_5, m.p97_5_ci.low, m.p97_5_ci.high}) {
          out.push_back(',');
          modelio::append_csv_number(out, v);
        }
      }
      // The percentiles follow both blocks instead of each its own, since header_with adds the
      // columns of every prefix after the fixed header.
      append_asked(out, t.change);
      append_asked(out, t.percent);
      out += row_end;
    }
  }
}

// The texts of items 0 to count - 1 handed to `write` on the calling thread
// in item order: the same bytes as forming them one after the other. The
// threads form the items a few ahead of the one being written (at most
// `window` held at once), while the calling thread writes each as soon as it
// and those before it are formed, and forms items itself when none is ready.
template <class Text>
void texts_in_order(unsigned threads, std::size_t count, const Text& text_of,
                    const std::function<void(std::string_view)>& write) {
  if (count == 0) return;
  // The slots form a ring, item i using slot i % window. With 4 threads and 100 items the window
  // is 8, so item 8 takes slot 0 over once item 0 is written.
  const std::size_t window = std::min(count, std::max<std::size_t>(2, std::size_t{threads} * 2));
  std::vector<std::string> texts(window);
  std::vector<bool> ready(window, false);  // under `lock`, as are the three below
  std::size_t next = 0;                    // the first item not yet taken
  std::size_t written = 0;                 // the items handed to `write`
  bool stop = false;
  std::exception_ptr failure;
  std::mutex lock;
  std::condition_variable changed;
  const auto loop = [&](unsigned worker) {
    try {
      std::unique_lock<std::mutex> hold(lock);
      for (;;) {
        if (stop) return;
        // Worker 0 alone writes, so it stays until the last item is written, even when there is
        // nothing left to form.
        if (worker == 0 && written == count) return;
        // Writing is tried before forming, as each item written frees a slot the other threads may
        // be waiting for.
        if (worker == 0 && ready[written % window]) {
          const std::size_t i = written;
          // The slot can be read without the lock: item i + window, the next to use it, cannot be
          // taken before `written` passes i.
          hold.unlock();
          write(std::string_view(texts[i % window]));
          hold.lock();
          ready[i % window] = false;
          written = i + 1;
          changed.notify_all();
        } else if (next < count && next < written + window) {
          // Taken under the lock, so that one worker alone forms the item. The test above ensures
          // that item i - window, the slot's last user, has been written.
          const std::size_t i = next++;
          hold.unlock();
          std::string& text = texts[i % window];
          text.clear();
          text_of(i, text);
          hold.lock();
          ready[i % window] = true;
          changed.notify_all();
        } else if (worker != 0 && next == count) {
          // Nothing is left to take; what is still unwritten is worker 0's.
          return;
        } else {
          // Every change that could end this wait, a slot made ready, an item written or a stop,
          // is followed by notify_all.
          changed.wait(hold);
        }
      }
    } catch (...) {
      // The lock held in the try block was given up as the exception left it, so taking it here
      // cannot deadlock. The first failure is kept, and the others stop at their next turn.
      const std::lock_guard<std::mutex> hold(lock);
      if (!failure) failure = std::current_exception();
      stop = true;
      changed.notify_all();
    }
  };
  // At least one worker, also for `threads` 0, and no more than there are items.
  run_on_threads(static_cast<unsigned>(std::min<std::size_t>(std::max(threads, 1u), count)), loop);
  if (failure) std::rethrow_exception(failure);
}

// A sub-project's rows of Report/uncertainty.csv, stage by stage.
void append_subproject_cells(std::string& out, const workspace_inputs& in, const std::vector<std::string>& tags,
                             std::size_t k, const subproject_result& r, const std::string& draws,
                             const rows_formed& formed = {}) {
  const subproject_inputs& sub = in.subprojects[k];
  const row_owner owner = subproject_owner(in, tags, k);
  for (std::size_t s = 0; s < cell_rows; ++s) {
    if (s > 0 && formed) formed(out);
    const stage_result& st = r.stages[s];
    // st.years and sub.production run in parallel, one entry for each year in the same order; the
    // row of all years follows them.
    for (std::size_t y = 0; y < st.years.size(); ++y)
      append_cell(out, owner, s, year_text(sub.production[y].year), false, draws, st.years[y]);
    append_cell(out, owner, s, "", true, draws, st.all_years);
  }
}

void append_all_cells(std::string& out, const monte_carlo_result& r, const std::string& draws) {
  for (std::size_t s = 0; s < cell_rows; ++s) append_cell(out, all_owner, s, "", true, draws, r.all[s]);
}

void append_subproject_trend(std::string& out, const workspace_inputs& in, const std::vector<std::string>& tags,
                             std::size_t k, const subproject_result& r, const std::string& draws,
                             const rows_formed& formed = {}) {
  append_trends(out, subproject_owner(in, tags, k), year_texts(in.subprojects[k]), r.trend_base, r.trend, draws,
                formed);
}

void append_all_trend(std::string& out, const monte_carlo_result& r, const std::string& draws) {
  append_trends(out, all_owner, r.years.texts, r.all_trend_base, r.all_trend, draws);
}

std::string header_of(std::string_view header) { return std::string(header) + std::string(row_end); }

// The rows of Report/uncertainty.csv after its header from sub-project
// `first` on: each sub-project's, formed on `threads` threads, then those
// of all sub-projects.
void cell_rows_from(std::size_t first, const workspace_inputs& in, const std::vector<std::string>& tags,
                    const monte_carlo_result& r,
                    const std::string& draws, const std::function<void(std::string_view)>& write, unsigned threads) {
  // Item i is sub-project first + i: with 3 of 10 already written, 7 items are formed and item 0
  // is the sub-project at index 3. `first` must not exceed the number of sub-projects, or the
  // unsigned difference wraps.
  texts_in_order(
      threads, r.subprojects.size() - first,
      [&](std::size_t i, std::string& out) {
        append_subproject_cells(out, in, tags, first + i, r.subprojects[first + i], draws);
      },
      write);
  std::string rows;
  append_all_cells(rows, r, draws);
  write(rows);
}

// The same for Report/uncertainty-trend.csv.
void trend_rows_from(std::size_t first, const workspace_inputs& in, const std::vector<std::string>& tags,
                     const monte_carlo_result& r,
                     const std::string& draws, const std::function<void(std::string_view)>& write, unsigned threads) {
  texts_in_order(
      threads, r.subprojects.size() - first,
      [&](std::size_t i, std::string& out) {
        append_subproject_trend(out, in, tags, first + i, r.subprojects[first + i], draws);
      },
      write);
  std::string rows;
  append_all_trend(rows, r, draws);
  write(rows);
}

// The files a run replaces leave the page cache, while the draws run:
// removing them at the end would otherwise free their pages on the calling
// thread, with every thread waiting. (A hint: their content stays.) Only
// plain files: a link is replaced, not what it points to, and opening a
// FIFO or a device could wait or do something. The names are copied into a
// buffer of its own: on the writer's thread, a failed allocation would end
// the process.
constexpr std::size_t longest_result_path = 63;
// Keeps the copy of each path within its buffer, with room for the closing zero.
static_assert(std::ranges::all_of(result_paths, [](std::string_view p) { return p.size() <= longest_result_path; }));

void drop_replaced_from_page_cache() noexcept {
  for (const std::string_view path : result_paths) {
    // Filled with zeros and one longer than the longest path, so the copied name is always
    // terminated, which a string_view does not promise.
    std::array<char, longest_result_path + 1> name{};
    std::copy(path.begin(), path.end(), name.begin());
    struct stat info {};
    if (::lstat(name.data(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
    // The name may have come to mean something else since lstat: O_NOFOLLOW refuses a link,
    // O_NONBLOCK keeps a FIFO from waiting, and fstat then checks what was really opened.
    const int fd = ::open(name.data(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) continue;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) (void)::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);
  }
}

}  // namespace

void append_asked(std::string& out, const spread_summary& m) {
  // Three fields for each percentile, in the order of header_with's endings: the value, then the
  // low and high ends of its interval. Each brings its own leading comma.
  for (const spread_summary::asked_figure& f : m.asked) {
    for (const double v : {f.value, f.ci.low, f.ci.high}) {
      out.push_back(',');
      modelio::append_csv_number(out, v);
    }
  }
}

std::string header_with(std::string_view header, const std::vector<std::string>& percentiles,
                        std::span<const std::string_view> prefixes) {
  std::string out(header);
  // The prefix varies slowest and the ending fastest: an empty prefix and the percentile "5" add
  // ",p5,p5_low,p5_high". append_asked must be called once for each prefix, in the same order.
  for (const std::string_view prefix : prefixes)
    for (const std::string& name : percentiles)
      for (const std::string_view end : {"", "_low", "_high"}) {
        out.push_back(',');
        out += prefix;
        out += 'p';
        out += name;
        out += end;
      }
  return out;
}

void uncertainty_csv(const workspace_inputs& in, const monte_carlo_result& r,
                     const std::function<void(std::string_view)>& write, unsigned threads,
                     const std::vector<std::string>& percentiles) {
  write(header_of(header_with(uncertainty_csv_header, percentiles)));
  cell_rows_from(0, in, tags_of(in), r, std::to_string(r.draws), write, threads);
}

std::string drivers_csv(const workspace_inputs& in, const std::vector<group>& groups, const monte_carlo_result& r) {
  std::string out;
  out += drivers_csv_header;
  out += row_end;
  const std::vector<std::string> tags = tags_of(in);
  // The sub-projects in order, then all of them together, as in the other two files.
  for (std::size_t k = 0; k < r.subprojects.size(); ++k)
    append_drivers(out, subproject_owner(in, tags, k), groups, r.subprojects[k].drivers);
  append_drivers(out, all_owner, groups, r.all_drivers);
  return out;
}

void trend_csv(const workspace_inputs& in, const monte_carlo_result& r,
               const std::function<void(std::string_view)>& write, unsigned threads,
               const std::vector<std::string>& percentiles) {
  write(header_of(header_with(trend_csv_header, percentiles, trend_prefixes)));
  trend_rows_from(0, in, tags_of(in), r, std::to_string(r.draws), write, threads);
}

std::string trend_csv(const workspace_inputs& in, const monte_carlo_result& r, unsigned threads,
                      const std::vector<std::string>& percentiles) {
  std::string out;
  trend_csv(
      in, r, [&](std::string_view rows) { out += rows; }, threads, percentiles);
  return out;
}

result_writer::result_writer(const workspace_inputs& in, std::uint64_t draws, bool write_ahead,
                             const std::vector<std::string>& percentiles)
    : in_(in), tags_(tags_of(in)), draws_(std::to_string(draws)) {
  modelio::make_folder(report_folder, "report folder");
  cells_file_ = files_.begin_ahead(uncertainty_csv_path);
  drivers_file_ = files_.begin_ahead(drivers_csv_path);
  trend_file_ = files_.begin_ahead(trend_csv_path);
  // Headers go in before the thread starts, so that they precede its rows. The drivers file gets
  // none here, as drivers_csv brings its own.
  write_file(cells_file_, header_of(header_with(uncertainty_csv_header, percentiles)));
  write_file(trend_file_, header_of(header_with(trend_csv_header, percentiles, trend_prefixes)));
  // Started last, because the loop uses the tags, the text of the draws and the file numbers set
  // above.
  if (write_ahead) writer_ = std::thread([this] { write_ahead_loop(); });
}

// Reached also when an exception ends the run: a thread still joinable when destroyed would end
// the process. Rows not yet written are given up.
result_writer::~result_writer() { stop_writer(); }

void result_writer::stop_writer() noexcept {
  // No thread was started, or it was joined before, as when the destructor follows finish.
  if (!writer_.joinable()) return;
  {
    const std::lock_guard<std::mutex> hold(lock_);
    // Set under the lock, so that the thread cannot miss it between testing its condition and
    // falling asleep.
    stop_ = true;
  }
  changed_.notify_all();
  writer_.join();
}

void result_writer::write_ahead_loop() {
  sigset_t all;
  ::sigfillset(&all);
  ::pthread_sigmask(SIG_BLOCK, &all, nullptr);  // signals stay with the threads that handle them
  drop_replaced_from_page_cache();
  std::string text;
  std::unique_lock<std::mutex> hold(lock_);
  for (;;) {
    changed_.wait(hold, [&] { return stop_ || written_ < done_.size(); });
    // A stop goes before sub-projects still queued; finish carries on from written_. One being
    // written is completed first, as the stop is looked at only here.
    if (stop_) return;
    const std::size_t k = written_;
    // A copy, since done_ may move its entries when another sub-project is handed over while the
    // lock is not held.
    const handed next = done_[k];
    hold.unlock();
    try {
      // A stage's or gas's rows at a time: a whole sub-project's are megabytes.
      const auto to = [&](std::size_t file) {
        return [this, file](std::string& rows) {
          write_file(file, rows);
          rows.clear();
        };
      };
      text.clear();
      append_subproject_cells(text, in_, tags_, k, *next.result, draws_, to(cells_file_));
      // The callback runs between stages, so the last stage's rows are still in `text`.
      write_file(cells_file_, text);
      text.clear();
      append_subproject_trend(text, in_, tags_, k, *next.result, draws_, to(trend_file_));
      write_file(trend_file_, text);
      // Only after both files have their rows, as the same result feeds the two.
      if (next.releasing != nullptr) release_rows(*next.releasing);
    } catch (...) {
      hold.lock();
      // An exception leaving the thread would end the process, so it is kept for the next
      // sub-project handed over, or for finish, to throw on the calling side.
      failure_ = std::current_exception();
      return;
    }
    hold.lock();
    // Raised once both files have the sub-project, so finish can resume the cells and the trends
    // from the same index.
    written_ = k + 1;
  }
}

void result_writer::subproject_done(const subproject_result& r) {
  {
    const std::lock_guard<std::mutex> hold(lock_);
    if (failure_) std::rethrow_exception(failure_);
    // Only the address is kept: the result must stay where it is, unchanged, until its rows are
    // written or the writer has stopped.
    done_.push_back({&r, nullptr});
  }
  changed_.notify_all();
}

void result_writer::subproject_done_releasing(subproject_result& r) {
  {
    const std::lock_guard<std::mutex> hold(lock_);
    if (failure_) std::rethrow_exception(failure_);
    // Without a thread nothing is released, since finish still has to form these rows from the
    // result.
    done_.push_back({&r, writer_.joinable() ? &r : nullptr});
  }
  changed_.notify_all();
}

void release_rows(subproject_result& r) {
  // Swapping with an empty vector gives the memory back, which clear() does not promise.
  for (stage_result& st : r.stages) std::vector<cell_result>().swap(st.years);
  for (std::vector<trend_result>& t : r.trend)
    if (t.size() > 1) {
      // Only the last row of each trend is kept, and becomes its first: 30 rows leave one, at
      // index 0. The old vector is freed at the end of the block.
      std::vector<trend_result> last{std::move(t.back())};
      t.swap(last);
    }
}

void result_writer::write_file(std::size_t file, std::string_view bytes) {
  // Digest and file get the same bytes in the same order, so the digest in the manifest is that of
  // the file. No lock is taken: the thread calls this while it runs, the calling thread only
  // before it starts or after it is joined.
  digests_.at(file).update(bytes);
  files_.write_to(file, bytes);
}

void result_writer::finish(const std::vector<group>& groups, const monte_carlo_result& r, unsigned threads,
                           modelio::run_manifest manifest) {
  // Must come first: once the thread is joined, its files, written_ and failure_ can be used here
  // without the lock.
  stop_writer();
  if (failure_) std::rethrow_exception(failure_);
  // What the writer has not reached, formed on the threads.
  const auto write_to = [this](std::size_t file) {
    return [this, file](std::string_view rows) { write_file(file, rows); };
  };
  // Starting any earlier would repeat rows, and would read sub-projects whose rows may have been
  // released.
  cell_rows_from(written_, in_, tags_, r, draws_, write_to(cells_file_), threads);
  write_file(drivers_file_, drivers_csv(in_, groups, r));
  trend_rows_from(written_, in_, tags_, r, draws_, write_to(trend_file_), threads);
  for (const auto& [path, file] : {std::pair{uncertainty_csv_path, cells_file_}, std::pair{drivers_csv_path, drivers_file_},
                                   std::pair{trend_csv_path, trend_file_}})
    manifest.outputs.push_back({std::string(path), digests_.at(file).hex_digest()});
  // Small, and formed from the whole result: begun here, not ahead, which
  // would hold one more descriptor through the draws.
  const std::string inventory = inventory_csv(in_, tags_, inventory_rows(in_, r));
  // Written whole and not through write_file, so its digest is taken from the text itself.
  manifest.outputs.push_back({std::string(modelio::inventory_csv_path), modelio::sha256_hex(inventory)});
  files_.begin(modelio::inventory_csv_path);
  files_.write(inventory);
  for (const auto& [path, text] : extra_) {
    files_.begin(path);
    files_.write(text);
    modelio::sha256 digest;
    digest.update(text);
    manifest.outputs.push_back({path, digest.hex_digest()});
  }
  manifest.program = "ghguncertainty";
  manifest.version = modelio::program_version();
  manifest.complete = true;
  // The manifest is written after the other files because it lists their digests.
  files_.begin(modelio::uncertainty_manifest_path);
  files_.write(modelio::manifest_text(manifest));
  files_.put_in_place();
}

draws_files draws_out_files(const workspace_inputs& in, const monte_carlo_result& r) {
  const std::vector<std::string> tags = tags_of(in);
  const auto draws = static_cast<std::size_t>(r.draws);
  // One row for each year of all sub-projects, plus one for each total row and year of each
  // sub-project: 3 total rows, 2 sub-projects and 30 years give 30 + 180 = 210. The shape is
  // written before the data, so this must equal the rows put below.
  std::size_t cells = r.years.texts.size();
  for (const subproject_inputs& sub : in.subprojects) cells += total_rows.size() * sub.production.size();
  draws_files out;
  out.index = std::string(draws_index_header) + std::string(row_end);
  std::string header = "{'descr': '<f8', 'fortran_order': False, 'shape': (" + std::to_string(cells) + ", " +
                       std::to_string(draws) + "), }";
  // Magic, version 1.0, the header's length; the header padded with blanks
  // to a multiple of 64 bytes, a newline its last.
  const std::size_t padded = (10 + header.size() + 1 + 63) / 64 * 64 - 10;
  // A header of 70 characters gives (10 + 70 + 1 + 63) / 64 * 64 - 10 = 118: 47 blanks and a
  // newline are added, and with the 10 bytes before it the data starts at 128.
  header.append(padded - header.size() - 1, ' ');
  header.push_back('\n');
  // The length is given because the text holds a zero byte, at which it would otherwise end.
  out.array = std::string("\x93NUMPY\x01\x00", 8);
  // The header's length in two bytes, the low one first: 118 gives 0x76 and 0x00.
  out.array.push_back(static_cast<char>(padded & 0xffu));
  out.array.push_back(static_cast<char>(padded >> 8));
  out.array += header;
  out.array.reserve(out.array.size() + 8 * cells * draws);
  const auto put = [&](double v) {
    // The low byte goes first whatever the machine's own order, as '<f8' in the header says.
    const auto bits = std::bit_cast<std::uint64_t>(v);
    for (int b = 0; b < 8; ++b) out.array.push_back(static_cast<char>((bits >> (8 * b)) & 0xffu));
  };
  std::size_t row = 0;
  const auto index_row = [&](const row_owner& owner, std::size_t cell_row, std::string_view year) {
    // Counts the array's rows, so each call must go with exactly one row of draws, in the same
    // order.
    out.index += std::to_string(row++);
    out.index.push_back(',');
    append_owner(out.index, owner);
    out.index.push_back(',');
    out.index += row_stage(cell_row);
    out.index.push_back(',');
    out.index += row_gas(cell_row);
    out.index.push_back(',');
    append_csv_field(out.index, year);
    out.index += row_end;
  };
  for (std::size_t k = 0; k < in.subprojects.size(); ++k) {
    const subproject_inputs& sub = in.subprojects[k];
    const std::size_t years = sub.production.size();
    const std::vector<float>& kept = r.subprojects[k].total_draws;
    for (std::size_t g = 0; g < total_rows.size(); ++g)
      for (std::size_t y = 0; y < years; ++y) {
        index_row(subproject_owner(in, tags, k), total_rows[g], year_text(sub.production[y].year));
        // Laid out by total row, then year, then draw: with 30 years and 1000 draws, g = 1, y = 2,
        // d = 5 is at (30 + 2) * 1000 + 5 = 32005.
        for (std::size_t d = 0; d < draws; ++d) put(static_cast<double>(kept[(g * years + y) * draws + d]));
      }
  }
  for (std::size_t y = 0; y < r.years.texts.size(); ++y) {
    // All sub-projects together have rows for the first total row only, which is why the count
    // above adds their years just once.
    index_row(all_owner, total_rows[0], r.years.texts[y]);
    for (std::size_t d = 0; d < draws; ++d) put(r.all_year_draws[y * draws + d]);
  }
  return out;
}

void result_writer::add_file(std::string_view path, std::string text) {
  // Held in memory until finish writes the files in the order added, so this has to be called
  // before finish.
  extra_.emplace_back(std::string(path), std::move(text));
}

void write_result_files(const workspace_inputs& in, const std::vector<group>& groups, const monte_carlo_result& r,
                        unsigned threads, modelio::run_manifest manifest,
                        const std::vector<std::string>& percentiles) {
  // With no thread writing ahead written_ stays 0, and finish forms the rows of every sub-project.
  result_writer files(in, r.draws, false, percentiles);
  files.finish(groups, r, threads, std::move(manifest));
}

}  // namespace ghguncertainty
