// Angular-overlap factors of the real f orbitals and the crystal-field coefficient table,
// shared by the geometry reader and its tests (not used by other phases).
#pragma once

#include <complex>
#include <cstdint>

namespace quorvel::setup {

inline constexpr int kOrbitals = 7;
inline constexpr int kPairs = 28;       // orbital pairs i <= j
inline constexpr int kKinds = 3;        // 1 sigma, 2 pi x, 3 pi y
inline constexpr int kElemSize = kPairs * kKinds * 10;

// Number of the orbital pair (i, j), 1 <= i <= j <= 7: (1,1), (1,2), (2,2), (1,3), ...
constexpr int orbital_pair(int i, int j) { return j * (j - 1) / 2 + i; }

// Angular-overlap factors of one ligand from DCOS (3 x 3, Fortran order; DCOS(i,j) = metal
// axis i . ligand axis j). F(k,s) at [(k-1) + 7(s-1)]: sigma factor of orbital k (s = 1) is
// its polynomial at the ligand's z direction; the pi factors (s = 2 along the ligand x axis,
// s = 3 along y) are the derivatives there along that axis divided by sqrt(6).
void angular_overlap_factors(const double* DCOS, double* F);

// ELEM(p(i,j),s,t) += weight F(i,s) F(j,s) for every pair and kind of a ligand of type t.
// ELEM is 28 x 3 x 10, Fortran order, read as 28 x 30 with column c = s + 3(t-1).
void add_ligand_to_elem(const double* F, double weight, std::int64_t type, double* ELEM);

// XMAT(KQ,p), KQ 1..16, p 1..28: the contribution of the orbital-pair product p to the
// coefficient B(K,Q) of the normalised Y(K,Q); built in the constant 3.14159 for pi.
std::complex<double> xmat(int KQ, int p);

// KQZERO(KQ): |Im| <= 1e-4 and |Re| <= 1e-3 for all 30 coefficients of component KQ.
// CFREAL: 2 when any coefficient has |Im| > 1e-4, else 1. CFCOEF is 16 x 30, Fortran order.
void flag_components(const std::complex<double>* CFCOEF, bool* KQZERO, std::int64_t& CFREAL);

// After the END line: CFCOEF := XMAT x ELEM, the flags, and at PRTL >= 2 the listings of
// ELEM, CFCOEF (columns of types 1..NTYP), XMAT and whether the potential is real.
void form_crystal_field_head(const double* ELEM, std::int64_t NTYP, std::int64_t PRTL,
                             std::complex<double>* CFCOEF, std::int64_t& CFREAL, bool* KQZERO);

}  // namespace quorvel::setup
