// Runs the setup-file part of the setup phase in the working directory: opens "setup" on the
// setup channel and "OUTPUT" on the output channel, then reads the head, announces the
// configuration and builds the geometry, in the order of the setup phase. Exit status as the
// program's: 0 complete, 1 after an error line, 2 file-layer failure.
#include <complex>
#include <cstdint>
#include <iostream>
#include <vector>

#include "driver/channels.hpp"
#include "driver/run_stop.hpp"
#include "setup/setup.hpp"

int main() {
  namespace io = quorvel::io;
  namespace setup = quorvel::setup;
  try {
    io::open_text_input(io::kSetup, "setup");
    io::open_text_output(io::kOutput, "OUTPUT");
    std::int64_t PRTL = 0;
    std::vector<double> AOMF(7 * 3 * 20, 0.0);
    std::vector<std::int64_t> LTYP(20, 0);
    setup::SetupState& st = setup::setup_state();
    setup::read_setup_head(PRTL);
    setup::write_geometry_announcement();
    setup::GEOM(st.CFCOEF.data(), st.CFREAL, st.KQZERO.data(), PRTL, AOMF.data(), LTYP.data());
    io::close_all_channels();
  } catch (const io::RunStop&) {
    io::close_all_channels();
    return io::kExitErrorLine;
  } catch (const io::FileLayerError& e) {
    std::cerr << e.what() << '\n';
    io::close_all_channels();
    return io::kExitFileLayer;
  }
  return io::kExitComplete;
}
