// The setup phase as one sequence of steps: factorials, the setup file's head and body
// (structure and crystal-field head), the table file (basis and reduced-element lists), and
// the hand-over records.
#include "algebra/algebra.hpp"
#include "io/channels.hpp"
#include "operators/operators.hpp"
#include "setup/setup.hpp"
#include "tables/table_reader.hpp"

namespace quorvel::operators {

void RDSET(double* HPACK, std::int64_t* IBAS, std::int64_t* ISOL, std::int64_t* ICFL,
           std::int64_t* IROW, std::int64_t* JCOL, std::int64_t* IELL, std::int64_t* J2BAS,
           std::int64_t* M2BAS, std::int64_t& PRTL, double* AOMF, std::int64_t* LTYP) {
  constexpr std::int64_t LQN = 3;  // the f shell; also the number of electrostatic matrices
  algebra::fill_FAC();
  io::rewind_channel(io::kHandOver);
  PRTL = 0;
  setup::read_setup_head(PRTL);
  setup::write_geometry_announcement();
  setup::SetupState& st = setup::setup_state();
  const std::int64_t KR = 1 - st.NCONF % 2;
  setup::GEOM(st.CFCOEF.data(), st.CFREAL, st.KQZERO.data(), PRTL, AOMF, LTYP);
  std::int64_t NSO = 0, NCF = 0, NBAS = 0, NEL = 0;
  tables::RDTAB(ISOL, ICFL, NSO, NCF, IBAS, NBAS, IELL, NEL, LQN, KR, st.NCONF, J2BAS, M2BAS,
                PRTL);
  const SetupHead head{st.NCONF, st.TITLE, st.CFCOEF.data(), st.CFREAL, st.KQZERO.data(),
                       st.AXMAT.data()};
  write_hand_over(head, HPACK, IBAS, NBAS, ISOL, NSO, ICFL, NCF, IELL, NEL, IROW, JCOL, PRTL);
}

}  // namespace quorvel::operators
