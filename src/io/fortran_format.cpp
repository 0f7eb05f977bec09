#include "io/fortran_format.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <system_error>

namespace quorvel::io {

// A node of a parsed format: a group with children, or one descriptor.
struct Format::Node {
  enum class Kind { Group, I, F, E, D, A, L, X, Slash, Literal, Scale };
  Kind kind = Kind::Group;
  int repeat = 1;
  int w = -1;  // field width; for A without width: -1
  int d = 0;   // decimals; for I the minimum digits m (-1: none); for P the scale factor
  int e = 0;   // exponent digits of Ew.dEe (0: default)
  std::string literal;
  std::vector<Node> children;
};

namespace {

using Node = Format::Node;

// Digits of a double as exact decimal text never exceed this (309 integer digits, the
// fraction digits a format asks for, sign and point); formats asking for more are refused.
constexpr int kMaxDecimals = 400;
constexpr std::size_t kDigitBuffer = 320 + kMaxDecimals;

void fill(std::string& out, int w, char c) {
  if (w > 0) out.append(static_cast<std::size_t>(w), c);
}

// Right-justifies `s` in a field of `w`, or fills the field with asterisks.
void put_field(std::string& out, const char* s, std::size_t n, int w) {
  if (static_cast<int>(n) > w) {
    fill(out, w, '*');
    return;
  }
  fill(out, w - static_cast<int>(n), ' ');
  out.append(s, n);
}
void put_field(std::string& out, std::string_view s, int w) { put_field(out, s.data(), s.size(), w); }

// Text of an infinite or NaN value in a field of `w`, as gfortran writes it: "Infinity"
// when the field has room for it, else "Inf"; "NaN"; asterisks in a field too narrow.
bool put_special(std::string& out, double v, int w) {
  if (std::isnan(v)) {
    put_field(out, "NaN", w);
    return true;
  }
  if (std::isinf(v)) {
    const bool neg = v < 0;
    if (w >= 8 + (neg ? 1 : 0))
      put_field(out, neg ? "-Infinity" : "Infinity", w);
    else
      put_field(out, neg ? "-Inf" : "Inf", w);
    return true;
  }
  return false;
}

// Most fields (eigenvector components, energies) hold values below 2^31 units of their last
// decimal: |v| rounded to `keep` <= 10 fraction digits is then found exactly from the product
// and its rounding error, ties to even. False when the value lies outside that range.
bool small_rounded_units(double a, int keep, std::uint64_t& units) {
  static constexpr double kPow10[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10};
  if (keep < 0 || keep > 10) return false;
  const double p = kPow10[keep];  // exact
  const double y = a * p;
  if (!(y < 0x1p31)) return false;
  // a p = y + e exactly; y - f is exact, and so is y - f - 0.5 where it is near zero.
  const double e = std::fma(a, p, -y);
  const double f = std::floor(y);
  const double above_tie = ((y - f) - 0.5) + e;  // the sign of the exact difference
  units = static_cast<std::uint64_t>(f);
  if (above_tie > 0.0 || (above_tie == 0.0 && (units & 1U) != 0)) ++units;
  return true;
}

// The digits of |v| rounded to `keep` fraction digits, with the point taken out: the
// integer K with |v| ~ K x 10^-keep, as text. Rounding is to nearest with ties to even on
// the exact binary value, as glibc's printf rounds (which gfortran uses). `keep` may be
// negative (rounding to tens, hundreds, ...). Returns the number of digits written to buf.
std::size_t rounded_units(double a, int keep, char* buf) {
  std::uint64_t units = 0;
  if (small_rounded_units(a, keep, units)) {
    const auto r = std::to_chars(buf, buf + kDigitBuffer, units);
    return static_cast<std::size_t>(r.ptr - buf);
  }
  if (keep >= 0) {
    const auto r = std::to_chars(buf, buf + kDigitBuffer, a, std::chars_format::fixed, keep);
    if (r.ec != std::errc()) throw std::invalid_argument("format field too wide");
    std::size_t n = static_cast<std::size_t>(r.ptr - buf);
    if (keep > 0) {
      char* dot = static_cast<char*>(std::memchr(buf, '.', n));
      std::memmove(dot, dot + 1, static_cast<std::size_t>(buf + n - dot - 1));
      --n;
    }
    return n;
  }
  // Rounding left of the point: from the exact expansion (slow, negative scale factors only).
  char exact[400];
  const auto r = std::to_chars(exact, exact + sizeof exact, a, std::chars_format::fixed, 0);
  // The integer part alone decides the rounding except at an exact tie, where the
  // fraction tells whether the value lies above it.
  const bool fraction = a != std::floor(a);
  const long cut = static_cast<long>(r.ptr - exact) + keep;  // digits kept
  const std::size_t len = static_cast<std::size_t>(r.ptr - exact);
  std::size_t n = 0;
  if (cut <= 0) {
    buf[n++] = '0';
    if (cut == 0) {
      const bool above = exact[0] > '5' ||
                         (exact[0] == '5' && (fraction || std::find_if(exact + 1, r.ptr, [](char c) {
                                                               return c != '0';
                                                             }) != r.ptr));
      if (above) buf[0] = '1';
    }
    return n;
  }
  std::memcpy(buf, exact, static_cast<std::size_t>(cut));
  n = static_cast<std::size_t>(cut);
  const char first = exact[cut];
  const bool rest = fraction || std::find_if(exact + cut + 1, exact + len, [](char c) { return c != '0'; }) != exact + len;
  const bool odd = (buf[n - 1] - '0') % 2 == 1;
  if (first > '5' || (first == '5' && (rest || odd))) {
    std::size_t i = n;
    while (i > 0 && buf[i - 1] == '9') buf[--i] = '0';
    if (i == 0) {
      std::memmove(buf + 1, buf, n++);
      buf[0] = '1';
    } else {
      ++buf[i - 1];
    }
  }
  return n;
}

}  // namespace

void put_I(std::string& out, std::int64_t v, int w, int m) {
  char buf[48];
  char* p = buf + sizeof buf;
  const bool neg = v < 0;
  unsigned long long mag = neg ? 0ULL - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
  int digits = 0;
  // Iw.0 writes a zero as blanks only.
  if (!(m == 0 && mag == 0)) {
    do {
      *--p = static_cast<char>('0' + mag % 10);
      mag /= 10;
      ++digits;
    } while (mag != 0);
  }
  for (; digits < m && p > buf + 1; ++digits) *--p = '0';
  if (neg) *--p = '-';
  const std::size_t n = static_cast<std::size_t>(buf + sizeof buf - p);
  if (w == 0) {
    out.append(p, n);  // I0: minimal width
    return;
  }
  put_field(out, p, n, w);
}

void put_F(std::string& out, double v, int w, int d, int scale) {
  if (put_special(out, v, w)) return;
  if (d < 0 || d + scale > kMaxDecimals || scale < -kMaxDecimals)
    throw std::invalid_argument("F descriptor out of range");
  const bool neg = std::signbit(v);
  std::uint64_t units = 0;
  if (scale == 0 && d <= 10 && small_rounded_units(std::fabs(v), d, units)) {
    // Integer digits, point and d fraction digits, written from the right.
    char text[32];
    char* const end = text + sizeof text;
    char* p = end;
    for (int i = 0; i < d; ++i) {
      *--p = static_cast<char>('0' + units % 10);
      units /= 10;
    }
    *--p = '.';
    const bool zero_int = units == 0;
    do {
      *--p = static_cast<char>('0' + units % 10);
      units /= 10;
    } while (units != 0);
    std::size_t len = (neg ? 1 : 0) + static_cast<std::size_t>(end - p);
    // The zero before the point is optional when a fraction digit follows and the field
    // would otherwise be too narrow.
    if (zero_int && d > 0 && static_cast<int>(len) > w) {
      ++p;
      --len;
    }
    if (static_cast<int>(len) > w) {
      fill(out, w, '*');
      return;
    }
    fill(out, w - static_cast<int>(len), ' ');
    if (neg) out.push_back('-');
    out.append(p, static_cast<std::size_t>(end - p));
    return;
  }
  // kP multiplies the value by 10^k: the digits of |v| rounded to d + k decimals are the
  // digits of the scaled value rounded to d decimals.
  char buf[kDigitBuffer + kMaxDecimals + 8];
  std::size_t n = rounded_units(std::fabs(v), d + scale, buf);
  const std::size_t frac_len = static_cast<std::size_t>(d);
  if (n < frac_len + 1) {  // at least one integer digit
    const std::size_t pad = frac_len + 1 - n;
    std::memmove(buf + pad, buf, n);
    std::memset(buf, '0', pad);
    n += pad;
  }
  const char* int_begin = buf;
  std::size_t int_len = n - frac_len;
  while (int_len > 1 && *int_begin == '0') {
    ++int_begin;
    --int_len;
  }
  const char* frac = buf + (n - frac_len);
  const bool zero_int = int_len == 1 && *int_begin == '0';
  // The zero before the point is optional when a fraction digit follows and the field
  // would otherwise be too narrow.
  std::size_t len = (neg ? 1 : 0) + int_len + 1 + frac_len;
  const bool drop_zero = zero_int && d > 0 && static_cast<int>(len) > w;
  if (drop_zero) --len;
  if (static_cast<int>(len) > w) {
    fill(out, w, '*');
    return;
  }
  fill(out, w - static_cast<int>(len), ' ');
  if (neg) out.push_back('-');
  if (!drop_zero) out.append(int_begin, int_len);
  out.push_back('.');
  out.append(frac, frac_len);
}

void put_E(std::string& out, double v, int w, int d, int scale, char letter, int exp_digits) {
  if (put_special(out, v, w)) return;
  const int k = scale;
  // The standard allows -d < k < d+2; gfortran refuses other scale factors.
  if (d < 0 || d > kMaxDecimals || k <= -d || k >= d + 2) {
    fill(out, w, '*');
    return;
  }
  const int sig = k > 0 ? d + 1 : d + k;  // significant digits written
  const bool neg = std::signbit(v);
  char digits[kMaxDecimals + 8];
  int exponent = 0;
  if (v == 0.0) {
    std::memset(digits, '0', static_cast<std::size_t>(sig));
  } else {
    char buf[kMaxDecimals + 32];
    const auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::scientific, sig - 1);
    if (r.ec != std::errc()) throw std::invalid_argument("E descriptor out of range");
    // buf: D[.DDD]e[+-]XX
    const char* e = static_cast<const char*>(std::memchr(buf, 'e', static_cast<std::size_t>(r.ptr - buf)));
    digits[0] = buf[0];
    if (sig > 1) std::memcpy(digits + 1, buf + 2, static_cast<std::size_t>(sig - 1));
    int e10 = 0;
    std::from_chars(e + (e[1] == '+' ? 2 : 1), r.ptr, e10);
    exponent = e10 + 1 - k;
  }
  // Exponent part: letter, sign and two digits; from 100 on the letter gives way to a third
  // digit; Ee fixes the number of digits.
  char ex[16];
  int exn = 0;
  const int aexp = std::abs(exponent);
  int ndig;
  if (exp_digits > 0) {
    ndig = exp_digits;
    int limit = 1;
    for (int i = 0; i < exp_digits && limit <= 100000; ++i) limit *= 10;
    if (aexp >= limit) {
      fill(out, w, '*');
      return;
    }
    ex[exn++] = letter;
  } else if (aexp <= 99) {
    ndig = 2;
    ex[exn++] = letter;
  } else if (aexp <= 999) {
    ndig = 3;
  } else {
    fill(out, w, '*');
    return;
  }
  ex[exn++] = exponent < 0 ? '-' : '+';
  for (int i = ndig - 1, x = aexp; i >= 0; --i, x /= 10) ex[exn + i] = static_cast<char>('0' + x % 10);
  exn += ndig;
  // Mantissa: k > 0 gives k digits before the point; k <= 0 gives "0." and -k zeros.
  const int lead_zero = k <= 0 ? 1 : 0;
  int len = (neg ? 1 : 0) + lead_zero + (k > 0 ? k : 0) + 1 + (k > 0 ? d - k + 1 : d) + exn;
  const bool drop_zero = lead_zero && len > w;
  if (drop_zero) --len;
  if (len > w) {
    fill(out, w, '*');
    return;
  }
  fill(out, w - len, ' ');
  if (neg) out.push_back('-');
  if (k > 0) {
    out.append(digits, static_cast<std::size_t>(k));
    out.push_back('.');
    out.append(digits + k, static_cast<std::size_t>(d - k + 1));
  } else {
    if (!drop_zero) out.push_back('0');
    out.push_back('.');
    fill(out, -k, '0');
    out.append(digits, static_cast<std::size_t>(sig));
  }
  out.append(ex, static_cast<std::size_t>(exn));
}

