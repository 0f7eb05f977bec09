// The head of the setup file: title line, optional print-level line, configuration line.
#include <string>
#include <string_view>

#include "io/channels.hpp"
#include "io/fortran_format.hpp"
#include "io/free_format.hpp"
#include "io/run_stop.hpp"
#include "setup/setup.hpp"
#include "setup/setup_input.hpp"

namespace quorvel::setup {

namespace {

// Head lines are cut or padded to 72 columns.
constexpr std::size_t kHeadWidth = 72;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Without the keyword the configuration is the one digit in column 1. A second digit in
// column 2 would be ignored ("12" would give f1), so it is refused.
std::int64_t keywordless_configuration(const std::string& line) {
  if (is_digit(line[1]))
    io::error_stop("ERROR: CONFIGURATION LINE WITHOUT CONF MUST HOLD ONE DIGIT IN COLUMN 1");
  const auto v = io::read_fixed_integer(std::string_view(line).substr(0, 1));
  if (!v) throw io::FileLayerError("quorvel: setup file: bad integer in column 1 of the configuration line");
  return *v;
}

}  // namespace

void read_setup_head(std::int64_t& PRTL) {
  SetupState& st = setup_state();
  PRTL = 0;
  std::string line = io::read_record(io::kSetup, kHeadWidth).value_or(std::string(kHeadWidth, ' '));
  st.TITLE = line;
  if (line.find("TITLE") != std::string::npos) {
    st.TITLE = line.substr(6);
    st.TITLE.resize(kTitleLength, ' ');
  }

  line = io::read_record_required(io::kSetup, kHeadWidth);
  if (line.find("PRTL") != std::string::npos) {
    PRTL = read_first_integer(line, "print level", PRTL);
    line = io::read_record_required(io::kSetup, kHeadWidth);
  }

  std::int64_t NCONF = 0;
  if (line.find("CONF") != std::string::npos)
    NCONF = read_first_integer(line, "configuration", NCONF);
  else
    NCONF = keywordless_configuration(line);
  // Only f1 to f13 have a table file: any other count would leave the basis undefined.
  if (NCONF < 1 || NCONF > 13)
    io::error_stop("ERROR: CONFIGURATION NUMBER " + std::to_string(NCONF) + " OUTSIDE 1 TO 13");

  st.PRTL = PRTL;
  st.NCONF = NCONF;
  st.KR = 1 - (NCONF % 2);
}

void write_geometry_announcement() {
  static const io::Format head("(1X,'GEOMETRY DEFINED FOR THE F',I2,' CONFIGURATION OF ',A72)");
  const SetupState& st = setup_state();
  io::write_formatted(io::kOutput, head, {st.NCONF, st.TITLE});
  io::write_list(io::kOutput, {std::string(75, '_')});
  io::write_record(io::kOutput, "");
  io::write_record(io::kOutput, "");
}

}  // namespace quorvel::setup
