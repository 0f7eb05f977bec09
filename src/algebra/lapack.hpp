// The LAPACK and BLAS routines the program calls, behind one wrapper.
//
// Storage: every matrix is column-major (Fortran order, first index fastest) with an
// explicit leading dimension: element (i, j), 1-based, of a matrix with leading dimension
// LDA stands at [(i-1) + (j-1)*LDA]. Complex values are std::complex<double> (real part
// first, as LAPACK's COMPLEX*16). Integers are 64-bit at this interface; they are narrowed
// to the library's 32-bit integers at the call, and a value that does not fit is refused.
//
// A solver status other than 0 is turned into a SolverFailure carrying LAPACK's INFO.
#pragma once

#include <complex>
#include <cstdint>
#include <stdexcept>

namespace quorvel::algebra {

// An eigen-solver reported a status other than 0 (INFO < 0: argument -INFO was illegal;
// INFO > 0: the divide-and-conquer iteration failed to converge).
class SolverFailure : public std::runtime_error {
 public:
  explicit SolverFailure(std::int64_t info)
      : std::runtime_error("eigenvalue solver failed"), info_(info) {}
  std::int64_t info() const { return info_; }

 private:
  std::int64_t info_;
};

// All eigenvalues (and, with JOBZ 'V', the eigenvectors) of the real symmetric N x N matrix A,
// of which the triangle named by UPLO ('L' lower, 'U' upper) is read. On return W(1..N) holds
// the eigenvalues in ascending order and, with JOBZ 'V', column j of A the orthonormal
// eigenvector of W(j). WORK has LWORK doubles (at least 2N^2+6N+1 with JOBZ 'V'), IWORK LIWORK
// integers (at least 5N+3). No size query is made by the callers of this program.
void DSYEVD(char JOBZ, char UPLO, std::int64_t N, double* A, std::int64_t LDA, double* W,
            double* WORK, std::int64_t LWORK, std::int64_t* IWORK, std::int64_t LIWORK);

// The same for a complex Hermitian matrix A: WORK has LWORK complex values (at least N^2+2N
// with JOBZ 'V'), RWORK LRWORK doubles (at least 2N^2+5N+1), IWORK LIWORK integers (at least
// 5N+3). Column j of A becomes the unit eigenvector of W(j); its overall phase is the
// library's.
void ZHEEVD(char JOBZ, char UPLO, std::int64_t N, std::complex<double>* A, std::int64_t LDA,
            double* W, std::complex<double>* WORK, std::int64_t LWORK, double* RWORK,
            std::int64_t LRWORK, std::int64_t* IWORK, std::int64_t LIWORK);

// Plane rotation of two real vectors of N elements with strides INCX, INCY:
// x := C x + S y, y := C y - S x.
void DROT(std::int64_t N, double* DX, std::int64_t INCX, double* DY, std::int64_t INCY, double C,
          double S);

// The same rotation, with real C and S, of two complex vectors.
void ZDROT(std::int64_t N, std::complex<double>* CX, std::int64_t INCX, std::complex<double>* CY,
           std::int64_t INCY, double C, double S);

// Threads of the eigen-solvers. When a solver call starts the wrapper sets the library's
// thread count to the cores this process may run on (its CPU affinity mask) less the other
// tasks that are runnable on the machine at that moment, at least 1: an OpenMP team that
// shares its cores with other work spends its time waiting for descheduled members. It is
// no more than a count the user set (OPENBLAS_NUM_THREADS, GOTO_NUM_THREADS or
// OMP_NUM_THREADS) and, under an address-space limit, than the room left holds for the
// library's buffers and the threads' stacks. DSYEVD and ZHEEVD with eigenvectors of the
// lower triangle are composed of the library's own steps, bit for bit its drivers at the
// same team, and the team follows the load between the steps. ZHEEVD's back-transformation
// with the minimal work list (one reflector at a time) runs in tiles of reflectors and
// column blocks on the program's work team, each block on one thread of the library: bit
// for bit the library's driver on one thread, whatever the team.
//
// The library (OpenBLAS) is loaded at the first call of any routine here. A call for which
// the address space holds not even the library or a team of one throws std::bad_alloc; a
// library that cannot be loaded is an io::FileLayerError.
//
// The largest team of the last solver call (0 before the first).
int solver_threads();

}  // namespace quorvel::algebra