void put_A(std::string& out, std::string_view s, int w) {
  if (static_cast<int>(s.size()) >= w) {
    out.append(s.substr(0, static_cast<std::size_t>(w)));
  } else {
    fill(out, w - static_cast<int>(s.size()), ' ');
    out.append(s);
  }
}

void put_L(std::string& out, bool v, int w) {
  fill(out, w - 1, ' ');
  out.push_back(v ? 'T' : 'F');
}

// ---------------------------------------------------------------------------------------
// Parsing

namespace {

class Parser {
 public:
  explicit Parser(std::string_view s) : s_(s) {}

  Node parse() {
    skip();
    expect('(');
    Node root = group_body();
    skip();
    if (pos_ != s_.size()) fail("text after the closing parenthesis");
    return root;
  }

 private:
  std::string_view s_;
  std::size_t pos_ = 0;

  [[noreturn]] void fail(const char* why) {
    throw std::invalid_argument(std::string("format ") + std::string(s_) + ": " + why);
  }
  void skip() {
    while (pos_ < s_.size() && s_[pos_] == ' ') ++pos_;
  }
  void expect(char c) {
    skip();
    if (pos_ >= s_.size() || s_[pos_] != c) fail("unexpected character");
    ++pos_;
  }
  bool at_digit() {
    skip();
    return pos_ < s_.size() && s_[pos_] >= '0' && s_[pos_] <= '9';
  }
  int number() {
    skip();
    int v = 0;
    bool any = false;
    while (pos_ < s_.size() && s_[pos_] >= '0' && s_[pos_] <= '9') {
      v = v * 10 + (s_[pos_] - '0');
      if (v > 100000) fail("number too large");
      ++pos_;
      any = true;
    }
    if (!any) fail("number expected");
    return v;
  }
  static Node simple(Node::Kind kind) {
    Node n;
    n.kind = kind;
    return n;
  }
  // Parses items up to the matching ')', which it consumes. Commas between items may be
  // left out where the items stay unambiguous ("I6 4X").
  Node group_body() {
    Node g;
    g.kind = Node::Kind::Group;
    for (;;) {
      skip();
      if (pos_ >= s_.size()) fail("missing closing parenthesis");
      const char c = s_[pos_];
      if (c == ')') {
        ++pos_;
        return g;
      }
      if (c == ',') {
        ++pos_;
        continue;
      }
      if (c == '\'' || c == '"') {
        g.children.push_back(literal(c));
        continue;
      }
      bool neg = false;
      if (c == '-' || c == '+') {
        neg = c == '-';
        ++pos_;
      }
      const int rep = at_digit() ? number() : -1;
      skip();
      if (pos_ >= s_.size()) fail("descriptor expected");
      const char d = static_cast<char>(std::toupper(static_cast<unsigned char>(s_[pos_])));
      ++pos_;
      if (d == 'P') {
        Node n = simple(Node::Kind::Scale);
        n.d = (neg ? -1 : 1) * (rep < 0 ? 0 : rep);
        g.children.push_back(n);
        continue;
      }
      if (neg || (c == '+')) fail("sign only before P");
      if (d == '(') {
        Node sub = group_body();
        sub.repeat = rep < 0 ? 1 : rep;
        g.children.push_back(std::move(sub));
        continue;
      }
      if (d == '/') {
        for (int i = 0; i < (rep < 0 ? 1 : rep); ++i) g.children.push_back(simple(Node::Kind::Slash));
        continue;
      }
      if (d == 'X') {
        Node n = simple(Node::Kind::X);
        n.w = rep < 0 ? 1 : rep;
        g.children.push_back(n);
        continue;
      }
      g.children.push_back(data_descriptor(d, rep));
    }
  }
  Node data_descriptor(char d, int rep) {
    Node n;
    n.repeat = rep < 0 ? 1 : rep;
    switch (d) {
      case 'I':
        n.kind = Node::Kind::I;
        n.w = number();
        n.d = -1;
        if (pos_ < s_.size() && s_[pos_] == '.') {
          ++pos_;
          n.d = number();
        }
        break;
      case 'F':
      case 'E':
      case 'D':
        n.kind = d == 'F' ? Node::Kind::F : (d == 'E' ? Node::Kind::E : Node::Kind::D);
        n.w = number();
        expect('.');
        n.d = number();
        if (n.d > kMaxDecimals) fail("too many decimals");
        // Ew.dEe: the exponent letter follows the decimals directly.
        if (n.kind == Node::Kind::E && pos_ + 1 < s_.size() &&
            std::toupper(static_cast<unsigned char>(s_[pos_])) == 'E' && s_[pos_ + 1] >= '0' &&
            s_[pos_ + 1] <= '9') {
          ++pos_;
          n.e = number();
        }
        break;
      case 'A':
        n.kind = Node::Kind::A;
        n.w = pos_ < s_.size() && s_[pos_] >= '0' && s_[pos_] <= '9' ? number() : -1;
        break;
      case 'L':
        n.kind = Node::Kind::L;
        n.w = number();
        break;
      default:
        fail("unknown edit descriptor");
    }
    return n;
  }
  Node literal(char q) {
    ++pos_;
    Node n = simple(Node::Kind::Literal);
    for (;;) {
      if (pos_ >= s_.size()) fail("unterminated literal");
      if (s_[pos_] == q) {
        if (pos_ + 1 < s_.size() && s_[pos_ + 1] == q) {
          n.literal.push_back(q);
          pos_ += 2;
          continue;
        }
        ++pos_;
        return n;
      }
      n.literal.push_back(s_[pos_++]);
    }
  }
};

bool is_data(Node::Kind k) {
  return k == Node::Kind::I || k == Node::Kind::F || k == Node::Kind::E || k == Node::Kind::D ||
         k == Node::Kind::A || k == Node::Kind::L;
}

bool has_data(const Node& n) {
  if (is_data(n.kind)) return true;
  for (const Node& c : n.children)
    if (has_data(c)) return true;
  return false;
}

// Carries out a format over a list of items, appending straight to the output text.
class Executor {
 public:
  Executor(std::span<const Value> items, std::string& out) : items_(items), out_(out) {}

