// The rotation of a degenerate pair of eigenvectors in C4h and C3i: within the pair the two
// vectors are turned so that the second one has no (real) component on the dominant state
// and the first one takes all of it, theta = arctan(second / first).
#include <cmath>
#include <complex>

#include "algebra/lapack.hpp"
#include "symmetry/labelling_frame.hpp"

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
  // x := c x + s y, y := c y - s x on the columns j and j+1.
  if (call.CFREAL == 1) {
    algebra::DROT(call.NBAS, call.VR2 + (j - 1) * call.LD, 1, call.VR2 + j * call.LD, 1, c, s);
  } else {
    algebra::ZDROT(call.NBAS, call.VC + (j - 1) * call.LD, 1, call.VC + j * call.LD, 1, c, s);
  }
}

}  // namespace quorvel::symmetry::detail
