// Runs the setup-file reading of the setup phase in this process on a setup text held in
// memory, as the setup phase orders it: head, announcement, geometry.
#pragma once

#include <complex>
#include <cstdint>
#include <string>
#include <vector>

#include "io/channels.hpp"
#include "io/run_stop.hpp"
#include "setup/setup.hpp"

namespace quorvel::setup::testing {

struct SetupRun {
  int status = 0;        // 0 complete, 1 error line, 2 file layer
  std::string output;    // everything written to the output channel
  std::int64_t PRTL = -1;
  std::vector<double> AOMF = std::vector<double>(7 * 3 * 20, 0.0);
  std::vector<std::int64_t> LTYP = std::vector<std::int64_t>(20, 0);

  // AOMF(k,s,L), 1-based.
  double aomf(int k, int s, int L) const { return AOMF[(k - 1) + 7 * (s - 1) + 21 * (L - 1)]; }
};

inline SetupRun run_setup_text(const std::string& text) {
  SetupRun run;
  io::close_all_channels();
  reset_setup_state();
  io::open_text_memory(io::kSetup, text);
  io::open_text_capture(io::kOutput);
  SetupState& st = setup_state();
  try {
    read_setup_head(run.PRTL);
    write_geometry_announcement();
    GEOM(st.CFCOEF.data(), st.CFREAL, st.KQZERO.data(), run.PRTL, run.AOMF.data(),
         run.LTYP.data());
  } catch (const io::RunStop&) {
    run.status = io::kExitErrorLine;
  } catch (const io::FileLayerError&) {
    run.status = io::kExitFileLayer;
  }
  run.output = io::captured_text(io::kOutput);
  io::close_all_channels();
  return run;
}

// CFCOEF(KQ,c) of the state, 1-based.
inline std::complex<double> cfcoef(int KQ, int c) {
  return setup_state().CFCOEF[static_cast<std::size_t>((KQ - 1) + 16 * (c - 1))];
}

// AXMAT(i,j) of the state, 1-based.
inline double axmat(int i, int j) {
  return setup_state().AXMAT[static_cast<std::size_t>((i - 1) + 3 * (j - 1))];
}

}  // namespace quorvel::setup::testing