  // `revert`: the top-level item where format reversion restarts (the last top-level group,
  // or the start when there is none).
  void run(const Node& root, std::size_t revert) {
    std::size_t start = 0;
    for (;;) {
      if (!run_children(root, start)) break;
      if (index_ >= items_.size()) break;
      end_record();
      start = revert;
    }
    end_record();
  }

 private:
  std::span<const Value> items_;
  std::string& out_;
  std::size_t index_ = 0;    // next item
  std::size_t part_ = 0;     // 1: the imaginary part of a complex item is next
  int pending_blanks_ = 0;   // nX positions, written only when text follows
  int scale_ = 0;

  void end_record() {
    out_.push_back('\n');
    pending_blanks_ = 0;
  }
  void flush_blanks() {
    fill(out_, pending_blanks_, ' ');
    pending_blanks_ = 0;
  }

  // Returns false when the format stops for lack of items.
  bool run_children(const Node& g, std::size_t from) {
    for (std::size_t i = from; i < g.children.size(); ++i) {
      const Node& c = g.children[i];
      if (c.kind == Node::Kind::Group) {
        for (int r = 0; r < c.repeat; ++r)
          if (!run_children(c, 0)) return false;
        continue;
      }
      for (int r = 0; r < c.repeat; ++r)
        if (!edit(c)) return false;
    }
    return true;
  }

