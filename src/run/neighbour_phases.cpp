// Where the run phase meets the setup, symmetry and magnetic phases. Each link is one small
// function, so that the phase it calls joins here alone.
#include "magnetic/magnetic.hpp"
#include "run/run_steps.hpp"

namespace quorvel::run {

// Number of ligands of the setup. The setup phase fills the ligand types of ligands 1 to
// NLIG (each at least 1) and leaves the rest of LTYP zero.
std::int64_t ligand_count(const std::int64_t* LTYP) {
  std::int64_t n = 0;
  while (n < NLIGMAX && LTYP[n] != 0) ++n;
  return n;
}

// The orientation check of the molecule's principal axis against the metal z axis
// (setup phase). Until it is linked here the orientation is taken as given.
void check_orientation() {}

// The symmetry labels of the levels (SYMLAB of the symmetry phase), called with VR2, VC,
// NBAS, J2BAS, M2BAS, the leading dimension 3500, NPGRP, the label and product tables, W
// (absolute, ascending) and CFREAL. It may rotate degenerate pairs of VR2 or VC in place.
// Until it is linked here the levels stay unlabelled.
void label_levels(const RunArrays&, const HandOverHead&, std::int64_t) {}

// The four-character label of level L (blank when unlabelled).
std::string level_label(std::int64_t) { return "    "; }

// True when the product of the ground level's representation with the level's contains one
// of the group's flagged representations (product tables of the symmetry phase).
bool product_flag(std::int64_t, const std::string&, const std::string&) { return false; }

// The magnetic part: VLSETUP, which calls VLECK, with VLEC(1..3), WKLA, NLA, WKMU1, NLCMU,
// W (energies above the ground state), 3500, VC, VR2, K, NK, T, NTEMP, WKMU2, WKXTL, NXTL,
// HPACK, NPACK, NBAS, IROW, NII, JCOL, NII, LATT, AXMAT, CFREAL, MOLS, GTEN. It reads the
// moment records that follow the matrices on channel 2. A run file without a TEMP line is
// passed as NTEMP = kNoTempLine, without a VLEC line as VLEC = kNoVlecLine (the default of
// the settings), without a MOLS line as MOLS = 0, so that the magnetic part refuses them.
void run_magnetic_part(const RunSettings& s, const HandOverHead& h, const RunArrays& a) {
  const std::int64_t NTEMP = s.T_reserved ? s.NTEMP : magnetic::kNoTempLine;
  const std::int64_t NK = s.K_reserved ? s.NK : 0;
  magnetic::VLSETUP(s.VLEC[0], s.VLEC[1], s.VLEC[2], a.WKLA, NLA, a.WKMU1, NLCMU, a.W, NBMAX,
                    a.VC, a.VR2, s.K.data(), NK, s.T.data(), NTEMP, a.WKMU2, a.WKXTL, NXTL,
                    a.HPACK, h.NPACK, h.NBAS, a.IROW, NII, a.JCOL, NII, s.LATT, h.AXMAT.data(),
                    h.CFREAL, s.MOLS, s.GTEN);
}

}  // namespace quorvel::run
