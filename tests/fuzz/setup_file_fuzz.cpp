// Fuzz target of the setup file: the head (title, print level, configuration), the
// announcement lines, GEOM and, on a complete geometry, the orientation check.
#include <array>
#include <cmath>
#include <complex>
#include <cstdint>
#include <string>

#include "io/capacities.hpp"
#include "io/channels.hpp"
#include "io/run_stop.hpp"
#include "fuzz_support.hpp"
#include "fuzz_targets.hpp"
#include "setup/setup.hpp"

namespace quorvel::fuzz {

namespace {

// The overloads let all_finite serve both real arrays and complex coefficients; a complex value
// counts as finite only when both parts are.
bool finite(double v) { return std::isfinite(v); }
bool finite(std::complex<double> v) { return std::isfinite(v.real()) && std::isfinite(v.imag()); }

// Checks only the first n elements, the whole array by default.
template <class T, std::size_t N>
bool all_finite(const std::array<T, N>& a, std::size_t n = N) {
  for (std::size_t i = 0; i < n; ++i)
    if (!finite(a[i])) return false;
  return true;
}

// What GEOM hands on must be usable: counts within the capacities, every ligand typed, every
// number finite.
void check_geometry(const setup::SetupState& st, const std::array<double, 7 * 3 * NLIGMAX>& AOMF,
                    const std::array<std::int64_t, NLIGMAX>& LTYP) {
  if (st.NCONF < 1 || st.NCONF > 13) finding("configuration outside 1 to 13 accepted");
  if (st.NAT < 1 || st.NAT > NATMAX) finding("atom count outside 1 to 100");
  if (st.NLIG < 0 || st.NLIG > NLIGMAX) finding("ligand count outside 0 to 20");
  if (st.NTYP < 0 || st.NTYP > NTYPMAX) finding("ligand type count outside 0 to 10");
  if (st.CFREAL != 1 && st.CFREAL != 2) finding("CFREAL neither 1 nor 2");
  for (std::int64_t L = 0; L < st.NLIG; ++L)
    if (LTYP[static_cast<std::size_t>(L)] < 1 || LTYP[static_cast<std::size_t>(L)] > st.NTYP)
      finding("a ligand without a valid type");
  if (!all_finite(st.AXMAT)) finding("non-finite metal frame");
  // Each ligand owns 7 * 3 = 21 overlap factors, so only the first 21 * NLIG are in use: NLIG = 2
  // checks 42. The ligand-count check above traps first, which keeps n within the array.
  if (!all_finite(AOMF, static_cast<std::size_t>(21 * st.NLIG))) finding("non-finite overlap factor");
  if (!all_finite(st.CFCOEF)) finding("non-finite crystal-field coefficient");
}

}  // namespace

int setup_file(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  begin_input();
  // Clears the phase state the previous input left, so each input starts from the same state.
  setup::reset_setup_state();
  io::open_text_memory(io::kSetup, input);
  setup::SetupState& st = setup::setup_state();
  // Zero-filled, so entries GEOM does not write hold no leftovers.
  std::array<double, 7 * 3 * NLIGMAX> AOMF{};
  std::array<std::int64_t, NLIGMAX> LTYP{};
  std::int64_t PRTL = 0;
  // A RunStop or FileLayerError is the program's ordinary stop on bad input, not a finding. ORIENT
  // runs only when GEOM returned and every geometry check passed, since finding never returns.
  try {
    setup::read_setup_head(PRTL);
    setup::write_geometry_announcement();
    setup::GEOM(st.CFCOEF.data(), st.CFREAL, st.KQZERO.data(), PRTL, AOMF.data(), LTYP.data());
    check_geometry(st, AOMF, LTYP);
    setup::ORIENT();
  } catch (const io::RunStop&) {
  } catch (const io::FileLayerError&) {
  }
  // Runs after a stop too, so the output written before a rejection is checked as well.
  check_no_nan_output(input, output_text());
  end_input();
  return 0;
}

}  // namespace quorvel::fuzz

#ifdef QUORVEL_LIBFUZZER
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return quorvel::fuzz::setup_file(data, size);
}
#endif
