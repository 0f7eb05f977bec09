// Fuzz target of the run file: the whole run phase (MPROG) on a fuzzed run file and a
// synthetic hand-over file of one f electron (14 states), written by the run phase's own
// test harness. The first byte chooses the hand-over file: a free ion, or two ligand types
// with a complex crystal field.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "io/free_format.hpp"
#include "fuzz_support.hpp"
#include "fuzz_targets.hpp"
#include "run/run_harness.hpp"

namespace quorvel::fuzz {

namespace {

namespace rt = run::testing;

rt::HandOver free_ion() { return rt::f1_hand_over(); }

// Ligands of types 1 and 2; B(2,0) and B(2,1) fed by e(sigma) of type 1 and e(pi x) of
// type 2, B(2,1) complex. The crystal-field records split the J = 7/2 states by |MJ|.
rt::HandOver ligand_field() {
  rt::HandOver h = rt::f1_hand_over();
  h.LTYP = {1, 2, 1};
  h.CFREAL = 2;
  h.set_components({2, 3});
  h.CFCOEF[1] = 0.5;                                  // B(2,0), e(sigma) of type 1
  h.CFCOEF[2 + 16 * 4] = std::complex<double>(0.3, 0.2);  // B(2,1), e(pi x) of type 2
  for (std::int64_t i = 1; i <= 8; ++i) {
    const double m = static_cast<double>(h.M2BAS[static_cast<std::size_t>(i - 1)]) / 2.0;
    h.CF_real[2][rt::packed_index(i, i)] = 3.0 * m * m - 15.75;
  }
  h.CF_real[3][rt::packed_index(2, 1)] = 0.4;
  h.CF_imag[3][rt::packed_index(3, 2)] = 0.2;
  for (int k = 0; k < 7 * 3 * 3; ++k) h.AOMF[static_cast<std::size_t>(k)] = 0.01 * (k % 11) - 0.05;
  return h;
}

// The number of temperatures a TEMP line asks for, when a line of the run file holds that
// word: runs of millions of temperatures are valid but only long, so they are not explored.
bool asks_for_long_run(std::string_view text) {
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    const std::string card(text.substr(start, std::min<std::size_t>(end - start, 72)));
    start = end + 1;
    if (card.find("TEMP") == std::string::npos || card.size() <= 4) continue;
    io::FreeFormatReader r(std::string_view(card).substr(4));
    double t1 = 0, t2 = 0;
    std::int64_t n = 0;
    if (r.read_all(t1, t2, n) == io::ReadStatus::Ok && n > 1000) return true;
  }
  return false;
}

}  // namespace

int run_file(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string input(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (asks_for_long_run(input)) return -1;
  static const rt::HandOver hand_overs[2] = {free_ion(), ligand_field()};
  begin_input();
  const rt::RunResult r = rt::run_mprog(hand_overs[data[0] % 2], input);
  if (r.status < 0) finding("run ended without a status");
  check_no_nan_output(input, r.output);
  end_input();
  return 0;
}

}  // namespace quorvel::fuzz

#ifdef QUORVEL_LIBFUZZER
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return quorvel::fuzz::run_file(data, size);
}
#endif
