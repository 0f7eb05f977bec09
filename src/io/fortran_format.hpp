// Fortran-style formatted output: edit descriptors I, F, E, D, kP, A, L, nX, '/', literal
// texts, repeat counts and groups, with format reversion as the Fortran standard defines it,
// and list-directed ("free-format") lines as gfortran writes them. Numbers are rounded to
// nearest (ties to even, on the exact binary value); a value too wide for its field fills the
// field with asterisks; a negative value that rounds to zero keeps its minus sign; the zero
// before the decimal point of a value below 1 is left out when the field is one column
// short; infinities and NaN are written "Infinity" (or "Inf" in a narrow field) and "NaN".
// Scale factors outside -d < k < d+2 on E and D give asterisks.
#pragma once

#include <complex>
#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel::io {

// One output item. Texts are viewed, not copied: the item lives for one write call.
class Value {
 public:
  enum class Kind { Integer, Real, Complex, Text, Logical };

  template <std::integral T>
    requires(!std::same_as<T, bool> && !std::same_as<T, char>)
  Value(T v) : kind_(Kind::Integer), i_(static_cast<std::int64_t>(v)) {}
  template <std::floating_point T>
  Value(T v) : kind_(Kind::Real), re_(static_cast<double>(v)) {}
  Value(std::complex<double> v) : kind_(Kind::Complex), re_(v.real()), im_(v.imag()) {}
  Value(bool v) : kind_(Kind::Logical), b_(v) {}
  Value(const char* s) : kind_(Kind::Text), s_(s) {}
  Value(std::string_view s) : kind_(Kind::Text), s_(s) {}
  Value(const std::string& s) : kind_(Kind::Text), s_(s) {}

  Kind kind() const { return kind_; }
  std::int64_t integer() const { return i_; }
  double real() const { return re_; }
  double imag() const { return im_; }
  bool logical() const { return b_; }
  std::string_view text() const { return s_; }

 private:
  Kind kind_;
  std::int64_t i_ = 0;
  double re_ = 0.0;
  double im_ = 0.0;
  bool b_ = false;
  std::string_view s_;
};

// A parsed Fortran format, e.g. Format("(1X,I5,3(F10.4,2X),1PE12.4,/)").
// Parse once (a function-local static) and use many times. An unknown descriptor throws
// std::invalid_argument: formats are program constants, never input.
class Format {
 public:
  explicit Format(std::string_view spec);
  ~Format();
  Format(const Format&) = delete;
  Format& operator=(const Format&) = delete;

  // Appends the records that `items` produce to `out`, each ended by '\n'. Items are
  // taken in order; a complex item feeds two real descriptors. When the items run out the
  // format stops at the next data descriptor or at its end; when the format ends with items
  // left, a new record begins and the format restarts at its last top-level group (with that
  // group's repeat count), or at its start when it has no group. A scale factor stays in
  // force across reversion. nX positions write blanks only when text follows in the record.
  void render(std::span<const Value> items, std::string& out) const;

  struct Node;

 private:
  std::unique_ptr<Node> root_;
  bool has_data_ = false;    // the format has a data edit descriptor
  std::size_t revert_ = 0;   // top-level item where format reversion restarts
};

// Formats into a string: the records that `items` produce, each ended by '\n'.
std::string format_records(const Format& format, std::initializer_list<Value> items);

// One list-directed record as gfortran writes it (without its line end): a leading blank,
// then the items, each but the first preceded by one blank unless it is a text that follows
// a text. Integers in 20 columns, reals in 25 columns (17 significant digits, F form for
// 0.1 <= |x| < 1e17 with 5 trailing blanks, else 1PE form with a 3-digit exponent),
// logicals as T or F, texts as they are.
// A record without items is empty.
std::string list_record(std::span<const Value> items);
std::string list_record(std::initializer_list<Value> items);
// Appends the list-directed record (without its line end) to `out`.
void append_list_record(std::string& out, std::span<const Value> items);

// Single edit descriptors, for callers that build a line piece by piece (hot loops).
// Each appends exactly `w` characters to `out` (put_I with w = 0: the minimal width) and
// allocates nothing beyond the growth of `out`. `scale` is the kP factor in force.
void put_I(std::string& out, std::int64_t v, int w, int m = -1);
void put_F(std::string& out, double v, int w, int d, int scale = 0);
void put_E(std::string& out, double v, int w, int d, int scale = 0, char letter = 'E',
           int exp_digits = 0);
void put_A(std::string& out, std::string_view s, int w);
void put_L(std::string& out, bool v, int w);

}  // namespace quorvel::io
