// MPROG: the run phase as a sequence of its steps.
#include "run/run.hpp"

#include <new>

#include "io/run_stop.hpp"
#include "run/run_steps.hpp"

namespace quorvel::run {

namespace {

// Judd-Ofelt intensity parameters Omega2, Omega4, Omega6 (cm2) at program start, by the
// number of f electrons.
constexpr std::array<std::array<double, 3>, 13> kOmegaAtStart{{
    {1.868e-24, 3.996e-24, 1.061e-23},
    {1.078e-24, 2.014e-24, 4.529e-24},
    {9.44e-25, 1.322e-24, 2.486e-24},
    {6.32e-25, 1.012e-24, 1.91e-24},
    {5.61e-25, 8.67e-25, 1.58e-24},
    {4.44e-25, 6.51e-25, 1.119e-24},
    {3.46e-25, 4.8e-25, 7.74e-25},
    {6.6e-25, 1.02e-24, 1.865e-24},
    {4.77e-25, 6.86e-25, 1.159e-24},
    {3.87e-25, 5.3e-25, 8.46e-25},
    {3.75e-25, 5.06e-25, 7.98e-25},
    {3.68e-25, 4.93e-25, 7.71e-25},
    {3.09e-25, 3.97e-25, 5.87e-25},
}};

// The steps of the run phase, from the head records to the magnetic part.
void run_steps(const RunArrays& a) {
  const HandOverHead h = read_head_records();
  RunSettings s = read_run_file(h.NCONF);
  const std::int64_t NLIG = ligand_count();
  check_ligand_types(s, NLIG, a.LTYP);
  form_parameters(s, h, a, NLIG);
  assemble_hamiltonian(s, h, a);
  diagonalise(h, a);
  const std::vector<double> JP = j_projections(h, a);
  set_dominant_multiplets(JP, h.NBAS);
  write_eigenvectors(s, h, a);
  write_level_list(s, h, a, JP);
  if (s.MAGN != 0) run_magnetic_part(s, h, a);
}

}  // namespace

RunStatics& statics() {
  static RunStatics s;
  static const bool at_start = (s.OMEGA = kOmegaAtStart, true);
  (void)at_start;
  return s;
}

void reset_run_state() {
  RunStatics& s = statics();
  s.OMEGA = kOmegaAtStart;
  s.REFIND = 1.8;
  s.FIPAR.fill(0.0);
  s.LSYML = false;
  s.FSLAT.fill(0.0);
  s.BKQR.fill(0.0);
  s.BKQI.fill(0.0);
  s.ESIGL.fill(0.0);
  s.EPIXL.fill(0.0);
  s.EPIYL.fill(0.0);
  s.JDOM.fill(0);
  s.XINT.fill(0.0);
  s.LEVGRP.fill(0);
}

void MPROG(double* HR, double* HI, double* VR, double* VI, double* HPACK, double* VR2, double* W,
           std::complex<double>* VC, double* WKLA, double* WKMU1, double* WKMU2, double* WKXTL,
           std::int64_t* IROW, std::int64_t* JCOL, std::int64_t* J2BAS, std::int64_t* M2BAS,
           std::int64_t& PRTL, double* AOMF, std::int64_t* LTYP) {
  const RunArrays a{HR,   HI,    VR,    VI,    HPACK, VR2,   W,     VC,   WKLA, WKMU1,
                    WKMU2, WKXTL, IROW, JCOL, J2BAS, M2BAS, PRTL, AOMF, LTYP};
  // The run phase's own reservations end the run with their line (P, T, K, UK2 to UK6, the
  // solver's WORK, RWORK and IWORK, JP); the smaller lists without a name of their own (sort
  // order, intensity vectors, labels, listing lines) count as its work storage.
  try {
    run_steps(a);
  } catch (const std::bad_alloc&) {
    io::allocation_error_stop("MPROG", "WORK");
  }
}

}  // namespace quorvel::run
