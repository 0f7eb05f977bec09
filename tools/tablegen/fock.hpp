// Slater determinants of f^n over scaled orbitals and the operators that act on them.
//
// Spin-orbital i = 2 (3 - m) + sigma (sigma 0 for spin up, 1 for spin down), so index 0 is
// (m = 3, up). A determinant is a bit mask over the 14 spin-orbitals and stands for
// a~+(i1) a~+(i2) ... |0> with i1 < i2 < ..., where a~+(i) creates the scaled orbital
// phi_m = N_m |m>, N_m^2 = 720 (3+m)!/(3-m)!. In this basis L+ phi_m = phi_(m+1) and
// L- phi_m = (3+m)(4-m) phi_(m-1): both are integral, and every tensor component is a common
// root factor times an integral matrix. State vectors are integral; the squared norm of a
// determinant is the product of N_m^2 over its orbitals.
#pragma once

#include "exact.hpp"

#include <cstdint>
#include <map>
#include <vector>

namespace quorvel::tablegen {

using Det = std::uint16_t;
using Vector = std::map<Det, mpz_class>;

inline constexpr int kSpinOrbitals = 14;
inline int orbital_m(int i) { return 3 - i / 2; }
inline int orbital_spin(int i) { return i % 2; }
inline int spin_orbital(int m, int sigma) { return 2 * (3 - m) + sigma; }

// Doubled M_S and M_L of a determinant.
int det_two_ms(Det d);
int det_ml(Det d);
// Squared norm of a scaled determinant.
const mpz_class& det_weight(Det d);

// The determinants with n electrons, doubled M_S and M_L, in ascending mask order.
std::vector<Det> sector(int n, int two_ms, int ml);

// A one-body operator factor x sum c a~+(to) a~(from) with integral c over scaled orbitals.
struct OneBody {
  struct Entry {
    int to, from;
    mpz_class c;
  };
  SignedRoot factor;
  std::vector<Entry> entries;
};

// Builds a one-body operator from its matrix over the 14 spin-orbitals (element
// <to|o|from> in the normalised orbitals, each a signed root), rescaled to the scaled orbitals
// and split into one root factor and integers; throws if the entries share no root factor.
OneBody one_body_from_matrix(const SignedRoot (&matrix)[kSpinOrbitals][kSpinOrbitals]);

Vector apply_operator(const OneBody& op, const Vector& v);
// Applies sum over m of (-1)^(3-m) a~+(m, up) a~+(-m, down), which is 720 times the quasispin
// raising operator Q+ (N_m N_-m = 720).
Vector apply_pair_creation(const Vector& v);

// Integral part of <bra|op|ket>: sum over the bra's determinants D of bra_D w_D (op ket)_D
// without the factor of op.
mpz_class matrix_element(const Vector& bra, const OneBody& op, const Vector& ket);
// (op v)_D for the determinant D alone, without the factor of op.
mpz_class component(const OneBody& op, const Vector& v, Det d);

// <a|b> with the weights of the scaled determinants.
mpz_class inner(const Vector& a, const Vector& b);

// L+ and S+ (integral in the scaled basis).
const OneBody& raise_l();
const OneBody& raise_s();
// Components U(k)_q of the unit tensor (<f||u(k)||f> = 1, phase (-1)^(l-m)), 0 <= k <= 6.
const OneBody& unit_tensor(int k, int q);
// Components V(11)_(qs, ql) = s_qs u(1)_ql summed over the electrons.
const OneBody& double_tensor(int qs, int ql);

// Divides by the gcd of the coefficients and makes the first non-zero one (in mask order)
// positive; returns the sign that was applied.
int make_primitive(Vector& v);

}  // namespace quorvel::tablegen
