// The whole setup phase on real setup files: the record sequence on the hand-over channel
// for four geometries, from no ligand (every component flagged) to a low-symmetry complex
// with a complex potential and every component present.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "io/capacities.hpp"
#include "io/channels.hpp"
#include "io/large_array.hpp"
#include "io/run_stop.hpp"
#include "hand_over_reader.hpp"
#include "operators/operators.hpp"
#include "setup/setup.hpp"
#include "tables/table_writers.hpp"

namespace io = quorvel::io;
namespace qo = quorvel::operators;
using quorvel::test::HandOverFile;

namespace {

// A metal at the origin of a cubic cell of 10, an oxygen on its z axis at 2 and an atom
// along x that fixes the metal's xz plane (metal frame = crystal frame).
const std::string kHead =
    "TITLE F2 TEST\n"
    "CONF 2\n"
    "CELL 10.0 10.0 10.0 90.0 90.0 90.0\n"
    "MULT 1\n"
    "PR  0.0 0.0 0.0\n"
    "O   0.0 0.0 0.2\n"
    "X   0.1 0.0 0.0\n";

struct Geometry {
  const char* name;
  std::string setup;
  int records;
  std::int64_t CFREAL;
  std::vector<int> unflagged;  // components KQ = 2..16 with a record
};

void PrintTo(const Geometry& g, std::ostream* os) { *os << g.name; }

class SetupPhaseRecords : public ::testing::TestWithParam<Geometry> {
 protected:
  void SetUp() override {
    old_ = std::filesystem::current_path();
    dir_ = std::filesystem::temp_directory_path() /
           ("quorvel-rdset-" + std::to_string(::getpid()) + "-" + GetParam().name);
    std::filesystem::create_directories(dir_);
    std::filesystem::current_path(dir_);
    quorvel::setup::reset_setup_state();
    qo::reset_operators_state();
    ASSERT_TRUE(HPACK.reserve(quorvel::NPMAX) && IBAS.reserve(quorvel::NBMAX * 5) &&
                ISOL.reserve(quorvel::NCFMAX * 11) && ICFL.reserve(quorvel::NCFMAX * 11) &&
                IELL.reserve(quorvel::NELMAX * 21) && IROW.reserve(quorvel::NII) &&
                JCOL.reserve(quorvel::NII) && J2BAS.reserve(quorvel::NBMAX) &&
                M2BAS.reserve(quorvel::NBMAX) && AOMF.reserve(7 * 3 * 20) && LTYP.reserve(20));
  }
  void TearDown() override {
    io::close_all_channels();
    std::filesystem::current_path(old_);
    std::filesystem::remove_all(dir_);
  }

  std::int64_t PRTL = -1;
  io::LargeArray<double> HPACK, AOMF;
  io::LargeArray<std::int64_t> IBAS, ISOL, ICFL, IELL, IROW, JCOL, J2BAS, M2BAS, LTYP;

 private:
  std::filesystem::path old_, dir_;
};

TEST_P(SetupPhaseRecords, WritesTheRecordsOfItsGeometry) {
  const std::string_view f2 = quorvel::tables::table_text(2);
  if (f2.empty()) GTEST_SKIP() << "the f2 text is not in this build";
  std::ofstream("f_2.out", std::ios::binary) << f2;
  io::open_text_memory(io::kSetup, GetParam().setup);
  io::open_text_capture(io::kOutput);
  io::open_binary_scratch(io::kHandOver);
  qo::RDSET(HPACK.data(), IBAS.data(), ISOL.data(), ICFL.data(), IROW.data(), JCOL.data(),
            IELL.data(), J2BAS.data(), M2BAS.data(), PRTL, AOMF.data(), LTYP.data());
  EXPECT_EQ(PRTL, 0);
  const HandOverFile f = quorvel::test::read_hand_over();
  EXPECT_EQ(f.records, GetParam().records);
  EXPECT_EQ(f.NCONF, 2);
  EXPECT_EQ(f.TITLE.substr(0, 8), "F2 TEST ");
  EXPECT_EQ(f.NBAS, 91);
  EXPECT_EQ(f.CFREAL, GetParam().CFREAL);
  for (int kq = 2; kq <= 16; ++kq) {
    const bool present = std::count(GetParam().unflagged.begin(), GetParam().unflagged.end(), kq) > 0;
    EXPECT_EQ(f.KQZERO[kq - 1], present ? 0 : -1) << kq;
  }
  const quorvel::setup::SetupState& st = quorvel::setup::setup_state();
  for (int i = 0; i < 9; ++i) EXPECT_EQ(f.AXMAT[i], st.AXMAT[i]);
}

const std::vector<int> kAll{2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

INSTANTIATE_TEST_SUITE_P(
    Geometries, SetupPhaseRecords,
    ::testing::Values(
        Geometry{"NoLigands", kHead + "XREF 2 1 3\nEND\n", 30, 1, {}},
        // ligand on z with its x axis along the metal x axis: Q = 0 and Q = 2 (pi) terms
        Geometry{"AxialLigand", kHead + "XREF 2 1 3\nLGND 1 1 2 1 3\nEND\n", 36, 1, {2, 4, 5, 7, 10, 12}},
        // the ligand's x axis turned about z: the same components, now complex
        Geometry{"TurnedLigandAxes", kHead + "Y   0.1 0.07 0.0\nXREF 2 1 3\nLGND 1 1 2 1 4\nEND\n", 39, 2,
                 {2, 4, 5, 7, 10, 12}},
        Geometry{"LowSymmetry",
                 kHead +
                     "N1  0.21 0.03 0.05\nN2  -0.04 0.19 0.08\nCL  0.02 -0.07 -0.22\n"
                     "C   0.13 0.11 -0.09\n"
                     "XREF 2 1 3\nLGND 1 1 4 1 7\nLGND 2 1 5 1 3\nLGND 3 2 6 1 7\nEND\n",
                 57, 2, kAll}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
