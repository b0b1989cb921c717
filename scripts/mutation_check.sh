#!/usr/bin/env bash
# Mutation check: plausible wrong versions of the rules (a regrouped sum, a
# reciprocal, a folded constant, a skipped flush, ...), each one edit of the
# source, applied one at a time to a scratch copy of the tree, each followed
# by an incremental build and the tests that should catch it. A wrong version
# that builds and passes those tests "survived": a test is missing.
#
#   bash scripts/mutation_check.sh [-j JOBS] [NAME_PATTERN]
#
# NAME_PATTERN (grep -E) picks mutants by name. Prints one line per mutant and
# exits 1 if any survived, 2 if one did not apply or build, or the unchanged
# copy failed its tests. The checkout itself is never touched: the copy is
# made of the tracked files as they are now, under $TMPDIR, and removed after.
set -euo pipefail

jobs=4
while getopts j: option; do
  case $option in
    j) jobs=$OPTARG ;;
    *) echo "usage: $0 [-j JOBS] [NAME_PATTERN]" >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
pattern=${1:-.}

repo=$(cd "$(dirname "$0")/.." && pwd)
scratch=$(mktemp -d "${TMPDIR:-/tmp}/ghg-mutation-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
src=$scratch/src
build=$scratch/build

# --- the wrong versions ----------------------------------------------------------
# mutant NAME FILE SED_SCRIPT TEST_EXECUTABLES...
names=() files=() scripts=() tests=()
mutant() {
  names+=("$1") files+=("$2") scripts+=("$3")
  shift 3
  tests+=("$*")
}
tally="accounting_tests ghgtally_e2e_tests"

mutant midstream-n2o-unscaled accounting/src/midstream.cpp \
  's|(1000.0f \* r.process_n2o) / denominator|r.process_n2o / r.national_output|' $tally
mutant midstream-co2-folded accounting/src/midstream.cpp \
  's|(1000000.0f \* r.process_co2) / denominator|(1000.0f * r.process_co2) / r.national_output|' $tally
mutant midstream-ch4-reciprocal accounting/src/midstream.cpp \
  's|(1000000.0f \* r.process_ch4) / denominator|(1000000.0f * r.process_ch4) * (1.0f / denominator)|' $tally
mutant coal-factor-reciprocal accounting/src/factor_tables.cpp \
  's|return factor / coal_factor_divisor;|return factor * (1.0f / coal_factor_divisor);|' $tally
mutant coal-factor-in-double accounting/src/factor_tables.cpp \
  's|return factor / coal_factor_divisor;|return static_cast<float>(factor / 0.907185);|' $tally
mutant share-reciprocal accounting/src/factor_tables.cpp \
  's|s = s / table.column_total;|s = s * (1.0f / table.column_total);|' $tally
mutant term-share-and-kept-first accounting/src/accounting.cpp \
  's|const float base = (lead \* share\[j\]) \* kept_share;|const float base = lead * (share[j] * kept_share);|' $tally
mutant term-kept-with-factor accounting/src/accounting.cpp \
  's|terms.ch4\[j\] = base \* f_ch4\[j\];|terms.ch4[j] = (lead * share[j]) * (kept_share * f_ch4[j]);|' $tally
mutant term-times-0.001 accounting/src/accounting.cpp \
  's|terms.co2\[j\] = terms.co2\[j\] / 1000.0f;|terms.co2[j] = terms.co2[j] * 0.001f;|' $tally
mutant oil-lead-in-double accounting/src/accounting.cpp \
  's|consumption_sums<loop>(tables, oil_consumption_factor \* oil, gas, coal)|consumption_sums<loop>(tables, static_cast<float>(1.063 * oil), gas, coal)|' $tally
mutant rows-past-the-first-block-dropped accounting/src/accounting.cpp \
  's|first < rows; first += fuel_terms::block|first < rows \&\& first == 0; first += fuel_terms::block|' $tally
mutant avx2-copy-without-per-thousand accounting/src/accounting.cpp \
  's|  form_terms_body<true>(table, first, lead, kept_share, terms);|  form_terms_body<false>(table, first, lead, kept_share, terms);|' $tally
mutant downstream-regrouped accounting/src/accounting.cpp \
  's|stage_of((oils_dnst.co2 + ngas_dnst.co2) + coal_dnst.co2,|stage_of(oils_dnst.co2 + (ngas_dnst.co2 + coal_dnst.co2),|' $tally
mutant midstream-regrouped accounting/src/accounting.cpp \
  's|stage_of((oils_mdst.co2 + ngas_mdst.co2) + coal_mdst.co2,|stage_of((oils_mdst.co2 + coal_mdst.co2) + ngas_mdst.co2,|' $tally
mutant total-of-the-stages accounting/src/accounting.cpp \
  's|e.totl = stage_of(total(e.upst.co2, \&gas_values::co2),|e.totl = stage_of((e.upst.co2 + e.mdst.co2) + e.dnst.co2,|' $tally
mutant total-regrouped accounting/src/accounting.cpp \
  's|(upst + oils_mdst.\*g) + ngas_mdst.\*g)|upst + (oils_mdst.*g + ngas_mdst.*g))|' $tally
mutant co2e-products-added-first accounting/src/accounting.cpp \
  's|return (co2 + ch4_term) + n2o_term;|return co2 + (ch4_term + n2o_term);|' $tally
mutant co2e-n2o-before-ch4 accounting/src/accounting.cpp \
  's|return (co2 + ch4_term) + n2o_term;|return (co2 + n2o_term) + ch4_term;|' $tally
mutant lanes-term-regrouped accounting/src/year_lanes_body.inc \
  's|const vec base = (lead\[n\] \* share) \* t.kept;|const vec base = lead[n] * (share * t.kept);|' accounting_tests
mutant lanes-gas-rows-past-oils-dropped accounting/src/year_lanes_body.inc \
  's|for (std::size_t j = both; j < gas.share.size(); ++j)|for (std::size_t j = both; j < both; ++j)|' accounting_tests
mutant lanes-total-regrouped accounting/src/year_lanes_body.inc \
  's|return (((((upst + oils_mdst) + ngas_mdst)|return ((((upst + (oils_mdst + ngas_mdst))|' accounting_tests
mutant lanes-fused-division-everywhere accounting/src/year_lanes.cpp \
  's|  if (std::isinf(least)) return true;  // every lead zero, infinite or NaN|  return true;|' accounting_tests
# Not every edit of a rule is a wrong version. scaled_terms_fit's bound,
# 2^-100, could lie anywhere down to 2^-116 and its room for the roundings
# go, and no result would change: the fused division is wrong only for
# quotients below the normal range, |x| < 1000 x 2^-126. Such edits are no
# mutants; 2^-124 is past the margin, and is one.
mutant lanes-fused-division-bound-too-low accounting/src/year_lanes.cpp \
  's|constexpr double least_term = 0x1p-100;|constexpr double least_term = 0x1p-124;|' accounting_tests
mutant lanes-oils-scaled-sums-unchecked accounting/src/year_lanes_body.inc \
  's|oil_sum = sums_finite<N>(oil_sum) ? unscaled<N>(oil_sum) :|oil_sum = true ? unscaled<N>(oil_sum) :|' accounting_tests
mutant lanes-coals-scaled-sums-unchecked accounting/src/year_lanes_body.inc \
  's|if (sums_finite<N>(sum)) return unscaled<N>(sum);|return unscaled<N>(sum);|' accounting_tests
mutant lanes-scaled-thousandth-constant-one-place-up accounting/src/year_lanes_body.inc \
  's|constexpr float c = 0x1.89374cp-6f;|constexpr float c = 0x1.89374ep-6f;|' accounting_tests
mutant lanes-pair-fits-by-its-first-batch accounting/src/year_lanes_body.inc \
  '/LANES_INLINE double least_lead/,/return least_of_keys/ s|n < N; ++n|n < 1; ++n|' accounting_tests
mutant lanes-pair-finite-by-its-first-batch accounting/src/year_lanes_body.inc \
  '/LANES_INLINE bool sums_finite/,/return any == 0;/ s|n < N; ++n|n < 1; ++n|' accounting_tests
mutant lanes-lead-key-keeps-the-sign accounting/src/year_lanes_body.inc \
  's|const bits_vec key = (bits_of(lead\[n\]) \& 0x7fffffffu) - 1u;|const bits_vec key = bits_of(lead[n]) - 1u;|' accounting_tests
mutant lanes-table-key-keeps-the-sign accounting/src/year_lanes.cpp \
  's|return (std::bit_cast<std::uint32_t>(x) \& 0x7fffffffu) - 1u;|return std::bit_cast<std::uint32_t>(x) - 1u;|' accounting_tests
mutant lanes-lead-keys-compared-signed accounting/src/year_lanes_body.inc \
  's|m = least\[i\] < m ? least\[i\] : m;|m = static_cast<std::int32_t>(least[i]) < static_cast<std::int32_t>(m) ? least[i] : m;|' accounting_tests
mutant lanes-n2o-factor-not-least accounting/src/year_lanes.cpp \
  's|std::min({least_nonzero(t.co2), least_nonzero(t.ch4), least_nonzero(t.n2o)})|std::min(least_nonzero(t.co2), least_nonzero(t.ch4))|' \
  accounting_tests
mutant lanes-kept-share-never-negative accounting/src/year_lanes.cpp \
  's|const double kept = std::fabs(static_cast<double>(f.kept));|const double kept = static_cast<double>(f.kept);|' accounting_tests
# The four lanes-wide-* change the AVX-512 copy alone: only a processor with
# it can kill them, and elsewhere they are skipped.
mutant lanes-wide-pair-fits-by-its-first-batch accounting/src/year_lanes_body.inc \
  's|for (std::size_t i = 1; i < LANES_WIDTH; ++i) m = |for (std::size_t i = 1; i < year_lanes; ++i) m = |' accounting_tests
mutant lanes-wide-pair-finite-by-its-first-batch accounting/src/year_lanes_body.inc \
  's|for (std::size_t i = 0; i < LANES_WIDTH; ++i) any \|= set\[i\];|for (std::size_t i = 0; i < year_lanes; ++i) any \|= set[i];|' accounting_tests
mutant lanes-wide-second-batch-read-as-first accounting/src/year_lanes_body.inc \
  's|(batches\[k \* batches_per_vec + i\]->\*which)|(batches[k * batches_per_vec]->*which)|' accounting_tests
mutant lanes-wide-stages-into-the-first-batch accounting/src/year_lanes_body.inc \
  's|e\[k \* batches_per_vec + i\].\*stage =|e[k * batches_per_vec].*stage =|' accounting_tests
mutant lanes-first-lead-not-least accounting/src/year_lanes_body.inc \
  's|  for (std::size_t i = 1; i < LANES_WIDTH; ++i) m = least\[i\] < m ? least\[i\] : m;||' accounting_tests
mutant replacement-begin-ends-a-file-begun-ahead modelio/safe_files/src/replace_files.cpp \
  's|if (!files_.empty() \&\& !files_.back()->ahead) files_.back()->end();|if (!files_.empty()) files_.back()->end();|' modelio_records_tests modelio_program_tests modelio_safe_files_tests
unc=ghguncertainty_tests
mutant result-writer-rewrites-from-the-first ghguncertainty/src/result_files.cpp \
  's|_rows_from(written_, in_, tags_, r, draws_,|_rows_from(0, in_, tags_, r, draws_,|' $unc
mutant result-writer-trend-rows-into-the-table ghguncertainty/src/result_files.cpp \
  's|      write_file(trend_file_, text);|      write_file(cells_file_, text);|' $unc
mutant result-writer-failure-untold-by-finish ghguncertainty/src/result_files.cpp \
  's|^  if (failure_) std::rethrow_exception(failure_);$|  (void)0;|' $unc
mutant result-writer-failure-untold-by-the-next ghguncertainty/src/result_files.cpp \
  's|^    if (failure_) std::rethrow_exception(failure_);$|    (void)0;|' $unc
mutant national-groups-skipped ghguncertainty/src/draw.cpp \
  's|for (const std::size_t g : plan.national) {|for (const std::size_t g : std::span<const std::size_t>{}) {|' $unc
mutant midstream-ch4-scales-n2o ghguncertainty/src/draw.cpp \
  's|case midstream_field::process_ch4: return r.process_ch4;|case midstream_field::process_ch4: return r.process_n2o;|' $unc
mutant factor-row-scales-column ghguncertainty/src/draw.cpp \
  's|if (gr.row != 0) {|if (false) {|' $unc
mutant consumption-total-kept ghguncertainty/src/draw.cpp \
  's|if (consumption_changed\[index_of(f)\]) {|if (false) {|' $unc
mutant excluded-share-ignored ghguncertainty/src/draw.cpp \
  's|line.excluded_share = line.excluded_share \* m\[g\];|(void)line;|' $unc
mutant total-ch4-row-holds-n2o ghguncertainty/src/draw.cpp \
  's|if (gas == 1) return total.ch4;|if (gas == 1) return total.n2o;|' $unc
mutant all-subprojects-rows-numbered-empty ghguncertainty/src/result_files.cpp \
  's|const row_owner all_owner{"0",|const row_owner all_owner{"",|' ghguncertainty_e2e_tests
mutant inventory-range-of-the-mean ghguncertainty/src/inventory_file.cpp \
  's|percent_of(c.spread.p97_5 - c.deterministic, c.deterministic)|percent_of(c.spread.p97_5 - c.spread.mean, c.spread.mean)|' ghgreport_end_to_end_tests
mutant coal-scaled-by-gas-production ghguncertainty/src/draw.cpp \
  's|\&reach.production\[2\], \&reach.onsite\[0\],|\&reach.production[1], \&reach.onsite[0],|' $unc
mutant percentile-bucket-off-by-one ghguncertainty/src/statistics.cpp \
  's|while (before_b + count\[b\] <= r) before_b|while (before_b + count[b] < r) before_b|' $unc
mutant percentile-nan-below-numbers ghguncertainty/src/statistics.cpp \
  's|  return (b ^ flip) \| nan;|  return (b ^ flip) \& ~nan;|' $unc
mutant stage-sums-never-summarized ghguncertainty/src/monte_carlo.cpp \
  's|    const bool last = sub.first + sub.count >= years;|    const bool last = years == 0;|' ghguncertainty_e2e_tests
mutant years-shared-by-count-alone ghguncertainty/src/trend.cpp \
  's|if (!out.of_subproject.empty() \&\& texts == previous) {|if (!out.of_subproject.empty() \&\& texts.size() == previous.size()) {|' $unc ghguncertainty_e2e_tests
mutant cell-mean-unshifted ghguncertainty/src/cell_block.cpp \
  's|shift\[c\] = std::isfinite(first) ? first : 0.0;|shift[c] = first * 0.0;|' $unc
mutant cell-squares-fused ghguncertainty/src/cell_block.cpp \
  's|squares\[c\] += e \* e;|squares[c] = std::fma(e, e, squares[c]);|' $unc
mutant rank-correlation-taken-as-the-scores ghguncertainty/src/correlation.cpp \
  's|{ return 2.0 \* std::sin(std::numbers::pi \* rho / 6.0); }|{ return rho; }|' $unc
mutant draws-own-correlation-not-undone ghguncertainty/src/correlation.cpp \
  's|std::optional<square> undo = cholesky(own);|std::optional<square> undo;|' $unc
mutant impossible-judged-by-the-scores ghguncertainty/src/correlation.cpp \
  's|    if (cholesky(target(set, correlations, scale::ranks))) continue;|    if (cholesky(target(set, correlations, scale::scores))) continue;|' $unc
mutant nearest-correlation-without-dykstra ghguncertainty/src/linear_algebra.cpp \
  's|    for (std::size_t i = 0; i < n \* n; ++i) r.at\[i\] -= correction.at\[i\];||' $unc
mutant draw-suggestion-without-margin ghguncertainty/src/convergence.cpp \
  's|factor \* factor \* suggestion_margin)|factor * factor)|' $unc
mutant years-correlated-innovation-unscaled ghguncertainty/src/sampling.cpp \
  's|z = p == 0 ? ep : rho \* z + rest \* ep;|z = p == 0 ? ep : rho * z + ep;|' ghguncertainty_e2e_tests
mutant years-share-one-stream ghguncertainty/src/sampling.cpp \
  's|mix64((year + 1) \* 0xa54ff53a5f1d36f1ULL)|mix64(0xa54ff53a5f1d36f1ULL)|' ghguncertainty_e2e_tests
mutant years-correlations-not-imposed ghguncertainty/src/sampling.cpp \
  's|        impose_correlations(year, k, local, 1);|        (void)local;|' ghguncertainty_e2e_tests
mutant triangle-split-at-one-half ghguncertainty/src/sampling.cpp \
  's|return u \* width < rise ? p.least|return u < 0.5 ? p.least|' $unc
mutant latin-hypercube-streams-by-piece ghguncertainty/src/sampling.cpp \
  's|      draw_stream stream(seed, d);|      draw_stream stream(seed, d - begin);|' $unc
mutant drivers-errors-over-n-minus-k ghguncertainty/src/drivers.cpp \
  's|static_cast<double>(draws - k - 1)|static_cast<double>(draws - k)|' $unc
mutant drivers-noise-one-standard-error ghguncertainty/src/drivers.cpp \
  's|std::fabs(d.src) > z975 \* values.errors\[i\]|std::fabs(d.src) > values.errors[i]|' $unc
mutant rank-regression-on-value-correlations ghguncertainty/src/drivers.cpp \
  's|rank_among(i, j) = rank_correlation_\[|rank_among(i, j) = correlation_[|' $unc
mutant substitution-regrouped fuelswap/src/substitution.cpp \
  's|return oils_and_ngas + coal_part;|return oils_part + (ngas_part + coal_part);|' fuelswap_tests
mutant substitution-reciprocal fuelswap/src/substitution.cpp \
  's|/ oils_energy_factor;|* (1.0f / oils_energy_factor);|' fuelswap_tests
mutant alternative-intensity-as-a-ratio fuelswap/src/alternative.cpp \
  's|emitted\[g\] = intensity \* substituted_energy;|emitted[g] = own[g] * (substituted_energy / produced_energy);|' fuelswap_tests
mutant alternative-energy-regrouped fuelswap/src/alternative.cpp \
  's|return oils_and_ngas + coal_energy;|return oils_energy + (ngas_energy + coal_energy);|' fuelswap_tests
mutant alternative-energy-of-unwritten-substitutes fuelswap/src/alternative.cpp \
  's|const float substituted_energy = energy_of(p.value1, p.value2, p.value3);|const float substituted_energy = energy_of(s.oils_substituted, s.ngas_substituted, s.coal_substituted);|' fuelswap_tests
mutant alternative-no-production-gives-nan fuelswap/src/alternative.cpp \
  's/if (std::fpclassify(produced_energy) != FP_ZERO || std::fpclassify(substituted_energy) != FP_ZERO) {/if (true) {/' fuelswap_tests
mutant difference-other-side-own-draws ghguncertainty/src/difference.cpp \
  's|prepare_national(other, other_groups, plan_b, mult, national\[1\]);|prepare_national(other, other_groups, plan_b, std::span<const float>(ones), national[1]);|' \
  ghguncertainty_e2e_tests
mutant gas-trend-of-the-co2e-row ghguncertainty/src/monte_carlo.cpp \
  's|const float\* cells = sub.cells.data() + total_rows\[g\] \* sub.count + (first - sub.first);|const float* cells = sub.cells.data() + (first - sub.first);|' \
  ghguncertainty_e2e_tests
mutant gas-trend-of-all-deterministic-in-double ghguncertainty/src/monte_carlo.cpp \
  's|all = g == 0 ? all + deterministic\[g\]\[y\] :|all = true ? all + deterministic[g][y] :|' ghguncertainty_e2e_tests
mutant all-years-taken-side-by-side-always ghguncertainty/src/monte_carlo.cpp \
  's|    if (position\[y\] != position\[0\] + y) return false;|    (void)position;|' ghguncertainty_e2e_tests
mutant thinned-result-without-its-last-trend-year ghguncertainty/src/result_files.cpp \
  's|std::vector<trend_result> last{std::move(t.back())};|std::vector<trend_result> last;|' $unc
mutant rows-handed-on-twice ghguncertainty/src/result_files.cpp \
  's|^          rows.clear();$|          (void)0;|' $unc
mutant trend-block-gathered-not-stored ghguncertainty/src/trend_block.cpp \
  's|for (std::size_t j = 0; j < w; ++j) gathered\[j \* draws + d\] = row\[j\];|(void)gathered;|' $unc
mutant record-written-before-the-pause fuelswap/src/substitution.cpp \
  '/paused_line::substituted, pause_seconds);$/d; s|^    out.file.flush();$|&\n    modelio::pause_after(io, modelio::paused_line::substituted, pause_seconds);|' \
  fuelswap_tests
mutant record-not-written-through fuelswap/src/substitution.cpp \
  's|^    out.file.flush();$|    (void)0;|' fuelswap_tests
mutant pause-before-flush modelio/records/src/console.cpp \
  '/^  io.out.flush();$/{N;s|\(.*\)\n\(.*\)|\2\n\1|}' modelio_records_tests modelio_program_tests modelio_safe_files_tests
mutant console-never-flushed-when-full modelio/records/src/console.cpp \
  's#if (fd_ >= 0 && (terminal_ || buffer_.size() >= console_chunk)) flush();#if (fd_ >= 0 \&\& terminal_) flush();#' \
  modelio_records_tests modelio_program_tests modelio_safe_files_tests
mutant failed-close-ignored modelio/records/src/record_file.cpp \
  's|if (file_system.close(fd) != 0 \&\& status_ == file_status::unknown_file) {|if (file_system.close(fd) != 0 \&\& false) {|' \
  modelio_records_tests modelio_program_tests modelio_safe_files_tests
mutant refill-drops-the-unread-part modelio/records/src/record_file.cpp \
  's|buffer_.erase(0, start_);|buffer_.clear();|' modelio_records_tests modelio_program_tests modelio_safe_files_tests
mutant writes-cross-pages-inside-records modelio/records/src/record_file.cpp \
  's|  if (left <= room) return left;|  return left;|' modelio_records_tests modelio_program_tests modelio_safe_files_tests
mutant stage-files-emptied-one-at-a-time accounting/src/stage_files.cpp \
  's|  for (auto& f : files.file) f.begin_writing();||' accounting_tests ghgtally_e2e_tests
mutant series-zero-year-as-a-jump ghgcheck/src/plausibility.cpp \
  's|if (!(x > 0.0) \|\| !std::isfinite(x)) continue;|if (!(x >= 0.0) \|\| !std::isfinite(x)) continue;|' ghgcheck_tests
mutant series-ends-not-judged ghgcheck/src/plausibility.cpp \
  's|(at_end \&\& length == 1)|false|' ghgcheck_tests
mutant series-spike-beyond-five-only ghgcheck/src/plausibility.cpp \
  's|if (v\[k\] >= series_ratio \* median\[k\]) off\[k\] = 1;|if (v[k] > series_ratio * median[k]) off[k] = 1;|' ghgcheck_tests
mutant midstream-intensity-per-thousand-units ghgcheck/src/plausibility.cpp \
  's|mass\[g\] \* kg_per_tonne / (output \* 1000.0)|mass[g] * kg_per_tonne / output|' ghgcheck_tests
mutant onsite-gases-judged-only-as-co2e ghgcheck/src/plausibility.cpp \
  's|if (!outside(intensity, e, 1.0)) continue;|continue;|' ghgcheck_tests
mutant factor-range-without-margin ghgcheck/src/plausibility.cpp \
  's|!outside(v, e, published_margin)) return std::nullopt;|!outside(v, e, 1.0)) return std::nullopt;|' ghgcheck_tests
mutant resource-shortage-as-a-finding ghgcheck/src/input_file.cpp \
  's|    if (modelio::ran_out_of_resources(e.error_number())) throw;||' ghgtally_e2e_tests
check="ghgcheck_tests ghgcheck_e2e_tests"
mutant acceptance-stale-under-ghgtally ghgcheck/src/acceptance.cpp \
  's|if (!matched \&\& r.program() == program_scope::both) {|if (!matched \&\& r.program() != program_scope::fuelswap) {|' $check
mutant acceptance-code-left-out ghgcheck/include/ghgcheck/codes.hpp \
  '/^    kinds::tag_inside_name,$/d' $check
mutant left-shifted-line-with-its-year-misread ghgcheck/src/number_survey.cpp \
  's|bool misread = shift > 0 \&\& l.has_year;|bool misread = l.has_year;|' $check
mutant number-run-past-its-field-misread ghgcheck/src/number_survey.cpp \
  's|warn(shift_kind(n.written != n.value), l.line, n.token_first,|warn(shift_kind(off > 0 \|\| n.written != n.value), l.line, n.token_first,|' $check
mutant replacement-old-file-not-put-back modelio/system/src/replacement_set.cpp \
  's|if (file_system.rename(kept, target) != 0) failure = errno != 0 ? errno : EIO;|(void)kept;|' modelio_records_tests modelio_program_tests modelio_safe_files_tests
mutant temporaries-left-on-interruption modelio/system/src/replacement_set.cpp \
  's|case writing: abandon(\*s); break;|case writing: break;|' modelio_records_tests modelio_program_tests modelio_safe_files_tests
mutant replacement-not-put-back-on-interruption modelio/system/src/replacement_set.cpp \
  's|default: roll_back(\*s, program, program_length); break;|default: break;|' modelio_records_tests modelio_program_tests modelio_safe_files_tests
# The set still counted as renaming while the old files' second names go:
# a signal then puts back those it still finds, and the set is mixed.
mutant replacement-committed-after-the-removals modelio/safe_files/src/replace_files.cpp \
  's|if (!s.phase.compare_exchange_strong(phase, detail::committed)) return;|(void)phase;|' modelio_records_tests modelio_program_tests modelio_safe_files_tests \
  ghgreport_end_to_end_tests
mutant journal-commit-ignored modelio/safe_files/src/replacement_journal.cpp \
  's|    if (j->committed) {|    if (false) {|' modelio_records_tests modelio_program_tests modelio_safe_files_tests ghgreport_end_to_end_tests
mutant temporary-of-a-live-process-of-another-user-removed modelio/safe_files/src/replacement_journal.cpp \
  's|file_system.kill(static_cast<pid_t>(pid), 0) != 0 \&\& errno == ESRCH;|file_system.kill(static_cast<pid_t>(pid), 0) != 0;|' \
  modelio_records_tests modelio_program_tests modelio_safe_files_tests
mutant link-named-like-a-temporary-removed modelio/safe_files/src/replacement_journal.cpp \
  's|return ::lstat(path.c_str(), \&info) == 0 \&\& S_ISREG(info.st_mode);|return ::stat(path.c_str(), \&info) == 0 \&\& S_ISREG(info.st_mode);|' \
  modelio_records_tests modelio_program_tests modelio_safe_files_tests ghgreport_end_to_end_tests
mutant temporary-of-any-target-removed modelio/safe_files/src/replacement_journal.cpp \
  's|if (!leaf.empty() \&\& name.substr(1) != leaf) return std::nullopt;|(void)leaf;|' modelio_records_tests modelio_program_tests modelio_safe_files_tests
mutant lock-with-another-name-taken modelio/safe_files/src/report_lock.cpp \
  's|  if (lock.st_nlink > 1)$|  if (false)|' modelio_records_tests modelio_program_tests modelio_safe_files_tests ghgreport_end_to_end_tests ghguncertainty_e2e_tests
mutant lock-that-is-a-file-read-taken modelio/safe_files/src/report_lock.cpp \
  's|  for (const planned_file\& f : files.reads) refuse_if_lock(f);|  (void)files;|' \
  ghgreport_end_to_end_tests ghguncertainty_e2e_tests
mutant lock-holder-named-from-the-file modelio/safe_files/src/report_lock.cpp \
  's|if (holder > 0) return "another process (process " + std::to_string(holder) + ")";|if (holder > 0) return "another run (process " + std::to_string(written) + ")";|' \
  modelio_records_tests modelio_program_tests modelio_safe_files_tests
mutant acceptance-file-unprotected modelio/safe_files/src/output_clashes.cpp \
  's|  add_read(files, accepted_findings_path, "the acceptance file", reader("ghgcheck"));||' \
  ghgtally_e2e_tests fuelswap_tests ghgreport_end_to_end_tests
mutant outputs-through-one-link-only modelio/safe_files/src/output_clashes.cpp \
  's|for (int followed = 0; followed < most_links_followed; ++followed) {|for (int followed = 0; followed < 1; ++followed) {|' \
  ghgtally_e2e_tests
mutant outputs-of-one-subproject-not-compared modelio/safe_files/src/output_clashes.cpp \
  's|for (std::size_t p = 0; p < (j == k ? o : outputs\[j\].size()); ++p)|for (std::size_t p = 0; p < (j == k ? 0 : outputs[j].size()); ++p)|' \
  ghgtally_e2e_tests
mutant stage-record-length-unchecked modelio/records/src/records.cpp \
  's|if (reading.exact_width \&\& |if (false \&\& |' ghgreport_tests
mutant band-scaled-by-one-end ghgreport/src/chart.cpp \
  's|low = std::min({low, c.band_low, c.band_high});|low = std::min(low, c.band_low);|' ghgreport_tests
mutant negative-stages-stacked-upwards ghgreport/src/chart.cpp \
  's|if (value >= 0.0) {|if (value >= 0.0 \|\| true) {|' ghgreport_tests
mutant negative-stages-each-from-zero ghgreport/src/chart.cpp \
  's|c.low\[k\] = below += value;|c.low[k] = value;|' ghgreport_tests
mutant report-checks-for-both-programs ghgreport/src/findings.cpp \
  's|ghgcheck::program_scope::ghgtally, directory);|ghgcheck::program_scope::both, directory);|' ghgreport_end_to_end_tests
mutant report-list-line-off-by-one ghgreport/src/findings.cpp \
  's|line == n + i + 1;|line == n + i;|' ghgreport_tests
mutant comparison-change-of-the-wrong-side ghgreport/src/comparison.cpp \
  's|return 100.0 \* \*d / \*there;|return 100.0 * *d / *here;|' ghgreport_end_to_end_tests
mutant comparison-matched-by-position ghgreport/src/comparison.cpp \
  's|if (there.subprojects\[j\].tag == tag) return j;|if (!tag.empty()) return j;|' ghgreport_end_to_end_tests
mutant findings-keyed-by-the-first-of-several ghgreport/src/findings.cpp \
  's|sorted.concerns\[k\].size() == 1)|!sorted.concerns[k].empty())|' ghgreport_tests ghgreport_end_to_end_tests
mutant report-accepted-finding-as-warning ghgreport/src/findings.cpp \
  's|if (accepted(f)) return "note";|(void)0;|' ghgreport_tests
mutant report-incomplete-summed ghgreport/src/page.cpp \
  's|  if (sub.incomplete()) {|  if (false) {|' ghgreport_end_to_end_tests
mutant millions-cut-not-rounded ghgreport/src/number_text.cpp \
  's|std::snprintf(text, sizeof text, "%.2e", std::fabs(scaled));|std::snprintf(text, sizeof text, "%.2e", std::fabs(scaled) * 0.9995);|' ghgreport_tests
mutant millions-by-a-millionth ghgreport/src/number_text.cpp \
  's|const double scaled = value / 1e6;|const double scaled = value * 1e-6;|' ghgreport_tests
mutant rounding-allowance-printing-only ghgreport/src/summary.cpp \
  's|constexpr double additions = 8.0;|constexpr double additions = 0.0;|' ghgreport_tests
mutant rounding-allowance-without-sign ghgreport/src/summary.cpp \
  's|std::fmax(std::fabs(total), std::fabs(stages))|std::fmax(total, stages)|' ghgreport_tests
mutant overview-negative-stage-to-the-right ghgreport/src/overview_chart.cpp \
  's|    if (v >= 0.0) {|    if (true) {|' ghgreport_tests
mutant overview-figure-on-the-whisker ghgreport/src/overview_chart.cpp \
  's|figure_x = std::max({figure_x, low, high});|figure_x = std::max(figure_x, low);|' ghgreport_tests
mutant overview-figure-without-its-gap ghgreport/src/overview_chart.cpp \
  's|svg::append_text(out, figure_x + 6.0,|svg::append_text(out, figure_x,|' ghgreport_tests
mutant coal-one-whole-factor-enough ghgreport/src/coal_units.cpp \
  's|std::fabs(f - std::nearbyint(f)) > 0.0f) return false;|std::fabs(f - std::nearbyint(f)) > 0.0f) continue;|' ghgreport_tests
mutant metrics-of-all-from-upstream ghgreport/src/metrics.cpp \
  's|by_subproject\[i\]\[static_cast<std::size_t>(modelio::stage::total)\]|by_subproject[i][1]|' ghgreport_tests
mutant findings-shown-in-the-checks-order-alone ghgreport/src/findings.cpp \
  's|if (rank(k) == r) shown.push_back(k);|if (r == 0) shown.push_back(k);|' ghgreport_tests
mutant findings-table-unbounded ghgreport/src/page.cpp \
  's|findings_shown(found.findings, listed, most_findings_listed)|findings_shown(found.findings, listed, listed.size())|' \
  ghgreport_end_to_end_tests
mutant unit-c1-controls-taken ghgreport/src/run.cpp \
  's|(byte == 0xc2 \&\& static_cast<unsigned char>(unit\[i + 1\]) < 0xa0)|false|' ghgreport_end_to_end_tests
mutant acceptance-column-ignored ghgcheck/src/acceptance.cpp \
  's|(!a.file_column \|\| f.where.column == \*a.file_column)|true|' ghgcheck_e2e_tests
mutant acceptance-directory-as-given-ignored ghgcheck/src/acceptance.cpp \
  's|  if (!directory.empty()) {|  if (false) {|' ghgcheck_e2e_tests
mutant acceptance-resolved-in-the-working-directory-alone ghgcheck/src/acceptance.cpp \
  's|    if (base == base.parent_path()) break;|    break;|' ghgcheck_e2e_tests
mutant summaries-scratch-thread-local ghguncertainty/src/statistics.cpp \
  's|  return summarize_by_keys<float>(values, mean, mean_se, scratch.held());|  thread_local summary_scratch own; (void)scratch; return summarize_by_keys<float>(values, mean, mean_se, own.held());|' \
  ghguncertainty_thread_exit_tests
mutant overview-largest-stage-first-only ghgreport/src/overview.cpp \
  's|if (g.stages\[k\] > g.stages\[g.largest_stage\]) g.largest_stage = k;|(void)k;|' ghgreport_tests
mutant digest-rotation-off-by-one modelio/safe_files/src/sha256.cpp \
  's|std::rotr(v\[4\], 25)|std::rotr(v[4], 24)|' modelio_records_tests modelio_program_tests modelio_safe_files_tests
mutant stale-by-dates-only ghgreport/src/freshness.cpp \
  's|if (!modelio::same_content(recorded->digest, now)) return|if (false) return|' ghgreport_end_to_end_tests
mutant manifest-complete-from-the-start ghgtally/src/manifest.cpp \
  's|m.complete = false;|m.complete = true;|' ghgtally_e2e_tests
mutant uncertainty-set-not-tied ghgreport/src/uncertainty.cpp \
  's|modelio::same_content(recorded->digest, modelio::sha256_hex(texts\[f\].text))|true|' ghgreport_end_to_end_tests
mutant trend-rows-years-not-compared ghgreport/src/uncertainty.cpp \
  's/ found.base_year != want.base_year ||$/ found.base_year != want.base_year)/; /^        found.year != want.year)$/d' ghgreport_tests
mutant trend-rows-gases-not-compared ghgreport/src/uncertainty.cpp \
  's/found.owner != want.owner || found.gas != want.gas ||/found.owner != want.owner ||/' ghgreport_tests
mutant drivers-rows-first-pair-unchecked ghgreport/src/uncertainty.cpp \
  's|if (in_block > 0 \&\& \*share > last_share)|if (in_block > 1 \&\& *share > last_share)|' ghgreport_tests
# The Python package's: a test named pytest:FILE[::TEST] runs that pytest
# case with the scratch build's package.
py=pytest:python/tests
mutant strict-float64-nan-refused python/ghgmodel/_numbers.py \
  's#same = (single.astype(array.dtype) == array) | (_np.isnan(single) \& _np.isnan(array))#same = single.astype(array.dtype) == array#' \
  "$py/test_pandas.py::test_strict_takes_only_single_precision_values"
mutant results-left-float32 python/ghgmodel/_frames.py \
  's|return _np.asarray(values, dtype=_np.float32).astype(_np.float64)|return _np.asarray(values, dtype=_np.float32)|' \
  "$py/test_pandas.py"
mutant ctrl-c-not-looked-for python/src/watched_run.cpp \
  's|if (PyErr_CheckSignals() != 0) throw py::error_already_set();|(void)0;|' \
  "$py/test_python_errors.py::test_ctrl_c_stops_a_long_uncertainty_within_a_second"
mutant stop-not-asked-of-the-ranks ghguncertainty/src/monte_carlo.cpp \
  's|basis(multipliers, group_count, thread_total, stop_of(counter)),|basis(multipliers, group_count, thread_total),|' \
  "$py/test_python_errors.py::test_ctrl_c_stops_a_long_uncertainty_within_a_second"

# --- the scratch copy ----------------------------------------------------------
mkdir -p "$src"
(cd "$repo" && git ls-files -z | xargs -0 cp --parents -t "$src")
echo "scratch copy: $src"
cmake -S "$src" -B "$build" -DCMAKE_BUILD_TYPE=Release -DGHG_BUILD_TESTS=ON >"$scratch/configure.log" 2>&1 ||
  { cat "$scratch/configure.log"; exit 2; }
export GHG_BIN_DIR=$build/bin GHG_SOURCE_DIR=$src

# build TESTS...: builds the test executables (and the programs they run).
build_tests() {
  local targets=()
  for t in "$@"; do
    if [[ $t == pytest:* ]]; then targets+=(--target _ghgmodel --target ghgtally --target ghguncertainty)
    else targets+=(--target "$t"); fi
  done
  cmake --build "$build" -j "$jobs" "${targets[@]}" >"$scratch/build.log" 2>&1
}
# run_tests TESTS...: 0 when every one passes.
run_tests() {
  for t in "$@"; do
    if [[ $t == pytest:* ]]; then
      (cd "$scratch" && PYTHONPATH=$build/python PYTHONDONTWRITEBYTECODE=1 timeout 300 \
        /usr/bin/python3 -m pytest -q -x -p no:cacheprovider "$src/${t#pytest:}" >"$scratch/test.log" 2>&1) || return 1
    else
      (cd "$scratch" && timeout 300 "$build/bin/$t" --gtest_brief=1 >"$scratch/test.log" 2>&1) || return 1
    fi
  done
}

all_tests=$(printf '%s\n' "${tests[@]}" | tr ' ' '\n' | sort -u | tr '\n' ' ')
# shellcheck disable=SC2086
build_tests $all_tests || { tail -40 "$scratch/build.log"; exit 2; }
# shellcheck disable=SC2086
run_tests $all_tests || { echo "the unchanged copy fails its tests:"; tail -40 "$scratch/test.log"; exit 2; }

survivors=() broken=() checked=0
for i in "${!names[@]}"; do
  name=${names[$i]} file=$src/${files[$i]}
  [[ $name =~ $pattern ]] || continue
  if [[ $name == lanes-wide-* ]] && ! grep -qw avx512f /proc/cpuinfo 2>/dev/null; then
    printf '%-36s %s\n' "$name" "skipped (no AVX-512 here)"
    continue
  fi
  checked=$((checked + 1))
  cp -p "$file" "$scratch/original"
  sed -e "${scripts[$i]}" "$scratch/original" >"$file"
  # shellcheck disable=SC2086
  if cmp -s "$file" "$scratch/original"; then
    result="DID NOT APPLY (${files[$i]} has changed: update the list)"
    broken+=("$name")
  elif ! build_tests ${tests[$i]}; then
    result="DOES NOT BUILD"
    broken+=("$name")
  elif run_tests ${tests[$i]}; then
    result="SURVIVED"
    survivors+=("$name")
  else
    result="killed"
  fi
  printf '%-36s %s\n' "$name" "$result"
  cp "$scratch/original" "$file"
  touch "$file"  # newer than the objects built from the wrong version
done

if [ "$checked" -eq 0 ]; then
  echo "no mutant is named like '$pattern'"
  exit 2
fi
if [ ${#survivors[@]} -gt 0 ]; then
  echo "survived: ${survivors[*]}"
  exit 1
fi
if [ ${#broken[@]} -gt 0 ]; then
  echo "could not check: ${broken[*]}"
  exit 2
fi
echo "no wrong version survived"
