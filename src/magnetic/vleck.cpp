// The magnetic calculation: moment matrix elements between the eigenstates, level sums, the
// g-squared tensor of the lowest level, the molecular tables and the crystal tables.
#include <algorithm>

#include "io/channels.hpp"
#include "magnetic/magnetic.hpp"
#include "magnetic/vleck_steps.hpp"

namespace quorvel::magnetic {

void VLECK(std::int64_t NINCL, std::int64_t MOLS, std::int64_t NSTAT, std::int64_t NPACK,
           double* WKLA, double* WKMUR, double* WKMUI, std::int64_t CFREAL, const double* W,
           std::int64_t LDV, const double* VR2, const std::complex<double>* VC, const double* K,
           std::int64_t NK, const double* T, std::int64_t NTEMP, double* WKXTL, double* HPACK,
           std::int64_t* IROW, std::int64_t NIROW, std::int64_t* JCOL, std::int64_t NJCOL,
           std::int64_t LATT, const double* AXMAT, std::int64_t NLEV, double VLEC3,
           std::int64_t GTEN) {
  // The crystal records of this calculation are written from the start of channel 3.
  if (LATT != 0) io::rewind_channel(io::kMagnetic);
  const detail::LevelSums sums{WKLA, NLEV};
  const detail::MomentElements m{WKMUR, WKMUI, NINCL, NSTAT};
  std::fill_n(WKLA, 42 * NLEV, 0.0);
  std::fill_n(WKMUR, 6 * NINCL * NSTAT, 0.0);
  std::fill_n(WKMUI, 6 * NINCL * NSTAT, 0.0);
  const detail::Eigenvectors v{CFREAL, LDV, VR2, VC};
  detail::form_moment_elements(m, v, MOLS, HPACK, NPACK, IROW, NIROW, JCOL, NJCOL);
  detail::accumulate_level_sums(sums, m, W, MOLS, CFREAL, VLEC3);
  if (GTEN != 0 && NK >= 1) detail::write_g_tensor(sums, K[0]);
  detail::write_level_sum_tables(sums);
  if (!detail::write_molecular_table(sums, MOLS, K, NK, T, NTEMP, WKXTL, LATT, AXMAT)) return;
  if (LATT != 0) detail::write_crystal_table(LATT, NK, NTEMP, HPACK);
}

}  // namespace quorvel::magnetic
