// Free-ion, ligand and crystal-field parameters and their listings.
#include <cmath>
#include <string>

#include "io/channels.hpp"
#include "io/fortran_format.hpp"
#include "run/run_steps.hpp"

namespace quorvel::run {

namespace {

void blank_lines(int n) {
  for (int k = 0; k < n; ++k) io::write_record(io::kOutput, "");
}

// P[3] is ZETA before the hole sign, because form_parameters applies that sign only after this
// block is written, so the listing always shows ZETA unsigned.
void write_free_ion_block(const std::vector<double>& P) {
  static const io::Format f("(4F12.3)");
  blank_lines(1);
  io::write_record(io::kOutput, std::string(39, '_'));
  blank_lines(1);
  io::write_record(io::kOutput, " ELECTRON REPULSION AND SPIN-ORBIT PARAMETERS ");
  blank_lines(1);
  io::write_record(io::kOutput, "       E1          E2          E3         ZETA");
  io::write_formatted(io::kOutput, f, {P[0], P[1], P[2], P[3]});
  blank_lines(3);
}

void write_slater_block(const std::array<double, 3>& F) {
  static const io::Format f("(3F12.3)");
  blank_lines(1);
  io::write_record(io::kOutput, "       F2          F4          F6");
  io::write_formatted(io::kOutput, f, {F[0], F[1], F[2]});
  blank_lines(1);
}

// e(sigma), e(pi x), e(pi y) of every ligand, from its type.
void write_ligand_block(const std::vector<double>& P, const std::int64_t* LTYP,
                        std::int64_t NLIG) {
  static const io::Format f("('LIGAND NR',I5,1X,3F10.4)");
  RunStatics& st = statics();
  blank_lines(2);
  io::write_record(io::kOutput, std::string(39, '_'));
  blank_lines(1);
  io::write_record(io::kOutput, " ANGULAR OVERLAP PARAMETERS FOR INDIVIDUAL LIGANDS");
  blank_lines(2);
  io::write_record(io::kOutput, "                E(SIGMA)   E(PIX)    E(PIY) ");
  blank_lines(1);
  for (std::int64_t i = 0; i < NLIG; ++i) {
    const auto t = static_cast<std::size_t>(LTYP[i]);
    // Ligand type t takes P[3t+1..3t+3], the same stretch form_crystal_field reads as P(4+j); type
    // 2, for example, takes P[7], P[8], P[9]. These per-ligand values must be filled before
    // write_overlap_table reads them.
    st.ESIGL[i] = P[3 * t + 1];
    st.EPIXL[i] = P[3 * t + 2];
    st.EPIYL[i] = P[3 * t + 3];
    io::write_formatted(io::kOutput, f, {i + 1, st.ESIGL[i], st.EPIXL[i], st.EPIYL[i]});
  }
}

// AOMF(m, b, i) at [(m-1) + 7*(b-1) + 21*(i-1)].
double& aomf(double* AOMF, std::int64_t m, std::int64_t b, std::int64_t i) {
  // m runs fastest over the seven orbitals, then the three bond kinds, then the ligands; m = 2, b
  // = 3, i = 2 gives index 1 + 14 + 21 = 36.
  return AOMF[(m - 1) + 7 * (b - 1) + 21 * (i - 1)];
}

// The ligand and bond headers and the seven orbital rows of an angular table.
void write_orbital_table(double* AOMF, std::int64_t NLIG) {
  const std::string n = std::to_string(NLIG);
  const std::string reps = NLIG > 0 ? "," + n + "(" : "";
  const std::string close = NLIG > 0 ? ")" : "";
  // The repeat count is NLIG, so three ligands give "(5X,3(13X,'LIGAND',I2,9X))". Each group is 30
  // columns wide, matching the 3F10.4 of a row. With no ligands the formats reduce to "(5X)" and
  // "(I5)".
  const io::Format ligands("(5X" + (NLIG > 0 ? reps + "13X,'LIGAND',I2,9X" + close : "") + ")");
  const io::Format bonds("(5X" + (NLIG > 0 ? reps + "'    SIGMA     PIX       PIY   '" + close : "") + ")");
  const io::Format row("(I5" + (NLIG > 0 ? reps + "3F10.4" + close : "") + ")");
  std::vector<io::Value> items;
  for (std::int64_t i = 1; i <= NLIG; ++i) items.emplace_back(i);
  io::write_formatted(io::kOutput, ligands, items);
  io::write_formatted(io::kOutput, bonds, {});
  for (std::int64_t m = 1; m <= 7; ++m) {
    items.clear();
    items.emplace_back(m);
    // Within a row the items run ligand by ligand, sigma, pi x, pi y, in the order the 3F10.4
    // groups expect.
    for (std::int64_t i = 1; i <= NLIG; ++i)
      for (std::int64_t b = 1; b <= 3; ++b) items.emplace_back(aomf(AOMF, m, b, i));
    io::write_formatted(io::kOutput, row, items);
  }
}

constexpr const char* kOrbitalKey = "F-ORBITALS 1: Ml=0 2/3: Ml=|1| 4/5: Ml=|2| 6/7: Ml=|3| ";

void write_angular_table(double* AOMF, std::int64_t NLIG) {
  blank_lines(2);
  io::write_record(io::kOutput, std::string(41, '_'));
  blank_lines(2);
  io::write_record(io::kOutput, "ANGULAR PART OF THE OVERLAP INTEGRAL");
  io::write_record(io::kOutput, kOrbitalKey);
  blank_lines(1);
  write_orbital_table(AOMF, NLIG);
}

// S = (angular part)^2 times the ligand's parameter of the bond kind, in place.
void write_overlap_table(double* AOMF, std::int64_t NLIG) {
  const RunStatics& st = statics();
  for (std::int64_t i = 1; i <= NLIG; ++i) {
    const double e[3] = {st.ESIGL[i - 1], st.EPIXL[i - 1], st.EPIYL[i - 1]};
    for (std::int64_t m = 1; m <= 7; ++m)
      for (std::int64_t b = 1; b <= 3; ++b) {
        double& x = aomf(AOMF, m, b, i);
        // AOMF is overwritten in place, so the angular table must be written before this. Anything
        // reading AOMF later sees S, not the angular part.
        x = x * x * e[b - 1];
      }
  }
  blank_lines(1);
  io::write_record(io::kOutput, std::string(40, '_'));
  blank_lines(2);
  io::write_record(io::kOutput, "OVERLAP INTEGRAL S = S(ANGULAR PART)^2*AOM PARAMETERS");
  io::write_record(io::kOutput, kOrbitalKey);
  blank_lines(1);
  write_orbital_table(AOMF, NLIG);
}

// B(K,Q) = sum over the ligand parameters of CFCOEF(KQ, j) P(4+j); a parameter that is
// exactly zero is left out.
void form_crystal_field(const RunSettings& s, const HandOverHead& h) {
  RunStatics& st = statics();
  st.BKQR.fill(0.0);
  st.BKQI.fill(0.0);
  for (std::int64_t kq = 1; kq <= kComponents; ++kq) {
    if (h.KQZERO[kq - 1]) continue;
    std::complex<double> b = 0.0;
    for (std::int64_t j = 1; j <= 3 * s.NT; ++j) {
      const double p = s.P[static_cast<std::size_t>(3 + j)];
      if (p == 0.0) continue;
      // CFCOEF is stored with kq fastest, kComponents rows per ligand parameter j.
      b += h.CFCOEF[static_cast<std::size_t>((kq - 1) + (j - 1) * kComponents)] * p;
    }
    st.BKQR[kq - 1] = b.real();
    st.BKQI[kq - 1] = b.imag();
  }
}

// E1, E2, E3 from the Slater integrals F2, F4, F6 (Racah's combinations for f electrons).
void convert_slater(RunSettings& s) {
  RunStatics& st = statics();
  const double F2 = s.P[0], F4 = s.P[1], F6 = s.P[2];
  st.FSLAT = {F2, F4, F6};
  // With F2 = 1, F4 = F6 = 0 this gives E1 = 70/9 ≈ 7.778, E2 = 1/9 ≈ 0.111 and E3 = 5/3 ≈ 1.667.
  // FSLAT keeps the inputs for the Slater block.
  s.P[0] = (70.0 * F2 + 231.0 * F4 + 2002.0 * F6) / 9.0;
  s.P[1] = (F2 - 3.0 * F4 + 7.0 * F6) / 9.0;
  s.P[2] = (5.0 * F2 + 6.0 * F4 - 91.0 * F6) / 3.0;
}

// Parameters below 0.75 cm-1 are set to zero; the table lists them before the hole sign.
void cut_and_list_crystal_field(const HandOverHead& h, std::int64_t PRTL, double HSIGN) {
  static const io::Format real_row("(I5,I6,25X,F10.2)");
  static const io::Format complex_row("(I5,I6,19X,2F10.2)");
  RunStatics& st = statics();
  // Only the heading and rows depend on PRTL; the cut and the hole sign below are applied whether
  // or not the table is printed.
  if (PRTL > 0) {
    blank_lines(4);
    io::write_record(io::kOutput, std::string(37, '_'));
    io::write_record(io::kOutput, " CALCULATED CRYSTAL FIELD PARAMETERS ");
    blank_lines(1);
    io::write_record(io::kOutput, "    K     Q      COEFFICIENT FOR Y(K,Q) TERM IN THE POTENTIAL ");
  }
  for (std::int64_t kq = 1; kq <= kComponents; ++kq) {
    if (h.KQZERO[kq - 1]) continue;
    double& re = st.BKQR[kq - 1];
    double& im = st.BKQI[kq - 1];
    if (std::abs(im) < 0.75) im = 0.0;
    // The cut acts on the parts separately and before listing: a real part of 0.6 is listed as 0
    // and enters the Hamiltonian as 0.
    if (std::abs(re) < 0.75) re = 0.0;
    const std::int64_t K = rank_of(kq), Q = component_of(kq);
    if (PRTL > 0) {
      // Components with Q = 0, and every component of a real field, list only the real part.
      if (h.CFREAL == 1 || Q == 0)
        io::write_formatted(io::kOutput, real_row, {K, Q, re});
      else
        io::write_formatted(io::kOutput, complex_row, {K, Q, re, im});
    }
    // The sign is applied after the row is written, so the table shows values before the hole
    // rule.
    re *= HSIGN;
    im *= HSIGN;
  }
}

}  // namespace

void form_parameters(RunSettings& s, const HandOverHead& h, const RunArrays& a,
                     std::int64_t NLIG) {
  RunStatics& st = statics();
  // The orientation check runs only when levels are labelled and NPGRP is above 2.
  if (st.LSYML && s.NPGRP > 2) check_orientation();
  // P[0..3] are taken from FIPAR here, replacing whatever the run file reading left in them.
  for (std::size_t b = 0; b < 4; ++b) s.P[b] = st.FIPAR[b];
  io::write_list(8, {s.NTEMP});
  form_crystal_field(s, h);
  // E1, E2 and E3 replace the Slater integrals in P[0..2] only after the crystal field is formed,
  // which reads P[4] onward and so is unaffected by the order.
  if (s.EORF != 0) convert_slater(s);
  write_free_ion_block(s.P);
  if (s.EORF == 1) write_slater_block(st.FSLAT);
  write_ligand_block(s.P, a.LTYP, NLIG);
  write_angular_table(a.AOMF, NLIG);
  write_overlap_table(a.AOMF, NLIG);
  // Hole rule: more than half-filled shells take the tables of 14-N electrons, with the
  // one-electron operators (spin-orbit coupling and crystal field) of opposite sign.
  const double HSIGN = h.NCONF > 2 * h.LQN + 1 ? -1.0 : 1.0;
  // ZETA receives the sign here, after the free-ion listing, and assemble_hamiltonian reads the
  // signed P[3] for its record.
  s.P[3] *= HSIGN;
  cut_and_list_crystal_field(h, a.PRTL, HSIGN);
}

}  // namespace quorvel::run
