// The rotation of a degenerate pair of eigenvectors in C4h and C3i: within the pair the two
// vectors are turned so that the second one has no (real) component on the dominant state
// and the first one takes all of it, theta = arctan(second / first).
#include <cmath>
#include <complex>

#include "symmetry/labelling_frame.hpp"

// BLAS level-1 plane rotations (LP64 interface): x := c x + s y, y := c y - s x.
// TODO(lapack wrapper): call DROT/ZDROT through algebra/lapack.hpp once it provides them.
extern "C" {
void drot_(const int* n, double* x, const int* incx, double* y, const int* incy, const double* c,
           const double* s);
void zdrot_(const int* n, std::complex<double>* x, const int* incx, std::complex<double>* y,
            const int* incy, const double* c, const double* s);
}

namespace quorvel::symmetry::detail {

void rotate_pair(LabellingCall& call, std::int64_t j, std::int64_t kmax) {
  const std::size_t first = (kmax - 1) + (j - 1) * call.LD;
  const std::size_t second = first + call.LD;
  double a = 0.0;
  double b = 0.0;
  if (call.CFREAL == 1) {
    a = call.VR2[first];
    b = call.VR2[second];
  } else if (call.CFREAL == 2) {
    a = call.VC[first].real();
    b = call.VC[second].real();
  } else {
    return;
  }
  // Both components zero: the angle is undefined and the pair already has the wanted form.
  if (a == 0.0 && b == 0.0) return;
  // The arc tangent of the quotient (not atan2): theta stays within -pi/2 .. pi/2, and a zero
  // first component gives +-pi/2.
  const double theta = std::atan(b / a);
  const double c = std::cos(theta);
  const double s = std::sin(theta);
  const int n = static_cast<int>(call.NBAS);
  const int inc = 1;
  if (call.CFREAL == 1) {
    drot_(&n, call.VR2 + (j - 1) * call.LD, &inc, call.VR2 + j * call.LD, &inc, &c, &s);
  } else {
    zdrot_(&n, call.VC + (j - 1) * call.LD, &inc, call.VC + j * call.LD, &inc, &c, &s);
  }
}

}  // namespace quorvel::symmetry::detail
