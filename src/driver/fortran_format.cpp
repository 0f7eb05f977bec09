/*
 * Writes values as text records under a Fortran-style edit format, and in list-directed form. The
 * Parser turns a format string into a tree of Nodes: groups with repeat counts, data descriptors,
 * literals, X, slash and P. Format keeps that tree, and render walks it with an Executor. The
 * Executor takes the items in order, a complex item giving two values, and appends each record
 * followed by a newline. The put_ helpers write one field right-justified and fill a field that is
 * too narrow with asterisks, except A, which truncates. list_record builds one list-directed
 * record straight from the items, with no format tree and no newline.
 */
#include "driver/fortran_format.hpp"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace quorvel::io {

// A node of a parsed format: a group with children, or one descriptor.
struct Format::Node {
  // Group is a parenthesized list whose children are carried out `repeat` times. Scale keeps its P
  // factor in d, X its count of blanks in w, and Literal its text in literal.
  enum class Kind { Group, I, F, E, D, A, L, X, Slash, Literal, Scale };
  Kind kind = Kind::Group;
  int repeat = 1;
  int w = -1;  // field width; for A without width: -1
  int d = 0;   // decimals; for I the minimum digits m (-1: none)
  int e = 0;   // exponent digits of Ew.dEe (0: default)
  std::string literal;
  std::vector<Node> children;
};

namespace {

using Node = Format::Node;

// w is converted to size_t, so callers must pass a width of 0 or more.
void fill(std::string& out, int w, char c) { out.append(static_cast<std::size_t>(w), c); }

// Right-justifies `s` in a field of `w`, or fills the field with asterisks.
void put_field(std::string& out, std::string_view s, int w) {
  // A value that is too long becomes w asterisks, never a truncated number: "12345" in width 4
  // gives "****".
  if (static_cast<int>(s.size()) > w) {
    fill(out, w, '*');
    return;
  }
  fill(out, w - static_cast<int>(s.size()), ' ');
  out.append(s);
}

// Text of an infinite or NaN value in a field of `w`, as gfortran writes it.
bool put_special(std::string& out, double v, int w) {
  // Returns true when v was written here, so the caller stops; for finite values it returns false
  // and appends nothing.
  if (std::isnan(v)) {
    put_field(out, "NaN", w);
    return true;
  }
  if (std::isinf(v)) {
    const bool neg = v < 0;
    // "Infinity" needs 8 columns and "-Infinity" needs 9; narrower fields take the short form,
    // e.g. -inf in width 5 gives " -Inf".
    if (w >= 8 + (neg ? 1 : 0))
      put_field(out, neg ? "-Infinity" : "Infinity", w);
    else
      put_field(out, neg ? "-Inf" : "Inf", w);
    return true;
  }
  return false;
}

// Drops the optional leading zero of "0.xxx" / "-0.xxx" when the field is too narrow.
void fit_leading_zero(std::string& s, int w) {
  // Only a string that overflows is changed: "0.50" in width 3 becomes ".50". If it is still too
  // long, put_field writes asterisks.
  if (static_cast<int>(s.size()) <= w) return;
  const std::size_t at = (!s.empty() && s[0] == '-') ? 1 : 0;
  if (s.size() > at + 1 && s[at] == '0' && s[at + 1] == '.') s.erase(at, 1);
}

// Shifts the decimal point of a plain decimal string by `k` places to the right (k >= 0).
std::string shift_point(std::string digits, int k) {
  // Without a point one is appended, so the loop always has a point to move.
  std::size_t dot = digits.find('.');
  if (dot == std::string::npos) {
    digits.push_back('.');
    dot = digits.size() - 1;
  }
  // Each step swaps the point with the digit after it, appending a 0 at the end: "1.5" with k=2
  // gives "15." and then "150.".
  for (int i = 0; i < k; ++i) {
    if (dot + 1 >= digits.size()) digits.push_back('0');
    std::swap(digits[dot], digits[dot + 1]);
    ++dot;
  }
  // Remove leading zeros before the point but keep one.
  const std::size_t neg = (!digits.empty() && digits[0] == '-') ? 1 : 0;
  // Zeros that the shift moved ahead of the first digit are removed: "0.012" with k=1 gives
  // "00.12" and then "0.12". A sign stays in front.
  while (digits.size() > neg + 1 && digits[neg] == '0' && digits[neg + 1] != '.')
    digits.erase(neg, 1);
  return digits;
}

}  // namespace

