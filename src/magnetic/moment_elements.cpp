// Matrix elements of the moment operators L and 2S between the eigenstates, from the sparse
// triplet records of the hand-over file. Each record group is one component of one operator:
// triplets (i, j, v) of its lower triangle, the NDIAG diagonal ones first. Components z and x
// are real symmetric (elements (i, j) and (j, i) both v); component y is stored divided by the
// imaginary unit: element (i, j) = i v, element (j, i) = -i v, no diagonal.
#include <cmath>
#include <span>
#include <string>

#include "io/channels.hpp"
#include "io/run_stop.hpp"
#include "magnetic/vleck_steps.hpp"

namespace quorvel::magnetic::detail {

namespace {

struct TripletList {
  std::int64_t ndiag = 0;
  std::int64_t ifirst = 1;
  std::int64_t ntrip = 0;
  const std::int64_t* row = nullptr;
  const std::int64_t* col = nullptr;
  const double* value = nullptr;
};

[[noreturn]] void bad_group(const std::string& why) {
  throw io::FileLayerError("hand-over file: moment record " + why);
}

// Reads one group of four records: head (NDIAG, IFIRST, NTRIP), rows, columns, values.
// The counts and indices are checked against the buffers and the eigenvector columns, so
// that a damaged file cannot make a read or an element access go out of bounds.
TripletList read_group(double* HPACK, std::int64_t NPACK, std::int64_t* IROW,
                       std::int64_t NIROW, std::int64_t* JCOL, std::int64_t NJCOL,
                       std::int64_t ldv) {
  TripletList t;
  {
    io::BinaryRecordReader head(io::kHandOver);
    t.ndiag = head.get_int();
    t.ifirst = head.get_int();
    t.ntrip = head.get_int();
  }
  if (t.ntrip < 0 || t.ntrip > NIROW || t.ntrip > NJCOL || t.ntrip > NPACK)
    bad_group("holds more triplets than its buffers");
  if (t.ndiag < 0 || t.ndiag > t.ntrip || t.ifirst < 1 || t.ifirst > t.ntrip + 1)
    bad_group("head is inconsistent");
  const auto n = static_cast<std::size_t>(t.ntrip);
  io::BinaryRecordReader(io::kHandOver).get(std::span<std::int64_t>(IROW, n));
  io::BinaryRecordReader(io::kHandOver).get(std::span<std::int64_t>(JCOL, n));
  io::BinaryRecordReader(io::kHandOver).get(std::span<double>(HPACK, n));
  for (std::size_t k = 0; k < n; ++k) {
    if (IROW[k] < 1 || IROW[k] > ldv || JCOL[k] < 1 || JCOL[k] > ldv)
      bad_group("names a state outside the basis");
  }
  t.row = IROW;
  t.col = JCOL;
  t.value = HPACK;
  return t;
}

// Re <b|O|a> with real eigenvectors (columns va, vb); sign -1 for the y component, whose
// result is the element divided by the imaginary unit.
double real_element(const TripletList& t, const double* va, const double* vb, double sign) {
  double s = 0.0;
  for (std::int64_t k = 0; k < t.ndiag; ++k) {
    const std::int64_t i = t.row[k] - 1;
    s += t.value[k] * va[i] * vb[i];
  }
  for (std::int64_t k = t.ifirst - 1; k < t.ntrip; ++k) {
    const std::int64_t i = t.row[k] - 1;
    const std::int64_t j = t.col[k] - 1;
    s += t.value[k] * (vb[i] * va[j] + sign * va[i] * vb[j]);
  }
  return s;
}

// Complex products written out as the plain formula of Fortran complex arithmetic.
struct Cplx {
  double re;
  double im;
};
inline Cplx conj_times(std::complex<double> x, std::complex<double> y) {
  const double xr = x.real(), xi = -x.imag(), yr = y.real(), yi = y.imag();
  return {xr * yr - xi * yi, xr * yi + xi * yr};
}
inline Cplx times(Cplx x, std::complex<double> y) {
  return {x.re * y.real() - x.im * y.imag(), x.re * y.imag() + x.im * y.real()};
}

// <b|O|a> for the real symmetric components z and x with complex eigenvectors.
Cplx complex_symmetric_element(const TripletList& t, const std::complex<double>* va,
                               const std::complex<double>* vb) {
  Cplx s{0.0, 0.0};
  for (std::int64_t k = 0; k < t.ndiag; ++k) {
    const std::int64_t i = t.row[k] - 1;
    const double v = t.value[k];
    const Cplx p = times(Cplx{v * vb[i].real(), v * -vb[i].imag()}, va[i]);
    s.re += p.re;
    s.im += p.im;
  }
  for (std::int64_t k = t.ifirst - 1; k < t.ntrip; ++k) {
    const std::int64_t i = t.row[k] - 1;
    const std::int64_t j = t.col[k] - 1;
    const double v = t.value[k];
    const Cplx x = conj_times(vb[i], va[j]);
    const Cplx y = conj_times(vb[j], va[i]);
    s.re += v * (x.re + y.re);
    s.im += v * (x.im + y.im);
  }
  return s;
}

// <b|O|a> for the imaginary component y with complex eigenvectors. The differences D are
// formed in double complex arithmetic; the product i v D and its addition to the running sum
// are carried out in IEEE binary128 and the new sum is rounded back to double after every
// step (accumulate_binary128).
Cplx complex_antisymmetric_element(const TripletList& t, const std::complex<double>* va,
                                   const std::complex<double>* vb) {
  double sre = 0.0, sim = 0.0;
  for (std::int64_t k = t.ifirst - 1; k < t.ntrip; ++k) {
    const std::int64_t i = t.row[k] - 1;
    const std::int64_t j = t.col[k] - 1;
    const Cplx x = conj_times(vb[i], va[j]);
    const Cplx y = conj_times(vb[j], va[i]);
    const double dre = x.re - y.re, dim = x.im - y.im;
    const double v = t.value[k];
    // (0 + i v) (dre + i dim) = (0 dre - v dim) + i (0 dim + v dre)
    sre = accumulate_binary128(sre, v, dim, dre, true);
    sim = accumulate_binary128(sim, v, dre, dim, false);
  }
  return {sre, sim};
}

// Elements of block q (component c) for b >= a.
void form_block(const MomentElements& m, const Eigenvectors& v, const TripletList& t, int q,
                int c) {
  for (std::int64_t a = 1; a <= m.nstat; ++a) {
    for (std::int64_t b = a; b <= m.nincl; ++b) {
      const std::int64_t at = m.at(q, b, a);
      if (v.cfreal == 1) {
        const double* va = v.vr2 + (a - 1) * v.ldv;
        const double* vb = v.vr2 + (b - 1) * v.ldv;
        m.re[at] = real_element(t, va, vb, c == 3 ? -1.0 : 1.0);
      } else {
        const std::complex<double>* va = v.vc + (a - 1) * v.ldv;
        const std::complex<double>* vb = v.vc + (b - 1) * v.ldv;
        const Cplx e = c == 3 ? complex_antisymmetric_element(t, va, vb)
                              : complex_symmetric_element(t, va, vb);
        m.re[at] = e.re;
        m.im[at] = e.im;
      }
    }
  }
}

// The elements above the diagonal of the thermally considered square, from M(b, a) =
// conj(M(a, b)); rows beyond NSTAT were formed directly.
void complete_block(const MomentElements& m, int q) {
  for (std::int64_t a = 2; a <= m.nstat; ++a) {
    for (std::int64_t b = 1; b <= a - 1; ++b) {
      m.re[m.at(q, b, a)] = m.re[m.at(q, a, b)];
      m.im[m.at(q, b, a)] = -m.im[m.at(q, a, b)];
    }
  }
}

}  // namespace

void form_moment_elements(const MomentElements& m, const Eigenvectors& v, std::int64_t mols,
                          double* HPACK, std::int64_t NPACK, std::int64_t* IROW,
                          std::int64_t NIROW, std::int64_t* JCOL, std::int64_t NJCOL) {
  for (int p = 1; p <= 2; ++p) {
    for (int c = 1; c <= 3; ++c) {
      // Every group is read, so that the hand-over file is left after the last one.
      const TripletList t = read_group(HPACK, NPACK, IROW, NIROW, JCOL, NJCOL, v.ldv);
      if (c <= mols) form_block(m, v, t, 3 * (p - 1) + c, c);
    }
  }
  for (int q = 1; q <= 6; ++q) complete_block(m, q);
}

namespace {

// The step as written: every operation in binary128.
double accumulate_literal(double s, double v, double d, double zero_factor, bool subtract) {
  const __float128 z = static_cast<__float128>(0.0) * zero_factor;
  const __float128 p = static_cast<__float128>(v) * d;
  return static_cast<double>(static_cast<__float128>(s) + (subtract ? z - p : z + p));
}

struct TwoTerms {
  double hi, lo;
};
inline TwoTerms two_sum(double a, double b) {
  const double s = a + b;
  const double bb = s - a;
  return {s, (a - (s - bb)) + (b - bb)};
}

}  // namespace

// The binary128 step computed exactly with double arithmetic where that is safe. A product
// of two doubles is exact in binary128, and the signed zero 0 x f changes a non-zero product
// not at all; so the step is round53(round113(s -+ v d)). That equals the single rounding
// r = fma(-+v, d, s) unless the exact sum lies within one binary128 unit of a midpoint
// between two doubles; the exact error of the fma (Boldo and Muller 2011) tells how far it
// lies, and near a midpoint, at a power of two, for tiny or non-finite values the step is
// done in binary128 as written.
double accumulate_binary128(double s, double v, double d, double zero_factor, bool subtract) {
  if (!(std::isfinite(s) && std::isfinite(v) && std::isfinite(d) && std::isfinite(zero_factor)))
    return accumulate_literal(s, v, d, zero_factor, subtract);
  if (v == 0.0 || d == 0.0) {  // a zero product: signed-zero arithmetic, exact in double
    const double z = 0.0 * zero_factor;
    return s + (subtract ? z - v * d : z + v * d);
  }
  const double a = subtract ? -v : v;
  const double r = std::fma(a, d, s);
  const double u1 = a * d;
  constexpr double kTiny = 0x1p-900, kHuge = 0x1p+1000;
  const double ar = std::fabs(r), au = std::fabs(u1);
  if (!(ar > kTiny && ar < kHuge && au > kTiny && au < kHuge))
    return accumulate_literal(s, v, d, zero_factor, subtract);
  int exponent = 0;
  if (std::frexp(ar, &exponent) == 0.5)  // a power of two: the midpoints differ on its sides
    return accumulate_literal(s, v, d, zero_factor, subtract);
  // a d + s = r + e exactly; e to double precision.
  const double u2 = std::fma(a, d, -u1);
  const TwoTerms alpha = two_sum(s, u2);
  const TwoTerms beta = two_sum(u1, alpha.hi);
  const double gamma = (beta.hi - r) + beta.lo;
  const double e = gamma + alpha.lo;
  const double half_ulp = 0.5 * (std::nextafter(ar, kHuge) - ar);
  if (std::fabs(std::fabs(e) - half_ulp) <= 0x1p-40 * half_ulp)
    return accumulate_literal(s, v, d, zero_factor, subtract);
  return r;
}

}  // namespace quorvel::magnetic::detail
