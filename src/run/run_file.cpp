// The head records of the hand-over file and the run-file interpreter.
#include <cmath>
#include <cstdlib>
#include <new>
#include <span>
#include <string_view>

#include "io/channels.hpp"
#include "io/free_format.hpp"
#include "io/run_stop.hpp"
#include "run/run_steps.hpp"

namespace quorvel::run {

namespace {

constexpr std::size_t kCardWidth = 72;

[[noreturn]] void damaged_hand_over(const std::string& what) {
  throw io::FileLayerError("quorvel: channel 2 (hand-over file): " + what);
}

enum class Key { NVEC, EORF, MAGN, GTEN, SYML, JOPS, REFR, MOLS, SCSZ, ESIG, EPIX, EPIY, VLEC,
                 TEMP, KVAL, LATT, None };

struct KeywordEntry {
  std::string_view word;
  Key key;
};

// The keywords in the order in which each line is searched; SCSZ and RACA share a place.
constexpr std::array<KeywordEntry, 17> kKeywords{{
    {"NVEC", Key::NVEC}, {"EORF", Key::EORF}, {"MAGN", Key::MAGN}, {"GTEN", Key::GTEN},
    {"SYML", Key::SYML}, {"JOPS", Key::JOPS}, {"REFR", Key::REFR}, {"MOLS", Key::MOLS},
    {"SCSZ", Key::SCSZ}, {"RACA", Key::SCSZ}, {"ESIG", Key::ESIG}, {"EPIX", Key::EPIX},
    {"EPIY", Key::EPIY}, {"VLEC", Key::VLEC}, {"TEMP", Key::TEMP}, {"KVAL", Key::KVAL},
    {"LATT", Key::LATT},
}};

Key find_keyword(const std::string& card) {
  for (const KeywordEntry& e : kKeywords)
    if (card.find(e.word) != std::string::npos) return e.key;
  return Key::None;
}

// Tokens of columns 5 to 72: a token begins in a non-blank column whose left neighbour
// (column 4 for column 5) is a blank. Only the blank separates tokens.
std::int64_t count_tokens(const std::string& card) {
  std::int64_t n = 0;
  for (std::size_t c = 4; c < kCardWidth; ++c)
    if (card[c] != ' ' && card[c - 1] == ' ') ++n;
  return n;
}

// Is the text of a free-format item a number that is not finite (NaN, an infinity, or a
// literal beyond the range of a double)?
bool non_finite_number(std::string text) {
  for (char& c : text)
    if (c == 'd' || c == 'D') c = 'e';
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  return end != text.c_str() && *end == '\0' && !std::isfinite(v);
}

// The values of one keyword line (columns 5 to 72), read in order. A value that cannot be
// converted ends the run: a non-finite number with an error line, anything else with a
// report of the file layer; so does a line that ends before its values unless the caller
// accepts a short line.
class LineValues {
 public:
  LineValues(const std::string& card, std::string_view keyword)
      : values_(card.substr(4)), keyword_(keyword), reader_(values_) {}

  template <class T>
  io::ReadStatus read(T& v) {
    const io::ReadStatus s = reader_.read(v);
    if (s == io::ReadStatus::ConversionError) conversion_failed();
    if (s == io::ReadStatus::Ok) ++taken_;
    return s;
  }
  // As read, but a line that ends early is a file-layer failure.
  template <class T>
  void read_required(T& v) {
    if (read(v) == io::ReadStatus::EndOfRecord)
      throw io::FileLayerError("quorvel: channel 12 (run file): the " + std::string(keyword_) +
                               " line ends before all of its values are read");
  }

 private:
  [[noreturn]] void conversion_failed() const {
    io::FreeFormatReader again(values_);
    std::string item;
    for (std::int64_t k = 0; k <= taken_; ++k) again.read(item);
    if (non_finite_number(item)) io::error_stop("ERROR: VALUE NOT A FINITE NUMBER IN RUN");
    throw io::FileLayerError("quorvel: channel 12 (run file): the " + std::string(keyword_) +
                             " line holds a value that cannot be converted: " + item);
  }