void put_I(std::string& out, std::int64_t v, int w, int m) {
  char buf[32];
  const bool neg = v < 0;
  // The magnitude is negated in unsigned arithmetic so that INT64_MIN, whose positive value has no
  // int64 form, prints correctly.
  const unsigned long long mag = neg ? 0ULL - static_cast<unsigned long long>(v)
                                     : static_cast<unsigned long long>(v);
  int n = std::snprintf(buf, sizeof buf, "%llu", mag);
  std::string s(buf, static_cast<std::size_t>(n));
  // m is the Iw.m minimum digit count: -5 under I5.3 gives " -005", and 0 under I5.0 leaves the
  // field blank.
  if (m >= 0) {
    if (m == 0 && v == 0) s.clear();
    while (static_cast<int>(s.size()) < m) s.insert(s.begin(), '0');
  }
  if (neg) s.insert(s.begin(), '-');
  put_field(out, s, w);
}

void put_F(std::string& out, double v, int w, int d, int scale) {
  if (put_special(out, v, w)) return;
  char buf[400];
  // kP on F multiplies the value by 10**k: print with d+k decimals, then shift the point.
  const int digits = d + (scale > 0 ? scale : 0);
  int n = std::snprintf(buf, sizeof buf, "%.*f", digits, v);
  std::string s(buf, static_cast<std::size_t>(n));
  if (scale > 0) s = shift_point(s, scale);
  // %.0f prints no point, so 3.0 under F4.0 gives "3.", written as "  3.".
  if (d == 0 && s.find('.') == std::string::npos) s.push_back('.');
  fit_leading_zero(s, w);
  put_field(out, s, w);
}

void put_E(std::string& out, double v, int w, int d, int scale, char letter, int exp_digits) {
  if (put_special(out, v, w)) return;
  // Significant digits: d for 0P (0.ddd), d+1 for kP with k > 0 (k digits before the point).
  const int k = scale;
  // sig is the number of digits snprintf must produce. With kP, any k <= -d leaves none, and the
  // field is all asterisks.
  const int sig = k > 0 ? d + 1 : d + k;
  if (sig <= 0) {
    fill(out, w, '*');
    return;
  }
  char buf[64];
  // Example E12.4 with 0P and 1500: "%.3e" gives "1.500e+03". The digits are "1500", the body is
  // "0.1500" and the exponent is 3+1 = 4, so the field is "  0.1500E+04".
  std::snprintf(buf, sizeof buf, "%.*e", sig - 1, v);
  std::string s(buf);
  const std::size_t epos = s.find('e');
  int e10 = std::atoi(s.c_str() + epos + 1);
  std::string mant = s.substr(0, epos);
  const bool neg = mant[0] == '-';
  if (neg) mant.erase(0, 1);
  std::string digits;
  for (char c : mant)
    if (c != '.') digits.push_back(c);
  // Zero has no decimal exponent to shift, so its exponent is always 0.
  const bool zero = v == 0.0;
  std::string body;
  int exponent;
  // With 1P and E12.4, the same 1500 takes five digits, "15000", and gives "1.5000E+03": k digits
  // stand before the point and the exponent drops by k-1.
  if (k > 0) {
    body = digits.substr(0, static_cast<std::size_t>(k)) + "." + digits.substr(static_cast<std::size_t>(k));
    exponent = zero ? 0 : e10 - (k - 1);
  } else {
    // A negative k puts -k zeros after the point: -1P, E12.4 and 1500 give digits "150", body
    // "0.0150" and exponent 5, so "0.0150E+05".
    body = "0." + std::string(static_cast<std::size_t>(-k), '0') + digits;
    exponent = zero ? 0 : e10 + 1 - k;
  }
  const int aexp = std::abs(exponent);
  std::string ex;
  char eb[16];
  // An explicit Ee width pads the exponent to e digits, and an exponent with more digits turns the
  // field into asterisks.
  if (exp_digits > 0) {
    std::snprintf(eb, sizeof eb, "%0*d", exp_digits, aexp);
    if (static_cast<int>(std::string(eb).size()) > exp_digits) {
      fill(out, w, '*');
      return;
    }
    ex = std::string(1, letter) + (exponent < 0 ? "-" : "+") + eb;
  } else if (aexp <= 99) {
    std::snprintf(eb, sizeof eb, "%02d", aexp);
    ex = std::string(1, letter) + (exponent < 0 ? "-" : "+") + eb;
  } else if (aexp <= 999) {
    std::snprintf(eb, sizeof eb, "%03d", aexp);
    ex = std::string(exponent < 0 ? "-" : "+") + eb;
  } else {
    fill(out, w, '*');
    return;
  }
  std::string text = (neg ? "-" : "") + body + ex;
  fit_leading_zero(text, w);
  put_field(out, text, w);
}

