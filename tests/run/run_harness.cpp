/*
 * Writes a hand-over record stream from a HandOver description, runs MPROG in-process on it and on
 * an in-memory run file, and collects the captured output, eigenvalues and eigenvectors into a
 * RunResult. run_mprog resets channels and run state, opens the captures and the scratch channel,
 * and calls write_hand_over before MPROG reads it. It copies basis and ligand data into the
 * process-wide Storage and sets up the setup-phase state. lines_of, last_line and level_rows parse
 * the captured text afterwards.
 */
#include "run/run_harness.hpp"

#include <sstream>
#include <span>

#include "io/capacities.hpp"
#include "io/channels.hpp"
#include "io/large_array.hpp"
#include "io/run_stop.hpp"
#include "run/run.hpp"
#include "setup/setup.hpp"

namespace quorvel::run::testing {

namespace {

void write_packed(const Packed& p) {
  io::write_binary_record(io::kHandOver, {io::binary_item(std::span<const double>(p))});
}

void write_hand_over(const HandOver& h) {
  const std::int64_t LQN = 3, NPACK = h.NBAS * (h.NBAS + 1) / 2;
  const std::string title(72, 'T');
  io::write_binary_record(io::kHandOver,
                          {io::binary_item(LQN), io::binary_item(h.NCONF), io::binary_text(title)});
  std::int64_t flags[16];
  // Each flag goes out as a 64-bit integer, -1 for true and 0 for false.
  for (int k = 0; k < 16; ++k) flags[k] = h.KQZERO[k] ? -1 : 0;  // all bits set for true
  const double AXMAT[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  io::write_binary_record(
      io::kHandOver,
      {io::binary_item(std::span<const std::complex<double>>(h.CFCOEF)), io::binary_item(h.CFREAL),
       io::binary_item(std::span<const std::int64_t>(flags, 16)), io::binary_item(NPACK),
       io::binary_item(h.NBAS), io::binary_item(std::span<const double>(AXMAT, 9))});
  // A missing matrix is written as zeros, so the record sequence keeps its fixed shape: three E
  // records, then SO, then the crystal-field records.
  for (const Packed& e : h.E) write_packed(e.empty() ? h.zero() : e);
  write_packed(h.SO.empty() ? h.zero() : h.SO);
  // Only components not flagged zero get records. For each, the real matrix comes first, then the
  // imaginary one, but only for a complex potential (CFREAL != 1) and not for the Q = 0 components
  // 2, 5 and 10. Example: CFREAL = 2 with kq 3 present writes two records, while kq 5 writes one.
  for (std::int64_t kq = 2; kq <= 16; ++kq) {
    if (h.KQZERO[kq - 1]) continue;
    write_packed(h.CF_real.count(kq) ? h.CF_real.at(kq) : h.zero());
    const bool q0 = kq == 2 || kq == 5 || kq == 10;
    if (h.CFREAL != 1 && !q0) write_packed(h.CF_imag.count(kq) ? h.CF_imag.at(kq) : h.zero());
  }
  // The moment records: six empty groups.
  const std::int64_t none = 0, first = 1;
  for (int g = 0; g < 6; ++g) {
    io::write_binary_record(io::kHandOver, {io::binary_item(none), io::binary_item(first),
                                            io::binary_item(none)});
    for (int r = 0; r < 3; ++r) io::write_binary_record(io::kHandOver, {});
  }
}

}  // namespace

Storage::Storage() {
  // The square matrices are reserved as NBMAX x NBMAX; run_mprog reads them with leading dimension
  // NBMAX.
  const auto nn = static_cast<std::size_t>(NBMAX * NBMAX);
  for (auto* m : {&HR, &HI, &VR, &VI, &VR2}) m->reserve(nn);
  VC.reserve(nn);
  HPACK.reserve(static_cast<std::size_t>(NPMAX));
  W.reserve(NBMAX);
  WKLA.reserve(NLA);
  WKXTL.reserve(NXTL);
  WKMU1.reserve(NLCMU);
  WKMU2.reserve(NLCMU);
  AOMF.reserve(7 * 3 * NLIGMAX);
  IBAS.reserve(NBMAX * 5);
  ISOL.reserve(NCFMAX * 11);
  ICFL.reserve(NCFMAX * 11);
  IELL.reserve(NELMAX * 7 * 3);
  IROW.reserve(NII);
  JCOL.reserve(NII);
  J2BAS.reserve(NBMAX);
  M2BAS.reserve(NBMAX);
  LTYP.reserve(NLIGMAX);
}

Storage& storage() {
  // Built on the first call and shared by every run in the process, so a run sees whatever an
  // earlier run left unless it overwrites it.
  static Storage s;
  return s;
}

std::size_t packed_index(std::int64_t i, std::int64_t j) {
  // Expects j <= i. Example: (3, 2) gives 3 + 2 - 1 = 4.
  return static_cast<std::size_t>(i * (i - 1) / 2 + j - 1);
}

void HandOver::set_components(std::initializer_list<std::int64_t> kqs) {
  for (std::int64_t kq : kqs) {
    // KQ is 1-based, so component kq sits at KQZERO[kq - 1].
    KQZERO[kq - 1] = false;
    CF_real[kq] = zero();
    CF_imag[kq] = zero();
  }
}

HandOver f1_hand_over() {
  HandOver h;
  h.NCONF = 1;
  h.NBAS = 14;
  // 2MJ runs 7, 5, ..., -7 (8 states), then 5 ... -5 (6 states), for 14 in all.
  for (std::int64_t m = 7; m >= -7; m -= 2) {
    h.J2BAS.push_back(7);
    h.M2BAS.push_back(m);
  }
  for (std::int64_t m = 5; m >= -5; m -= 2) {
    h.J2BAS.push_back(5);
    h.M2BAS.push_back(m);
  }
  h.SO = h.zero();
  // Basis states 1 to 8 are the J = 7/2 ones.
  for (std::int64_t i = 1; i <= 14; ++i) h.SO[packed_index(i, i)] = i <= 8 ? 1.5 : -2.0;
  return h;
}

RunResult run_mprog(const HandOver& h, const std::string& run_file) {
  Storage& s = storage();
  // Clears whatever an earlier run in this process left open or set.
  io::close_all_channels();
  reset_run_state();
  io::open_text_capture(io::kOutput);
  for (int u = 7; u <= 10; ++u) io::open_text_capture(u);
  io::open_binary_scratch(io::kHandOver);
  write_hand_over(h);
  io::open_text_memory(io::kRun, run_file);
  // h.J2BAS and h.M2BAS must hold at least NBAS entries.
  for (std::int64_t k = 0; k < h.NBAS; ++k) {
    s.J2BAS.data()[k] = h.J2BAS[static_cast<std::size_t>(k)];
    s.M2BAS.data()[k] = h.M2BAS[static_cast<std::size_t>(k)];
  }
  // Clears all NLIGMAX types first, so ligands from an earlier, larger run do not remain.
  std::fill(s.LTYP.data(), s.LTYP.data() + NLIGMAX, 0);
  std::copy(h.LTYP.begin(), h.LTYP.end(), s.LTYP.data());
  std::copy(h.AOMF.begin(), h.AOMF.end(), s.AOMF.data());
  // The setup phase's state that the run phase reads: the number of ligands, and a metal
  // frame along the crystal axes (an empty atom table then passes the orientation check).
  setup::reset_setup_state();
  setup::setup_state().NLIG = static_cast<std::int64_t>(h.LTYP.size());
  setup::setup_state().AXMAT = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  std::int64_t PRTL = h.PRTL;
  RunResult r;
  try {
    MPROG(s.HR.data(), s.HI.data(), s.VR.data(), s.VI.data(), s.HPACK.data(), s.VR2.data(),
          s.W.data(), s.VC.data(), s.WKLA.data(), s.WKMU1.data(), s.WKMU2.data(), s.WKXTL.data(),
          s.IROW.data(), s.JCOL.data(), s.J2BAS.data(), s.M2BAS.data(), PRTL, s.AOMF.data(),
          s.LTYP.data());
    // Each outcome maps to one status: normal return, a stop on an error line, or a file-layer
    // failure with its message.
    r.status = io::kExitComplete;
  } catch (const io::RunStop&) {
    r.status = io::kExitErrorLine;
  } catch (const io::FileLayerError& e) {
    r.status = io::kExitFileLayer;
    r.report = e.what();
  }
  r.output = io::captured_text(io::kOutput);
  r.ch8 = io::captured_text(8);
  r.ch9 = io::captured_text(9);
  const auto N = static_cast<std::size_t>(h.NBAS);
  r.W.assign(s.W.data(), s.W.data() + N);
  // Repacks the NBMAX-strided columns densely. Example with NBAS = 14: element (i, j) is read from
  // i + j*NBMAX and lands at i + 14j.
  for (std::size_t j = 0; j < N; ++j)
    for (std::size_t i = 0; i < N; ++i) {
      r.VR2.push_back(s.VR2.data()[i + j * NBMAX]);
      r.VC.push_back(s.VC.data()[i + j * NBMAX]);
    }
  io::close_all_channels();
  return r;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

std::string last_line(const std::string& text) {
  const std::vector<std::string> l = lines_of(text);
  for (auto it = l.rbegin(); it != l.rend(); ++it)
    if (!it->empty()) return *it;
  return {};
}

// Rows follow the J-projection header numbers after " EIGENVALUES "; each is
// I5 1X F8.4 1X F15.2 F13.0 13F7.2.
std::vector<LevelRow> level_rows(const std::string& output) {
  std::vector<LevelRow> rows;
  const std::vector<std::string> l = lines_of(output);
  std::size_t k = 0;
  while (k < l.size() && l[k] != " EIGENVALUES ") ++k;
  for (; k < l.size(); ++k) {
    const std::string& s = l[k];
    // Skips lines shorter than the 133 columns a full row needs, and lines whose first 40 columns
    // are blank.
    if (s.size() < 42 + 13 * 7 || s.substr(0, 40) == std::string(40, ' ')) continue;
    LevelRow r;
    r.level = std::stoll(s.substr(0, 5));
    r.intensity = std::stod(s.substr(6, 8));
    r.energy = std::stod(s.substr(15, 15));
    r.relative = std::stod(s.substr(30, 13));
    for (int t = 0; t < 13; ++t) r.jp.push_back(std::stod(s.substr(43 + 7 * t, 7)));
    // Inserting at the front reverses the printed order.
    rows.insert(rows.begin(), r);
  }
  return rows;
}

}  // namespace quorvel::run::testing
