// The table reader. It keys on a few columns only: headers by their first columns, term
// labels by their L letters, numbers as blank-separated tokens. The file is the one the
// program wrote at its start; still, anything outside the table format (an early end of
// file, a list beyond its capacity, a label without its letter, an over-long number, a
// header of another configuration) ends the run with an error line naming the file and the
// record, and nothing is stored beyond the capacities.
#include "tables/table_reader.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "io/capacities.hpp"
#include "io/channels.hpp"
#include "io/fortran_format.hpp"
#include "io/run_stop.hpp"

namespace quorvel::tables {

namespace {

// The letter at place p (from 0) stands for L = p; only the first 22 are L letters.
constexpr std::string_view kLetters = "SPDFGHIKLMNOQJRTUVWXYZABCE";
constexpr std::size_t kLetterCount = 22;
// Exponents of a matrix-element record belong to these primes, in order.
constexpr std::array<double, 13> PRIME{2, 3, 5, 7, 11, 13, 17, 19, 23, 29, 31, 37, 41};

constexpr std::size_t kRecordWidth = 90;   // matrix-element and electrostatic records
constexpr std::size_t kBasisWidth = 1000;  // the basis record
constexpr std::size_t kBasisScan = 500;    // columns of the basis record searched for labels
constexpr std::size_t kAfterBasisWidth = 100;
constexpr std::size_t kLabelColumns = 8;   // labels of a matrix-element record
constexpr int kMaxDigits = 7;              // numbers of an electrostatic expression
constexpr int kMaxTokenDigits = 18;        // numbers of a matrix-element record (int64)
constexpr double kExactLimit = 9007199254740992.0;  // 2^53: B and C must be exact doubles

// One term label as it stands in a record: the L letter's column and the decoded values.
struct Label {
  std::size_t column;      // 0-based column of the L letter
  std::int64_t index = 1;  // running index: blank 1, a digit its value, "A" 10
  std::int64_t l2 = 0;     // 2L
  std::int64_t s2 = 0;     // 2S = multiplicity - 1
  std::string text;        // multiplicity digit, L letter, index character
};

enum class Section { None, U, V };

bool is_l_letter(char ch) { return kLetters.substr(0, kLetterCount).find(ch) != std::string_view::npos; }

class TableFileReader {
 public:
  TableFileReader(std::string file, std::int64_t PRTL) : file_(std::move(file)), print_(PRTL >= 2) {}

  // Outputs and capacities (Fortran order, row fastest).
  std::int64_t *ISOL = nullptr, *ICFL = nullptr, *IBAS = nullptr, *IELL = nullptr;
  std::int64_t *J2BAS = nullptr, *M2BAS = nullptr;
  std::int64_t NSO = 0, NCF = 0, NBAS = 0, NEL = 0;
  std::int64_t LQN = 3, KR = 0;
  std::int64_t NCONF = 0;

  void read_all();

 private:
  [[noreturn]] void fail(std::string_view what) const;
  std::string next_record(std::size_t width);
  void check_configuration(const std::string& header) const;
  void echo_header(const std::string& rec) const;
  Label decode_label(const std::string& rec, std::size_t column) const;
  std::int64_t decode_index(char ch) const;
  std::vector<Label> find_labels(const std::string& rec, std::size_t end) const;
  std::int64_t read_token(std::string_view token) const;
  void read_element_record(const std::string& rec);
  void store_element(const std::array<std::int64_t, 6>& terms, std::int64_t A, std::int64_t B,
                     std::int64_t C);
  std::pair<std::int64_t, std::int64_t> exact_products(const std::vector<std::int64_t>& e) const;
  void echo_element(const std::vector<Label>& labels, const std::vector<std::int64_t>& numbers) const;
  void read_basis_record();
  void add_term_states(const Label& term);
  void list_multiplet_start(std::string& line, const Label& term, std::int64_t j2) const;
  std::string read_electrostatic_section();
  void read_electrostatic_record(const std::string& rec);
  std::int64_t expression_number(std::string_view digits) const;
  void read_expression(std::string_view expr, std::array<std::array<std::int64_t, 3>, 3>& t) const;

