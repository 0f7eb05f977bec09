// Where the run phase meets the setup, symmetry and magnetic phases.
#include <vector>

#include "magnetic/magnetic.hpp"
#include "run/run_steps.hpp"
#include "setup/setup.hpp"
#include "symmetry/symmetry.hpp"

namespace quorvel::run {

namespace {

// The level labels and the product tables that the labelling call fills (static storage of
// the run phase, kept until the level list is written).
struct LabelTables {
  std::vector<char> LEVIRR = std::vector<char>(static_cast<std::size_t>(4 * NBMAX), ' ');
  std::vector<std::int64_t> IPRDTB = std::vector<std::int64_t>(symmetry::kProductTableSize);
  std::vector<std::int64_t> IPRDSG = std::vector<std::int64_t>(symmetry::kFlagTableSize);
};

LabelTables& label_tables() {
  static LabelTables t;
  return t;
}

}  // namespace

std::int64_t ligand_count() { return setup::setup_state().NLIG; }

void check_orientation() { setup::ORIENT(); }

void label_levels(const RunArrays& a, const HandOverHead& h, std::int64_t NPGRP) {
  symmetry::check_point_group(NPGRP);
  LabelTables& t = label_tables();
  symmetry::SYMLAB(a.VR2, a.VC, h.NBAS, a.J2BAS, a.M2BAS, NBMAX, NPGRP, t.LEVIRR.data(),
                   t.IPRDTB.data(), t.IPRDSG.data(), a.W, h.CFREAL);
}

std::string level_label(std::int64_t L) {
  return std::string(label_tables().LEVIRR.data() + 4 * (L - 1), 4);
}

bool product_flag(std::int64_t NPGRP, const std::string& ground, const std::string& level) {
  const LabelTables& t = label_tables();
  return symmetry::level_product_flag(t.IPRDTB.data(), t.IPRDSG.data(), NPGRP,
                                      symmetry::representation_index(NPGRP, ground),
                                      symmetry::representation_index(NPGRP, level));
}

void write_labelled_header(std::int64_t NCONF) { symmetry::write_labelled_level_header(NCONF); }

void write_labelled_row(std::int64_t L, const std::string& label, bool flag, double FINT,
                        double W_abs, double W_rel, const double* JPROW) {
  symmetry::write_labelled_level_row(L, label, flag, FINT, W_abs, W_rel, JPROW);
}

// Lines that the run file never gave reach the magnetic part as its "not given" values, so
// that it refuses the calculation with its own line.
void run_magnetic_part(const RunSettings& s, const HandOverHead& h, const RunArrays& a) {
  const bool vlec = s.VLEC_read;
  const double V1 = vlec ? s.VLEC[0] : magnetic::kNoVlecLine;
  const double V2 = vlec ? s.VLEC[1] : magnetic::kNoVlecLine;
  const double V3 = vlec ? s.VLEC[2] : magnetic::kNoVlecLine;
  const std::int64_t NTEMP = s.T_reserved ? s.NTEMP : magnetic::kNoTempLine;
  const std::int64_t MOLS = s.MOLS_read ? s.MOLS : magnetic::kNoMolsLine;
  magnetic::VLSETUP(V1, V2, V3, a.WKLA, NLA, a.WKMU1, NLCMU, a.W, NBMAX, a.VC, a.VR2,
                    s.K.data(), s.NK, s.T.data(), NTEMP, a.WKMU2, a.WKXTL, NXTL, a.HPACK, h.NPACK,
                    h.NBAS, a.IROW, NII, a.JCOL, NII, s.LATT, h.AXMAT.data(), h.CFREAL, MOLS,
                    s.GTEN);
}

}  // namespace quorvel::run