void put_A(std::string& out, std::string_view s, int w) {
  // Text longer than w is cut to its first w characters instead of being replaced by asterisks:
  // "abcdef" under A4 gives "abcd", and "abc" under A5 gives "  abc".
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

// Recursive-descent parser over s_ with pos_ as its cursor. Spaces are skipped before each token,
// and any error throws std::invalid_argument naming the whole format.
class Parser {
 public:
  explicit Parser(std::string_view s) : s_(s) {}

  // The format must be one parenthesized list. Its contents become the root group, whose repeat
  // stays 1.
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
    return pos_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[pos_]));
  }
  // Reads an unsigned decimal at the cursor and fails when no digit is there, so the widths of I,
  // F, E, D and L are mandatory.
  int number() {
    skip();
    int v = 0;
    bool any = false;
    while (pos_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[pos_]))) {
      v = v * 10 + (s_[pos_] - '0');
      ++pos_;
      any = true;
    }
    if (!any) fail("number expected");
    return v;
  }
  // Parses items up to the matching ')', which it consumes.
  Node group_body() {
    Node g;
    g.kind = Node::Kind::Group;
    // Each pass reads one item. Commas are optional separators and are simply skipped.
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
      if (c == '/') {
        ++pos_;
        Node n;
        n.kind = Node::Kind::Slash;
        g.children.push_back(n);
        continue;
      }
      if (c == '\'' || c == '"') {
        g.children.push_back(literal(c));
        continue;
      }
      // An optional minus and repeat count may come before the letter, but only P accepts the
      // minus: "-2P" sets the scale to -2, and "P" alone sets it to 0.
      bool neg = false;
      if (c == '-') {
        neg = true;
        ++pos_;
      }
      int rep = -1;
      if (at_digit()) rep = number();
      skip();
      if (pos_ >= s_.size()) fail("descriptor expected");
      const char d = static_cast<char>(std::toupper(static_cast<unsigned char>(s_[pos_])));
      if (d == 'P') {
        ++pos_;
        Node n;
        n.kind = Node::Kind::Scale;
        n.d = neg ? -(rep < 0 ? 0 : rep) : (rep < 0 ? 0 : rep);
        g.children.push_back(n);
        continue;
      }
      if (neg) fail("sign only before P");
      if (d == '(') {
        ++pos_;
        Node sub = group_body();
        // In "2(I3)" the repeat stays on the group node, which run_children then walks twice.
        sub.repeat = rep < 0 ? 1 : rep;
        g.children.push_back(std::move(sub));
        continue;
      }
      if (d == '/') {
        ++pos_;
        // A repeated slash such as "3/" becomes three Slash nodes, each of which ends a record.
        for (int i = 0; i < (rep < 0 ? 1 : rep); ++i) {
          Node n;
          n.kind = Node::Kind::Slash;
          g.children.push_back(n);
        }
        continue;
      }
      if (d == 'X') {
        ++pos_;
        Node n;
        n.kind = Node::Kind::X;
        // For X the leading number is the blank count, not a repeat: "5X" is one node of width 5,
        // and a bare "X" is one blank.
        n.w = rep < 0 ? 1 : rep;
        g.children.push_back(n);
        continue;
      }
      ++pos_;
      Node n;
      n.repeat = rep < 0 ? 1 : rep;
      switch (d) {
        // Iw or Iw.m. d stays -1 when no .m is given, and put_I reads -1 as no minimum.
        case 'I':
          n.kind = Node::Kind::I;
          n.w = number();
          n.d = -1;
          skip();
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
          // F, E and D all need the .d part. An Ee exponent width is accepted only after E, so
          // "E12.4E3" gives w 12, d 4, e 3.
          expect('.');
          n.d = number();
          skip();
          if (n.kind == Node::Kind::E && pos_ < s_.size() &&
              std::toupper(static_cast<unsigned char>(s_[pos_])) == 'E') {
            ++pos_;
            n.e = number();
          }
          break;
        case 'A':
          n.kind = Node::Kind::A;
          // The width of A is optional; -1 makes put write the whole text.
          n.w = at_digit() ? number() : -1;
          break;
        case 'L':
          n.kind = Node::Kind::L;
          n.w = number();
          break;
        default:
          fail("unknown edit descriptor");
      }
      g.children.push_back(std::move(n));
    }
  }
  // Reads a quoted literal, starting at its opening quote. A doubled quote inside stands for one,
  // so 'it''s' gives it's, and a missing closing quote is an error.
  Node literal(char q) {
    ++pos_;
    Node n;
    n.kind = Node::Kind::Literal;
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
  return k == Node::Kind::I || k == Node::Kind::F || k == Node::Kind::E ||
         k == Node::Kind::D || k == Node::Kind::A || k == Node::Kind::L;
}