  std::string file_;
  bool print_;
  long record_ = 0;           // records read so far (for the error lines)
  Section section_ = Section::None;
  std::int64_t rank_ = 0;     // k of the current U(k) section
  std::optional<Label> bra_;  // the bra carried over to continuation records
};

void TableFileReader::fail(std::string_view what) const {
  io::error_stop("ERROR: TABLE FILE " + file_ + " RECORD " + std::to_string(record_) + ": " +
                 std::string(what));
}

// The next record cut or blank-filled to `width`; the end of the file before the end record
// is an error of the table, not a silent end.
std::string TableFileReader::next_record(std::size_t width) {
  std::optional<std::string> rec = io::read_record(io::kTableIn, width);
  ++record_;
  if (!rec) {
    io::error_stop("ERROR: TABLE FILE " + file_ + " ENDS BEFORE ITS END RECORD ZZ");
  }
  return *std::move(rec);
}

// A section header names the configuration of its text ("ZU2 MATRIX FOR f3"): that of the
// run, f^M with M = min(NCONF, 14 - NCONF) by the hole rule. A text of another configuration
// would give the run a foreign basis and foreign elements; a header that names none is read.
void TableFileReader::check_configuration(const std::string& header) const {
  constexpr std::string_view kNames = "MATRIX FOR f";
  const std::size_t at = header.find(kNames);
  if (at == std::string::npos) return;
  const std::size_t from = at + kNames.size();
  const std::size_t to = std::min(header.find_first_not_of("0123456789", from), header.size());
  const std::string named = header.substr(from, to - from);
  const std::string expected = std::to_string(NCONF <= 7 ? NCONF : 14 - NCONF);
  if (!named.empty() && named != expected)
    fail("HEADER OF THE TABLES OF f" + named + ", NOT OF f" + expected);
}

void TableFileReader::echo_header(const std::string& rec) const {
  if (!print_) return;
  const std::string padded = rec + std::string(rec.size() < 90 ? 90 - rec.size() : 0, ' ');
  io::write_record(io::kOutput, "");
  io::write_record(io::kOutput, std::string(15, ' ') + padded.substr(1, 79));
  io::write_record(io::kOutput, "");
  io::write_record(io::kOutput, std::string(15, ' ') + padded.substr(80, 10));
}

std::int64_t TableFileReader::decode_index(char ch) const {
  if (ch == ' ') return 1;
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch == 'A') return 10;
  fail("RUNNING INDEX OUTSIDE THE TABLE FORMAT");
}

// The label whose L letter stands in `column`: multiplicity digit before it, index after.
Label TableFileReader::decode_label(const std::string& rec, std::size_t column) const {
  if (column == 0 || rec[column - 1] < '1' || rec[column - 1] > '9')
    fail("TERM LABEL WITHOUT A MULTIPLICITY DIGIT");
  Label t;
  t.column = column;
  t.s2 = rec[column - 1] - '1';
  t.l2 = 2 * static_cast<std::int64_t>(kLetters.find(rec[column]));
  t.index = decode_index(rec[column + 1]);
  t.text = rec.substr(column - 1, 3);
  return t;
}

// The first two term labels among columns [0, end), found by their L letters.
std::vector<Label> TableFileReader::find_labels(const std::string& rec, std::size_t end) const {
  std::vector<Label> labels;
  for (std::size_t c = 0; c < end && labels.size() < 2; ++c)
    if (is_l_letter(rec[c])) labels.push_back(decode_label(rec, c));
  if (labels.empty()) fail("RECORD WITHOUT A TERM LABEL");
  if (labels.size() == 1 && !bra_) fail("CONTINUATION RECORD WITHOUT A BRA TERM");
  return labels;
}

// A number of a matrix-element record: optional "-", then digits most significant first;
// the letters A to G count 10 to 16 (one-letter exponents).
std::int64_t TableFileReader::read_token(std::string_view token) const {
  const bool minus = !token.empty() && token.front() == '-';
  if (minus) token.remove_prefix(1);
  if (token.empty() || token.size() > kMaxTokenDigits) fail("NUMBER OUTSIDE THE TABLE FORMAT");
  std::int64_t v = 0;
  for (const char ch : token) {
    std::int64_t d;
    if (ch >= '0' && ch <= '9') d = ch - '0';
    else if (ch >= 'A' && ch <= 'G') d = 10 + (ch - 'A');
    else fail("CHARACTER OUTSIDE THE TABLE FORMAT IN A NUMBER");
    v = 10 * v + d;
  }
  return minus ? -v : v;
}

// B = product of the primes to the positive exponents, C = to the negated negative ones,
// formed in doubles in exponent order and made integers by adding 0.3 and truncating.
std::pair<std::int64_t, std::int64_t> TableFileReader::exact_products(
    const std::vector<std::int64_t>& e) const {
  double B = 1.0, C = 1.0;
  for (std::size_t i = 0; i < e.size(); ++i) {
    if (e[i] > 0) B *= std::pow(PRIME[i], static_cast<double>(e[i]));
    if (e[i] < 0) C *= std::pow(PRIME[i], static_cast<double>(-e[i]));
  }
  if (!(B < kExactLimit) || !(C < kExactLimit)) fail("ELEMENT BEYOND THE EXACT INTEGER RANGE");
  return {static_cast<std::int64_t>(B + 0.3), static_cast<std::int64_t>(C + 0.3)};
}

void TableFileReader::read_element_record(const std::string& rec) {
  std::int64_t& count = section_ == Section::U ? NCF : NSO;
  if (count >= NCFMAX)
    fail(section_ == Section::U ? "MORE THAN 10000 U(K) ROWS" : "MORE THAN 10000 V11 ROWS");
  const std::vector<Label> labels = find_labels(rec, kLabelColumns);
  if (labels.size() == 2) bra_ = labels[0];
  const Label& ket = labels.back();
  std::vector<std::int64_t> numbers;
  std::size_t pos = ket.column + 2;
  while (pos < rec.size()) {
    const std::size_t start = rec.find_first_not_of(' ', pos);
    if (start == std::string::npos) break;
    const std::size_t stop = std::min(rec.find(' ', start), rec.size());
    if (numbers.size() == 1 + PRIME.size()) fail("MORE THAN 13 EXPONENTS");
    numbers.push_back(read_token(std::string_view(rec).substr(start, stop - start)));
    pos = stop;
  }
  if (numbers.empty()) fail("MATRIX ELEMENT WITHOUT ITS FACTOR");
  const auto [B, C] = exact_products({numbers.begin() + 1, numbers.end()});
  ++count;
  store_element({bra_->index, bra_->l2, bra_->s2, ket.index, ket.l2, ket.s2}, numbers[0], B, C);
  echo_element(labels, numbers);
}

void TableFileReader::store_element(const std::array<std::int64_t, 6>& terms, std::int64_t A,
                                    std::int64_t B, std::int64_t C) {
  const bool u = section_ == Section::U;
  std::int64_t* row = (u ? ICFL : ISOL) + ((u ? NCF : NSO) - 1);
  for (std::size_t c = 0; c < terms.size(); ++c) row[c * NCFMAX] = terms[c];
  std::size_t c = terms.size();
  if (u) row[c++ * NCFMAX] = rank_;
  row[c++ * NCFMAX] = A;
  row[c++ * NCFMAX] = B;
  row[c * NCFMAX] = C;
}

// Echo of a matrix-element record: the labels as they stand, the factor in 10 columns and
// the exponents as read, 4 columns each, five blanks before each group of four.
void TableFileReader::echo_element(const std::vector<Label>& labels,
                                   const std::vector<std::int64_t>& numbers) const {
  if (!print_) return;
  std::string line;
  if (labels.size() == 2) {
    io::write_record(io::kOutput, "");
    line = "    " + labels[0].text + "   " + labels[1].text;
  } else {
    line = std::string(10, ' ') + labels[0].text;
  }
  io::put_I(line, numbers[0], 10);
  for (std::size_t i = 1; i < numbers.size(); ++i) {
    if ((i - 1) % 4 == 0) line += "     ";
    io::put_I(line, numbers[i], 4);
  }
  io::write_record(io::kOutput, line);
}

// The basis record: each non-blank column among the first 500 starts a label (multiplicity
// digit, L letter, index character); the scan goes on 3 columns on after a blank index and
// 4 after an index. The states of each term follow at once.
void TableFileReader::read_basis_record() {
  const std::string rec = next_record(kBasisWidth);
  if (print_) {
    io::write_record(io::kOutput, "    " + rec.substr(0, kBasisScan));
    io::write_record(io::kOutput, "");
    io::write_record(io::kOutput, " BASIS FUNCTIONS ");
    io::write_record(io::kOutput, " SENIORITY " + std::string(20, ' ') + "2L     2S     2J     2MJ");
    io::write_record(io::kOutput, "");
  }
  NBAS = 0;
  std::size_t c = 0;
  while (c < kBasisScan) {
    if (rec[c] == ' ') {
      ++c;
      continue;
    }
    if (!is_l_letter(rec[c + 1])) fail("BASIS LABEL WITHOUT ITS L LETTER");
    const Label term = decode_label(rec, c + 1);
    add_term_states(term);
    c += rec[c + 2] == ' ' ? 3 : 4;
  }
}

// 2J from 2L + 2S down to |2L - 2S|, and within each multiplet 2MJ from 2J down to -2J.
void TableFileReader::add_term_states(const Label& term) {
  for (std::int64_t j2 = term.l2 + term.s2; j2 >= std::abs(term.l2 - term.s2); j2 -= 2) {
    if (print_) {
      io::write_record(io::kOutput, "");
      io::write_record(io::kOutput, "");
    }
    for (std::int64_t m2 = j2; m2 >= -j2; m2 -= 2) {
      if (NBAS >= NBMAX) fail("MORE THAN 3500 BASIS STATES");
      const std::int64_t n = NBAS++;
      const std::array<std::int64_t, 5> row{term.index, term.l2, term.s2, j2, m2};
      for (std::size_t col = 0; col < row.size(); ++col) IBAS[n + col * NBMAX] = row[col];
      J2BAS[n] = j2;
      M2BAS[n] = m2;
      if (!print_) continue;
      std::string line;
      io::put_I(line, NBAS, 6);
      io::put_I(line, term.index, 6);
      line += std::string(14, ' ');
      for (const std::int64_t v : {term.l2, term.s2, j2, m2}) io::put_I(line, v, 7);
      if (m2 == j2) list_multiplet_start(line, term, j2);
      io::write_record(io::kOutput, line);
    }
  }
}

// The first state of a multiplet names its term and J: "3P1(2)", "2F1(7/2)". Index and J
// take one column when 2J is below 10, else two (an index of 10 in one column is "*").
void TableFileReader::list_multiplet_start(std::string& line, const Label& term,
                                           std::int64_t j2) const {
  const int w = j2 < 10 ? 1 : 2;
  io::put_I(line, term.s2 + 1, 5);
  line += kLetters[static_cast<std::size_t>(term.l2 / 2)];
  io::put_I(line, term.index, w);
  line += '(';
  if (KR == 0) {
    io::put_I(line, j2, w);
    line += "/2)";
  } else {
    io::put_I(line, j2 / 2, w);
    line += ')';
  }
}

// Reads electrostatic records up to the next header, which it returns.
std::string TableFileReader::read_electrostatic_section() {
  NEL = 0;
  bra_.reset();
  for (;;) {
    std::string rec = next_record(kRecordWidth);
    if (rec[0] == 'Z') return rec;
    read_electrostatic_record(rec);
  }
}

// An electrostatic record: labels before the expression, the expression the last
// blank-free token of the record.
void TableFileReader::read_electrostatic_record(const std::string& rec) {
  if (NEL >= NELMAX) fail("MORE THAN 500 ELECTROSTATIC ROWS");
  const std::size_t last = rec.find_last_not_of(' ');
  const std::size_t gap = last == std::string::npos ? last : rec.rfind(' ', last);
  if (gap == std::string::npos) fail("RECORD WITHOUT A TERM LABEL");
  const std::string_view expr = std::string_view(rec).substr(gap + 1, last - gap);
  const std::vector<Label> labels = find_labels(rec, gap);
  if (labels.size() == 2) bra_ = labels[0];
  const Label& ket = labels.back();
  std::array<std::array<std::int64_t, 3>, 3> t{};
  for (auto& triple : t) triple = {0, 1, 1};
  read_expression(expr, t);
  const std::int64_t row = NEL++;
  for (std::int64_t k = 1; k <= std::min<std::int64_t>(LQN, 3); ++k) {
    const std::array<std::int64_t, 7> v{bra_->index, ket.index, bra_->l2, bra_->s2,
                                        t[k - 1][0], t[k - 1][1], t[k - 1][2]};
    for (std::size_t c = 0; c < v.size(); ++c)
      IELL[row + static_cast<std::int64_t>(c) * NELMAX + (k - 1) * NELMAX * 7] = v[c];
  }
  if (!print_) return;
  if (labels.size() == 2) {
    io::write_record(io::kOutput, "");
    io::write_record(io::kOutput, "    " + labels[0].text + "   " + ket.text + "   " + std::string(expr));
  } else {
    io::write_record(io::kOutput, std::string(10, ' ') + ket.text + "   " + std::string(expr));
  }
}

// An unsigned number of an electrostatic expression: 1 to 7 decimal digits.
std::int64_t TableFileReader::expression_number(std::string_view digits) const {
  if (digits.empty()) fail("MISSING NUMBER IN AN ELECTROSTATIC EXPRESSION");
  if (digits.size() > kMaxDigits) fail("NUMBER OF MORE THAN 7 DIGITS IN AN ELECTROSTATIC EXPRESSION");
  std::int64_t v = 0;
  for (const char ch : digits) {
    if (ch < '0' || ch > '9') fail("CHARACTER OUTSIDE THE TABLE FORMAT IN AN ELECTROSTATIC EXPRESSION");
    v = 10 * v + (ch - '0');
  }
  return v;
}

// The terms sign c (r) E k / d of an expression, found by their letter E and a digit k of 1
// to 3 (E0, the shift common to all terms, is skipped). From the E the reader goes left for
// the radicand and the coefficient, and right for the divisor. Triple of Ek: (A, B, C) =
// (sign c, d, r), value (A/B) sqrt(C).
void TableFileReader::read_expression(std::string_view expr,
                                      std::array<std::array<std::int64_t, 3>, 3>& t) const {
  const auto at = [&](std::ptrdiff_t i) { return i < 0 ? ' ' : expr[static_cast<std::size_t>(i)]; };
  for (std::size_t p = 0; p + 1 < expr.size(); ++p) {
    const char kd = expr[p + 1];
    if (expr[p] != 'E' || kd < '1' || kd > '9') continue;
    if (kd > '3') fail("ELECTROSTATIC TERM OUTSIDE E0 TO E3");
    std::ptrdiff_t q = static_cast<std::ptrdiff_t>(p) - 1;
    std::int64_t C = 1;
    if (at(q) == ')') {
      const std::size_t open = expr.rfind('(', static_cast<std::size_t>(q));
      if (open == std::string_view::npos) fail("RADICAND WITHOUT ITS PARENTHESIS");
      C = expression_number(expr.substr(open + 1, static_cast<std::size_t>(q) - open - 1));
      q = static_cast<std::ptrdiff_t>(open) - 1;
    }
    std::int64_t A;
    if (at(q) == '+' || at(q) == '-' || at(q) == ' ') {
      A = at(q) == '-' ? -1 : 1;
    } else {
      const std::ptrdiff_t end = q;
      while (at(q) >= '0' && at(q) <= '9') --q;
      const char ends = at(q);
      if (ends != '+' && ends != '-' && ends != ' ' && ends != '(' && ends != '/')
        fail("CHARACTER OUTSIDE THE TABLE FORMAT IN AN ELECTROSTATIC EXPRESSION");
      const std::int64_t c = expression_number(
          expr.substr(static_cast<std::size_t>(q + 1), static_cast<std::size_t>(end - q)));
      A = ends == '-' ? -c : c;
    }
    std::int64_t B = 1;
    if (p + 2 < expr.size() && expr[p + 2] == '/') {
      const std::size_t stop = std::min(expr.find_first_of("+-", p + 3), expr.size());
      B = expression_number(expr.substr(p + 3, stop - (p + 3)));
      if (B == 0) fail("DIVISOR 0 IN AN ELECTROSTATIC EXPRESSION");
    }
    t[static_cast<std::size_t>(kd - '1')] = {A, B, C};
  }
}

void TableFileReader::read_all() {
  std::string rec = next_record(kRecordWidth);
  for (;;) {
    if (rec[0] != 'Z') {
      if (section_ == Section::None) fail("DATA RECORD OUTSIDE A U(K) OR V11 SECTION");
      read_element_record(rec);
      rec = next_record(kRecordWidth);
      continue;
    }
    const char kind = rec[1];
    if (kind == 'Z') return;
    if (kind != 'U' && kind != 'V' && kind != 'B' && kind != 'E') fail("UNKNOWN SECTION HEADER");
    if (kind == 'U' && (rec[2] < '1' || rec[2] > '9')) fail("U(K) HEADER WITHOUT ITS RANK");
    check_configuration(rec);
    echo_header(rec);
    section_ = Section::None;
    bra_.reset();
    if (kind == 'U' || kind == 'V') {
      section_ = kind == 'U' ? Section::U : Section::V;
      rank_ = rec[2] - '0';
      rec = next_record(kRecordWidth);
    } else if (kind == 'B') {
      read_basis_record();
      rec = next_record(kAfterBasisWidth);
      if (rec[0] != 'Z') fail("RECORD BETWEEN THE BASIS RECORD AND THE NEXT HEADER");
    } else {
      rec = read_electrostatic_section();
    }
  }
}

}  // namespace

