// Listing layouts: the parameter listings, the eigenvector notice and heading, the plain
// level list and the channel-9 record, for a three-state model whose Hamiltonian is
// diagonal (spin-orbit record 1, -1, 0.5 with ZETA = 100), one ligand and one crystal-field
// component; the eigenvector blocks of the real and the complex problem; a setup without
// ligands; a failing eigen-solver.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include "io/fortran_format.hpp"
#include "run/run_harness.hpp"

namespace quorvel::run::testing {
namespace {

HandOver three_state_model() {
  HandOver h;
  h.NCONF = 2;
  h.NBAS = 3;
  h.J2BAS = {2, 2, 2};
  h.M2BAS = {2, 0, -2};
  h.SO = h.zero();
  h.SO[packed_index(1, 1)] = 1.0;
  h.SO[packed_index(2, 2)] = -1.0;
  h.SO[packed_index(3, 3)] = 0.5;
  h.LTYP = {1};
  h.PRTL = 1;
  for (int m = 1; m <= 7; ++m) {
    h.AOMF[static_cast<std::size_t>(m - 1)] = 0.1 * m;       // sigma
    h.AOMF[static_cast<std::size_t>(m - 1 + 7)] = 0.05 * m;  // pi x
  }
  h.set_components({2});
  h.CFCOEF[1] = 0.5;  // B(2,0) = 0.5 e(sigma)
  return h;
}

// Expected text written from the line layouts of the listings (field by field).
TEST(Listings, ParametersNoticeAndLevelList) {
  const RunResult r =
      run_mprog(three_state_model(), "NVEC 0\nRACA 0 0 0 100\nESIG 10.\nEPIX 2.\nEPIY 1.\n");
  ASSERT_EQ(r.status, 0) << r.output;
  const std::string expected =
      "\n"
      "_______________________________________\n"
      "\n"
      " ELECTRON REPULSION AND SPIN-ORBIT PARAMETERS \n"
      "\n"
      "       E1          E2          E3         ZETA\n"
      "       0.000       0.000       0.000     100.000\n"
      "\n"
      "\n"
      "\n"
      "\n"
      "\n"
      "_______________________________________\n"
      "\n"
      " ANGULAR OVERLAP PARAMETERS FOR INDIVIDUAL LIGANDS\n"
      "\n"
      "\n"
      "                E(SIGMA)   E(PIX)    E(PIY) \n"
      "\n"
      "LIGAND NR    1    10.0000    2.0000    1.0000\n"
      "\n"
      "\n"
      "_________________________________________\n"
      "\n"
      "\n"
      "ANGULAR PART OF THE OVERLAP INTEGRAL\n"
      "F-ORBITALS 1: Ml=0 2/3: Ml=|1| 4/5: Ml=|2| 6/7: Ml=|3| \n"
      "\n"
      "                  LIGAND 1\n"
      "         SIGMA     PIX       PIY   \n"
      "    1    0.1000    0.0500    0.0000\n"
      "    2    0.2000    0.1000    0.0000\n"
      "    3    0.3000    0.1500    0.0000\n"
      "    4    0.4000    0.2000    0.0000\n"
      "    5    0.5000    0.2500    0.0000\n"
      "    6    0.6000    0.3000    0.0000\n"
      "    7    0.7000    0.3500    0.0000\n"
      "\n"
      "________________________________________\n"
      "\n"
      "\n"
      "OVERLAP INTEGRAL S = S(ANGULAR PART)^2*AOM PARAMETERS\n"
      "F-ORBITALS 1: Ml=0 2/3: Ml=|1| 4/5: Ml=|2| 6/7: Ml=|3| \n"
      "\n"
      "                  LIGAND 1\n"
      "         SIGMA     PIX       PIY   \n"
      "    1    0.1000    0.0050    0.0000\n"
      "    2    0.4000    0.0200    0.0000\n"
      "    3    0.9000    0.0450    0.0000\n"
      "    4    1.6000    0.0800    0.0000\n"
      "    5    2.5000    0.1250    0.0000\n"
      "    6    3.6000    0.1800    0.0000\n"
      "    7    4.9000    0.2450    0.0000\n"
      "\n"
      "\n"
      "\n"
      "\n"
      "_____________________________________\n"
      " CALCULATED CRYSTAL FIELD PARAMETERS \n"
      "\n"
      "    K     Q      COEFFICIENT FOR Y(K,Q) TERM IN THE POTENTIAL \n"
      "    2     0                               5.00\n"
      "\n"
      "\n"
      "\n"
      " EIGENVECTORS HAVE BEEN CALCULATED BUT ARE NOT LISTED  \n"
      "\n"
      "_____________________________________\n"
      "\n"
      " ALL EIGENVECTORS CALCULATED\n"
      "\n"
      "  \n"
      "\n"
      "_____________________________\n"
      "\n"
      " EIGENVALUES \n"
      "\n"
      "\n"
      " LEVEL   INTEN.       ENERGY     RELATIVE ENERGY              J PROJECTION 2J\n"
      "\n"
      "                                              0      1      2      3      4      5      6      7      8      9     10\n"
      "                                             11     12\n"
      "    3   0.0000          100.00         200.   0.00   1.00   0.00   0.00   0.00   0.00   0.00   0.00   0.00   0.00   0.00   0.00   0.00\n"
      "    2   0.0000           50.00         150.   0.00   1.00   0.00   0.00   0.00   0.00   0.00   0.00   0.00   0.00   0.00   0.00   0.00\n"
      "    1   0.0000         -100.00           0.   0.00   1.00   0.00   0.00   0.00   0.00   0.00   0.00   0.00   0.00   0.00   0.00   0.00\n";
  EXPECT_EQ(r.output, expected);
  EXPECT_EQ(r.ch9,
            "        3\n"
            "         100.00\n"
            "          50.00\n"
            "        -100.00\n");
}

// A setup without ligands: the headings of the ligand, angular and overlap tables, with no
// ligand rows and orbital rows holding only their number.
TEST(Listings, NoLigands) {
  HandOver h = three_state_model();
  h.LTYP.clear();
  const RunResult r = run_mprog(h, "RACA 0 0 0 100\n");
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(r.output.find("LIGAND NR"), std::string::npos);
  EXPECT_NE(r.output.find("                E(SIGMA)   E(PIX)    E(PIY) \n\n\n\n"),
            std::string::npos);
  EXPECT_NE(r.output.find("ANGULAR PART OF THE OVERLAP INTEGRAL\n"
                          "F-ORBITALS 1: Ml=0 2/3: Ml=|1| 4/5: Ml=|2| 6/7: Ml=|3| \n"
                          "\n\n\n    1\n    2\n    3\n    4\n    5\n    6\n    7\n"),
            std::string::npos);
}

// The blocks of ten vectors: a header (text and vector numbers), then one row per basis state
// holding its number, 2J, 2MJ and the coefficients; the expected rows are formatted here from
// the vectors the run left, with the layouts of the real and the complex problem.
TEST(Listings, EigenvectorBlocks) {
  for (const std::int64_t cfreal : {1, 2}) {
    HandOver h = f1_hand_over();
    h.CFREAL = cfreal;
    h.set_components({3});
    h.CF_real[3] = h.zero();
    h.CF_imag[3] = h.zero();
    // (2,1)-like couplings between neighbouring MJ of J = 7/2 split the degeneracy.
    for (std::int64_t i = 2; i <= 8; ++i) {
      h.CF_real[3][packed_index(i, i - 1)] = 0.1 * static_cast<double>(i);
      h.CF_imag[3][packed_index(i, i - 1)] = 0.05 * static_cast<double>(i);
    }
    h.CFCOEF[2] = cfreal == 1 ? std::complex<double>(1.0, 0.0) : std::complex<double>(1.0, 1.0);
    h.LTYP = {1};
    const RunResult r = run_mprog(h, "NVEC 1\nRACA 0 0 0 100\nESIG 30.\n");
    ASSERT_EQ(r.status, 0) << r.output;
    const io::Format real_header("(/,A18,10(I6,4X),/)"), complex_header("(/,A18,10(I12,9X),/)");
    const io::Format real_row("(3I6,10F10.4)"), complex_row("(3I6,10(2F10.4,1X))");
    std::string expected = "\n" + std::string(37, '_') + "\n\n ALL EIGENVECTORS CALCULATED\n\n";
    for (std::int64_t first = 1; first <= 14; first += 10) {
      const std::int64_t last = std::min<std::int64_t>(first + 9, 14);
      std::vector<io::Value> head{io::Value("    NR   2J    2MJ")};
      for (std::int64_t j = first; j <= last; ++j) head.emplace_back(j);
      io::Format const& hf = cfreal == 1 ? real_header : complex_header;
      hf.render(head, expected);
      for (std::int64_t k = 1; k <= 14; ++k) {
        std::vector<io::Value> row{k, h.J2BAS[static_cast<std::size_t>(k - 1)],
                                   h.M2BAS[static_cast<std::size_t>(k - 1)]};
        for (std::int64_t j = first; j <= last; ++j) {
          const auto at = static_cast<std::size_t>((k - 1) + (j - 1) * 14);
          if (cfreal == 1) {
            row.emplace_back(r.VR2[at]);
          } else {
            row.emplace_back(r.VC[at].real());
            row.emplace_back(r.VC[at].imag());
          }
        }
        (cfreal == 1 ? real_row : complex_row).render(row, expected);
      }
    }
    const std::size_t begin = r.output.find("\n" + std::string(37, '_') + "\n\n ALL EIGENVECTORS");
    const std::size_t end = r.output.find("  \n\n" + std::string(29, '_'));
    ASSERT_NE(begin, std::string::npos);
    ASSERT_NE(end, std::string::npos);
    EXPECT_EQ(r.output.substr(begin + 1, end - begin - 1), expected.substr(1)) << "CFREAL " << cfreal;
  }
}

// A solver that reports a failure: its status on the last line, no eigenvector heading and
// no level list, exit status 1.
TEST(Listings, SolverFailureEndsTheRun) {
  for (const std::int64_t cfreal : {1, 2}) {
    HandOver h = f1_hand_over();
    h.CFREAL = cfreal;
    // A damaged record: the iteration of the tridiagonal problem cannot converge.
    h.SO[packed_index(1, 1)] = std::numeric_limits<double>::infinity();
    h.SO[packed_index(3, 1)] = std::numeric_limits<double>::quiet_NaN();
    const RunResult r = run_mprog(h, "RACA 0 0 0 100\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(last_line(r.output).rfind(" ERROR: EIGENVALUE SOLVER FAILED, INFO = ", 0), 0u)
        << r.output;
    EXPECT_EQ(r.output.find("ALL EIGENVECTORS CALCULATED"), std::string::npos);
  }
}


// The Slater block: EORF 1 converts F2, F4, F6 to E1, E2, E3 and lists the values as entered;
// another non-zero EORF converts without the block.
TEST(Listings, SlaterBlock) {
  struct {
    const char* run;
    bool block;
  } const table[] = {{"EORF 1\nSCSZ 9. 0. 0. 0.\nESIG 10.\n", true},
                      {"EORF 2\nSCSZ 9. 0. 0. 0.\nESIG 10.\n", false}};
  for (const auto& t : table) {
    const RunResult r = run_mprog(three_state_model(), t.run);
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("       E1          E2          E3         ZETA\n"
                            "      70.000       1.000      15.000       0.000\n\n\n\n"),
              std::string::npos) << t.run;
    const std::string block =
        "\n       F2          F4          F6\n       9.000       0.000       0.000\n\n";
    EXPECT_EQ(r.output.find(block) != std::string::npos, t.block) << t.run;
  }
}

// A complex potential: rows of Q = 0 carry one number (I5 I6 25X F10.2), rows of Q > 0 the
// real and imaginary parts (I5 I6 19X 2F10.2); every component is listed before the hole sign.
TEST(Listings, ComplexCrystalFieldRows) {
  HandOver h = three_state_model();
  h.NCONF = 12;
  h.CFREAL = 2;
  h.set_components({2, 3, 16});
  h.CFCOEF[1] = 0.5;
  h.CFCOEF[2] = {0.25, -0.125};
  h.CFCOEF[15] = {-1.5, 2.0};
  const RunResult r = run_mprog(h, "ESIG 10.\n");
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("    K     Q      COEFFICIENT FOR Y(K,Q) TERM IN THE POTENTIAL \n"
                          "    2     0                               5.00\n"
                          "    2     1                         2.50     -1.25\n"
                          "    6     6                       -15.00     20.00\n"),
            std::string::npos)
      << r.output;
}

// Two ligands: the headers and rows of the angular tables are 30 columns per ligand.
TEST(Listings, TwoLigandColumns) {
  HandOver h = three_state_model();
  h.LTYP = {1, 1};
  const RunResult r = run_mprog(h, "ESIG 10.\n");
  ASSERT_EQ(r.status, 0) << r.output;
  const std::vector<std::string> l = lines_of(r.output);
  const auto header = std::find(l.begin(), l.end(), "ANGULAR PART OF THE OVERLAP INTEGRAL");
  ASSERT_NE(header, l.end());
  const std::string& ligands = *(header + 3);
  const std::string& bonds = *(header + 4);
  const std::string& row = *(header + 5);
  EXPECT_EQ(ligands.substr(18, 8), "LIGAND 1");  // columns 19 to 26
  EXPECT_EQ(ligands.substr(48, 8), "LIGAND 2");  // columns 49 to 56
  EXPECT_EQ(ligands.size(), 56u);                // the line ends after the last number
  EXPECT_EQ(bonds.substr(9, 5), "SIGMA");        // columns 10 to 14
  EXPECT_EQ(bonds.substr(39, 5), "SIGMA");       // columns 40 to 44
  ASSERT_EQ(row.size(), 65u);
  for (std::size_t c : {15u, 25u, 35u, 45u, 55u, 65u}) EXPECT_NE(row[c - 1], ' ') << c;
}

// A hand-over head whose counts lie outside the capacities is a failure of the file layer,
// before anything is stored: no configuration 14, no empty basis, no 2J above 25.
TEST(HandOverHead, CountsOutsideTheCapacities) {
  HandOver bad_conf = f1_hand_over();
  bad_conf.NCONF = 14;
  HandOver empty;
  empty.NBAS = 0;
  HandOver bad_j = f1_hand_over();
  bad_j.J2BAS[0] = 27;
  for (const HandOver& h : {bad_conf, empty, bad_j}) {
    const RunResult r = run_mprog(h, "RACA 0 0 0 100\n");
    EXPECT_EQ(r.status, 2) << r.output;
    EXPECT_NE(r.report.find("quorvel:"), std::string::npos) << r.report;
  }
}

}  // namespace
}  // namespace quorvel::run::testing