// True when n or any node below it consumes an item.
bool has_data(const Node& n) {
  if (is_data(n.kind)) return true;
  for (const Node& c : n.children)
    if (has_data(c)) return true;
  return false;
}

// Carries out a format over a list of items.
class Executor {
 public:
  // Keeps a reference to out, so out must outlive the executor. line_ collects the current record
  // until end_record appends it.
  Executor(std::span<const Value> items, std::string& out) : items_(items), out_(out) {}

  void run(const Node& root) {
    // Without this check, a format with no data descriptor would restart forever, because no pass
    // would consume an item.
    if (!items_.empty() && !has_data(root))
      throw std::invalid_argument("format without data descriptors for a list of items");
    // Reversion restarts at the last top-level group, with its repeat count.
    std::size_t revert = 0;
    for (std::size_t i = 0; i < root.children.size(); ++i)
      if (root.children[i].kind == Node::Kind::Group) revert = i;
    bool any_group = false;
    for (const Node& c : root.children) any_group |= c.kind == Node::Kind::Group;
    if (!any_group) revert = 0;
    // Each pass runs the format until it ends, or until a data descriptor finds no item left. A
    // pass that ends with items remaining closes the record and starts again at revert: (I3) with
    // items 1 and 2 gives the records "  1" and "  2".
    std::size_t start = 0;
    for (;;) {
      if (!run_children(root, start)) break;
      if (next_ >= total_items()) break;
      end_record();
      start = revert;
    }
    // The last record is always written, even when empty: ('x=',I3) with no items yields the
    // single record "x=".
    end_record();
  }

 private:
  std::span<const Value> items_;
  std::string& out_;
  std::string line_;
  std::size_t next_ = 0;      // next item (a complex item counts twice)
  int pending_blanks_ = 0;    // nX positions, written only when text follows
  // The P factor in force. It is kept across records and reversion until another P changes it.
  int scale_ = 0;

  // A complex item occupies two positions, so the count can exceed items_.size().
  std::size_t total_items() const {
    std::size_t n = 0;
    for (const Value& v : items_) n += v.kind() == Value::Kind::Complex ? 2 : 1;
    return n;
  }
  void end_record() {
    out_.append(line_);
    out_.push_back('\n');
    line_.clear();
    pending_blanks_ = 0;
  }
  void flush_blanks() {
    line_.append(static_cast<std::size_t>(pending_blanks_), ' ');
    pending_blanks_ = 0;
  }
  // The scalar at position `next_`: an integer, real, logical or text.
  const Value& item(std::size_t& part) const {
    // Scans linearly to the item that holds position next_. part is 0 for a real part and 1 for
    // the imaginary part: with items (integer, complex, real), position 2 is the complex item with
    // part 1.
    std::size_t n = 0;
    for (const Value& v : items_) {
      const std::size_t k = v.kind() == Value::Kind::Complex ? 2 : 1;
      if (next_ < n + k) {
        part = next_ - n;
        return v;
      }
      n += k;
    }
    throw std::logic_error("format item out of range");
  }