  bool edit(const Node& c) {
    switch (c.kind) {
      case Node::Kind::Literal:
        flush_blanks();
        out_.append(c.literal);
        return true;
      case Node::Kind::X:
        pending_blanks_ += c.w;
        return true;
      case Node::Kind::Slash:
        end_record();
        return true;
      case Node::Kind::Scale:
        scale_ = c.d;
        return true;
      default:
        break;
    }
    if (index_ >= items_.size()) return false;
    const Value& v = items_[index_];
    const std::size_t part = part_;
    if (v.kind() == Value::Kind::Complex && part_ == 0) {
      part_ = 1;
    } else {
      part_ = 0;
      ++index_;
    }
    flush_blanks();
    put(c, v, part);
    return true;
  }

  void put(const Node& c, const Value& v, std::size_t part) {
    switch (c.kind) {
      case Node::Kind::I:
        if (v.kind() != Value::Kind::Integer) throw std::invalid_argument("I descriptor for a non-integer");
        put_I(out_, v.integer(), c.w, c.d);
        break;
      case Node::Kind::F:
        put_F(out_, real_of(v, part), c.w, c.d, scale_);
        break;
      case Node::Kind::E:
        put_E(out_, real_of(v, part), c.w, c.d, scale_, 'E', c.e);
        break;
      case Node::Kind::D:
        put_E(out_, real_of(v, part), c.w, c.d, scale_, 'D', 0);
        break;
      case Node::Kind::A:
        if (v.kind() != Value::Kind::Text) throw std::invalid_argument("A descriptor for a non-text");
        if (c.w < 0)
          out_.append(v.text());
        else
          put_A(out_, v.text(), c.w);
        break;
      case Node::Kind::L:
        if (v.kind() != Value::Kind::Logical) throw std::invalid_argument("L descriptor for a non-logical");
        put_L(out_, v.logical(), c.w);
        break;
      default:
        break;
    }
  }
  static double real_of(const Value& v, std::size_t part) {
    if (v.kind() == Value::Kind::Complex) return part == 0 ? v.real() : v.imag();
    if (v.kind() != Value::Kind::Real) throw std::invalid_argument("real descriptor for a non-real item");
    return v.real();
  }
};

// A double in list-directed form, 25 columns, as gfortran writes real(8): 17 significant
// digits; F form (20 columns, then the 5 blank columns of the absent exponent) when
// 0.1 <= |x| < 1e17 after rounding, else 1PE25.16E3.
void put_list_real(std::string& out, double v) {
  if (put_special(out, v, 25)) return;
  const double a = std::fabs(v);
  int e10 = 0;
  if (a != 0.0) {
    char probe[40];
    const auto r = std::to_chars(probe, probe + sizeof probe, a, std::chars_format::scientific, 16);
    const char* e = static_cast<const char*>(std::memchr(probe, 'e', static_cast<std::size_t>(r.ptr - probe)));
    std::from_chars(e + (e[1] == '+' ? 2 : 1), r.ptr, e10);
  }
  if (a == 0.0 || (e10 >= -1 && e10 < 17)) {
    put_F(out, v, 20, 16 - e10, 0);
    out.append(5, ' ');
  } else {
    put_E(out, v, 25, 16, 1, 'E', 3);
  }
}

std::string trim_blanks(const std::string& s) {
  const auto b = s.find_first_not_of(' ');
  const auto e = s.find_last_not_of(' ');
  return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

}  // namespace

Format::Format(std::string_view spec) : root_(std::make_unique<Node>(Parser(spec).parse())) {
  has_data_ = has_data(*root_);
  for (std::size_t i = 0; i < root_->children.size(); ++i)
    if (root_->children[i].kind == Node::Kind::Group) revert_ = i;
}
Format::~Format() = default;

void Format::render(std::span<const Value> items, std::string& out) const {
  if (!items.empty() && !has_data_) throw std::invalid_argument("format without data descriptors for a list of items");
  Executor(items, out).run(*root_, revert_);
}

std::string format_records(const Format& format, std::initializer_list<Value> items) {
  std::string out;
  format.render(std::span<const Value>(items.begin(), items.size()), out);
  return out;
}

void append_list_record(std::string& out, std::span<const Value> items) {
  bool previous_text = false;
  bool first = true;
  for (const Value& v : items) {
    const bool text = v.kind() == Value::Kind::Text;
    if (first || !(text && previous_text)) out.push_back(' ');
    first = false;
    previous_text = text;
    switch (v.kind()) {
      case Value::Kind::Integer:
        put_I(out, v.integer(), 20);
        break;
      case Value::Kind::Real:
        put_list_real(out, v.real());
        break;
      case Value::Kind::Complex: {
        std::string re, im;
        put_list_real(re, v.real());
        put_list_real(im, v.imag());
        put_field(out, "(" + trim_blanks(re) + "," + trim_blanks(im) + ")", 53);
        break;
      }
      case Value::Kind::Logical:
        out.push_back(v.logical() ? 'T' : 'F');
        break;
      case Value::Kind::Text:
        out.append(v.text());
        break;
    }
  }
}

std::string list_record(std::span<const Value> items) {
  std::string out;
  append_list_record(out, items);
  return out;
}

std::string list_record(std::initializer_list<Value> items) {
  return list_record(std::span<const Value>(items.begin(), items.size()));
}

}  // namespace quorvel::io