void RDTAB(std::int64_t* ISOL, std::int64_t* ICFL, std::int64_t& NSO, std::int64_t& NCF,
           std::int64_t* IBAS, std::int64_t& NBAS, std::int64_t* IELL, std::int64_t& NEL,
           std::int64_t LQN, std::int64_t KR, std::int64_t NCONF, std::int64_t* J2BAS,
           std::int64_t* M2BAS, std::int64_t PRTL) {
  // f_3.out for 3 electrons, f_13.out for 13; a configuration without a table file fails
  // in the file layer when the file is opened.
  // A channel 13 already open on a table text (tests and fuzzing feed one from memory) is read
  // as it stands.
  const std::string file = "f_" + std::to_string(NCONF) + ".out";
  if (!io::channel_open(io::kTableIn)) io::open_text_input(io::kTableIn, file);
  TableFileReader reader(file, PRTL);
  reader.ISOL = ISOL;
  reader.ICFL = ICFL;
  reader.IBAS = IBAS;
  reader.IELL = IELL;
  reader.J2BAS = J2BAS;
  reader.M2BAS = M2BAS;
  reader.LQN = LQN;
  reader.KR = KR;
  reader.NCONF = NCONF;
  reader.read_all();
  NSO = reader.NSO;
  NCF = reader.NCF;
  NBAS = reader.NBAS;
  NEL = reader.NEL;
}

}  // namespace quorvel::tables