  // Returns false when the format ends for lack of items.
  bool run_children(const Node& g, std::size_t from) {
    // from is nonzero only at the root when reverting. Nested groups always start at their first
    // child, and each node runs `repeat` times.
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

  // Literals, X, slash and P take no item, so they are still carried out after the items run out,
  // up to the next data descriptor.
  bool edit(const Node& c) {
    switch (c.kind) {
      case Node::Kind::Literal:
        flush_blanks();
        line_.append(c.literal);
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
    // This is a data descriptor: with no item left the pass stops here, which ends the format.
    if (next_ >= total_items()) return false;
    std::size_t part = 0;
    const Value& v = item(part);
    ++next_;
    // Pending X blanks are written only now, so trailing X positions never reach the record.
    flush_blanks();
    put(c, v, part);
    return true;
  }

  void put(const Node& c, const Value& v, std::size_t part) {
    // A complex item gives its real part to the first of two consecutive real descriptors and its
    // imaginary part to the second, as with (2F8.3) for one complex item.
    const double x = v.kind() == Value::Kind::Complex ? (part == 0 ? v.real() : v.imag())
                     : v.kind() == Value::Kind::Integer ? static_cast<double>(v.integer())
                                                        : v.real();
    switch (c.kind) {
      case Node::Kind::I:
        // Each descriptor checks the item's kind and throws std::invalid_argument on a mismatch.
        // F, E and D accept only real or complex items.
        if (v.kind() != Value::Kind::Integer) throw std::invalid_argument("I descriptor for a non-integer");
        put_I(line_, v.integer(), c.w, c.d);
        break;
      case Node::Kind::F:
        require_real(v);
        put_F(line_, x, c.w, c.d, scale_);
        break;
      case Node::Kind::E:
        require_real(v);
        put_E(line_, x, c.w, c.d, scale_, 'E', c.e);
        break;
      case Node::Kind::D:
        require_real(v);
        // D always uses the default exponent form with the letter D, since no Ee width is parsed
        // for D.
        put_E(line_, x, c.w, c.d, scale_, 'D', 0);
        break;
      case Node::Kind::A:
        if (v.kind() != Value::Kind::Text) throw std::invalid_argument("A descriptor for a non-text");
        if (c.w < 0)
          line_.append(v.text());
        else
          put_A(line_, v.text(), c.w);
        break;
      case Node::Kind::L:
        if (v.kind() != Value::Kind::Logical) throw std::invalid_argument("L descriptor for a non-logical");
        put_L(line_, v.logical(), c.w);
        break;
      default:
        break;
    }
  }
  static void require_real(const Value& v) {
    if (v.kind() != Value::Kind::Real && v.kind() != Value::Kind::Complex)
      throw std::invalid_argument("real descriptor for a non-real item");
  }
};

// A double in list-directed form, 25 columns (gfortran's default for real(8)).
void put_list_real(std::string& out, double v) {
  if (put_special(out, v, 25)) return;
  const double a = std::fabs(v);
  // Zero and magnitudes from 0.1 up to 1e17 use F form; smaller and larger magnitudes use E form.
  if (a == 0.0 || (a >= 0.1 && a < 1e17)) {
    // F form with 17 significant digits; the exponent's 5 columns stay blank.
    int e10 = a == 0.0 ? 0 : static_cast<int>(std::floor(std::log10(a)));
    // Correct a log10 that lands on the wrong side of a power of ten.
    char probe[64];
    // The exponent that snprintf prints after rounding to 17 digits replaces log10's estimate. A
    // value that rounds up to the next power of ten therefore gets one decimal fewer.
    if (a != 0.0) {
      std::snprintf(probe, sizeof probe, "%.16e", a);
      e10 = std::atoi(std::strchr(probe, 'e') + 1);
    }
    // decimals keeps 17 significant digits: 1.5 has e10 = 0 and prints 16 decimals,
    // "1.5000000000000000", right-justified in 20 columns.
    const int decimals = a == 0.0 ? 16 : 16 - e10;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals < 0 ? 0 : decimals, v);
    std::string s(buf);
    if (s.find('.') == std::string::npos) s.push_back('.');
    put_field(out, s, 20);
    out.append(5, ' ');
  } else {
    // 1P with 16 decimals and a three-digit exponent, written for example as E-005.
    put_E(out, v, 25, 16, 1, 'E', 3);
  }
}

}  // namespace

// The format is parsed once, here, so a malformed format throws std::invalid_argument at
// construction rather than at render.
Format::Format(std::string_view spec) : root_(std::make_unique<Node>(Parser(spec).parse())) {}
// Defined here, where Node is a complete type, as destroying root_ requires.
Format::~Format() = default;

// Appends to out without clearing it; each record ends with a newline.
void Format::render(std::span<const Value> items, std::string& out) const {
  Executor(items, out).run(*root_);
}

std::string format_records(const Format& format, std::initializer_list<Value> items) {
  std::string out;
  format.render(std::span<const Value>(items.begin(), items.size()), out);
  return out;
}

std::string list_record(std::span<const Value> items) {
  std::string out;
  bool previous_text = false;
  bool first = true;
  for (const Value& v : items) {
    const bool text = v.kind() == Value::Kind::Text;
    // Every item is preceded by one blank, except a text that directly follows a text, so adjacent
    // texts run together. Texts "a" and "b" followed by integer 7 give " ab", a blank, then 7
    // right-justified in 20 columns.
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
      // Both parts are written in list form, trimmed of their padding, and joined as (re,im) with
      // no fixed width.
      case Value::Kind::Complex: {
        std::string re, im;
        put_list_real(re, v.real());
        put_list_real(im, v.imag());
        auto trim = [](std::string s) {
          const auto b = s.find_first_not_of(' ');
          const auto e = s.find_last_not_of(' ');
          return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
        };
        out += "(" + trim(re) + "," + trim(im) + ")";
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
  // An empty list still gives one blank.
  if (first) out.push_back(' ');
  return out;
}

std::string list_record(std::initializer_list<Value> items) {
  return list_record(std::span<const Value>(items.begin(), items.size()));
}

}  // namespace quorvel::io