  std::string values_;
  std::string_view keyword_;
  io::FreeFormatReader reader_;
  std::int64_t taken_ = 0;
};

// JOPS, REFR, SCSZ and RACA: a value that cannot be converted gives the program's own line.
template <std::size_t N>
void read_parameter_values(const std::string& card, std::array<double*, N> dst) {
  io::FreeFormatReader r(std::string_view(card).substr(4));
  for (double* d : dst) {
    const io::ReadStatus s = r.read(*d);
    if (s == io::ReadStatus::ConversionError)
      io::error_stop("ERROR IN  READING CONDON-SHORTLEY-PARAMETERS");
    if (s == io::ReadStatus::EndOfRecord)
      throw io::FileLayerError(
          "quorvel: channel 12 (run file): a parameter line ends before all of its values "
          "are read");
  }
}

// A list of n zeros, or the run's end with the reservation line of `name` and its status.
std::vector<double> reserve_list(bool& reserved, std::int64_t n, const char* name) {
  if (reserved) io::allocation_error_stop("MPROG", name, io::kAlreadyReservedStatus);
  try {
    std::vector<double> v(static_cast<std::size_t>(n), 0.0);
    reserved = true;
    return v;
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  }
  io::allocation_error_stop("MPROG", name);
}

void read_esig(const std::string& card, RunSettings& s) {
  const std::int64_t nt = count_tokens(card);
  if (nt == 0) io::error_stop("ERROR: WRONG NUMBER OF ESIG PARAMETERS IN RUN");
  s.P = reserve_list(s.P_reserved, 3 * nt + 4, "P");
  if (nt > kMaxTypes) io::error_stop("ERROR: MORE THAN 10 LIGAND TYPES IN RUN");
  s.NT = nt;
  LineValues v(card, "ESIG");
  for (std::int64_t j = 1; j <= nt; ++j) v.read_required(s.P[static_cast<std::size_t>(3 * j + 1)]);
}

// EPIX (offset 2) and EPIY (offset 3): value j into P(3j+offset+1).
void read_epi(const std::string& card, RunSettings& s, std::int64_t offset, const char* word) {
  if (!s.P_reserved)
    io::error_stop(std::string("ERROR: ") + word + " LINE BEFORE ESIG LINE IN RUN");
  LineValues v(card, word);
  for (std::int64_t j = 1; j <= s.NT; ++j)
    v.read_required(s.P[static_cast<std::size_t>(3 * j + offset)]);
}

// T1, T2, NTEMP: NTEMP temperatures from T1 to T2 in equal steps. A line that ends early
// is ignored.
void read_temp(const std::string& card, RunSettings& s) {
  LineValues v(card, "TEMP");
  double t1 = 0.0, t2 = 0.0;
  std::int64_t n = 0;
  if (v.read(t1) != io::ReadStatus::Ok || v.read(t2) != io::ReadStatus::Ok ||
      v.read(n) != io::ReadStatus::Ok)
    return;
  if (n < 0) io::error_stop("ERROR: NEGATIVE NUMBER OF TEMPERATURES IN RUN");
  s.T = reserve_list(s.T_reserved, n, "T");
  s.NTEMP = n;
  if (n == 0) return;
  const double dt = n > 1 ? (t2 - t1) / static_cast<double>(n - 1) : 0.0;
  s.T[0] = t1;
  for (std::int64_t i = 2; i <= n; ++i)
    s.T[static_cast<std::size_t>(i - 1)] = t1 + static_cast<double>(i - 1) * dt;
}

void read_kval(const std::string& card, RunSettings& s) {
  const std::int64_t nk = count_tokens(card);
  if (nk == 0) io::error_stop("ERROR: WRONG NUMBER OF K VALUES");
  s.NK = nk;
  s.K = reserve_list(s.K_reserved, nk, "K");
  LineValues v(card, "KVAL");
  for (double& k : s.K)
    if (v.read(k) != io::ReadStatus::Ok) break;
}

template <class T>
void read_one(const std::string& card, std::string_view word, T& dst) {
  LineValues v(card, word);
  v.read_required(dst);
}

void interpret_line(const std::string& card, RunSettings& s, std::int64_t NCONF) {
  RunStatics& st = statics();
  switch (find_keyword(card)) {
    case Key::NVEC: read_one(card, "NVEC", s.NVEC); break;
    case Key::EORF: read_one(card, "EORF", s.EORF); break;
    case Key::MAGN: read_one(card, "MAGN", s.MAGN); break;
    case Key::GTEN: read_one(card, "GTEN", s.GTEN); break;
    case Key::SYML:
      st.LSYML = true;
      read_one(card, "SYML", s.NPGRP);
      break;
    case Key::JOPS: {
      auto& row = st.OMEGA[static_cast<std::size_t>(NCONF - 1)];
      read_parameter_values<3>(card, {&row[0], &row[1], &row[2]});
      break;
    }
    case Key::REFR:
      read_parameter_values<1>(card, {&st.REFIND});
      // The intensities divide by the refractive index; one that is not positive would
      // print infinite, NaN or negative intensities.
      if (!(st.REFIND > 0.0)) io::error_stop("ERROR: REFRACTIVE INDEX NOT POSITIVE IN RUN");
      break;
    case Key::MOLS:
      read_one(card, "MOLS", s.MOLS);
      s.MOLS_read = true;
      break;
    case Key::SCSZ:
      read_parameter_values<4>(card, {&st.FIPAR[0], &st.FIPAR[1], &st.FIPAR[2], &st.FIPAR[3]});
      break;
    case Key::ESIG: read_esig(card, s); break;
    case Key::EPIX: read_epi(card, s, 2, "EPIX"); break;
    case Key::EPIY: read_epi(card, s, 3, "EPIY"); break;
    case Key::VLEC: {
      LineValues v(card, "VLEC");
      for (double& x : s.VLEC) v.read_required(x);
      s.VLEC_read = true;
      break;
    }
    case Key::TEMP: read_temp(card, s); break;
    case Key::KVAL: read_kval(card, s); break;
    case Key::LATT: read_one(card, "LATT", s.LATT); break;
    case Key::None: io::error_stop("ERROR: UNRECOGNIZED KEYWORD IN RUN");
  }
}

}  // namespace

HandOverHead read_head_records() {
  HandOverHead h;
  io::rewind_channel(io::kHandOver);
  {
    io::BinaryRecordReader r(io::kHandOver);
    h.LQN = r.get_int();
    h.NCONF = r.get_int();
    h.TITLE = r.get_text(72);
  }
  {
    io::BinaryRecordReader r(io::kHandOver);
    r.get(std::span<std::complex<double>>(h.CFCOEF));
    h.CFREAL = r.get_int();
    for (bool& z : h.KQZERO) z = (r.get_int() & 1) != 0;  // a flag is tested by its lowest bit
    h.NPACK = r.get_int();
    h.NBAS = r.get_int();
    r.get(std::span<double>(h.AXMAT));
  }
  if (h.LQN != 3) damaged_hand_over("the shell is not an f shell");
  if (h.NCONF < 1 || h.NCONF > 13) damaged_hand_over("the number of f electrons is not 1 to 13");
  if (h.NBAS < 1 || h.NBAS > NBMAX) damaged_hand_over("the number of basis states is not 1 to 3500");
  if (h.NPACK != h.NBAS * (h.NBAS + 1) / 2) damaged_hand_over("the packed length does not fit the basis");
  return h;
}

RunSettings read_run_file(std::int64_t NCONF) {
  RunSettings s;
  s.P.assign(4, 0.0);
  while (std::optional<std::string> card = io::read_record(io::kRun, kCardWidth))
    interpret_line(*card, s, NCONF);
  return s;
}

void check_ligand_types(const RunSettings& s, std::int64_t NLIG, const std::int64_t* LTYP) {
  for (std::int64_t i = 0; i < NLIG; ++i)
    if (LTYP[i] < 1 || LTYP[i] > s.NT)
      io::error_stop("ERROR: LIGAND TYPE LARGER THAN NUMBER OF ESIG PARAMETERS IN RUN");
}

}  // namespace quorvel::run
