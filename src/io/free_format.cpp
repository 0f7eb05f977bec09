/*
 * Splits one list-directed record into items and converts them. next() yields the next item: a
 * value whose text is left in item_, a null, or the end. It serves a slash or pending repeat
 * copies before looking at the text again. scan_value reads one value with its optional repeat
 * count, then skip_separator consumes the separator after it. The read overloads convert a Value
 * item, return Ok without touching the variable on Null, and report End as EndOfRecord.
 * parse_integer and parse_real check the text by hand, so a quoted item or a stray character is
 * refused before any conversion.
 */
#include "io/free_format.hpp"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace quorvel::io {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

// The magnitude is built in unsigned arithmetic against a limit of 2^63 for negatives, so
// "-9223372036854775808" parses. For "9223372036854775808", the last step has mag
// 922337203685477580 and (limit-8)/10 = 922337203685477579, so the text is refused before it can
// overflow.
std::optional<std::int64_t> parse_integer(std::string_view s) {
  std::size_t i = 0;
  bool neg = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) neg = s[i++] == '-';
  // An empty text or a lone sign is not a number.
  if (i >= s.size()) return std::nullopt;
  unsigned long long mag = 0;
  const unsigned long long limit = neg ? 9223372036854775808ULL : 9223372036854775807ULL;
  for (; i < s.size(); ++i) {
    if (!is_digit(s[i])) return std::nullopt;
    const unsigned d = static_cast<unsigned>(s[i] - '0');
    if (mag > (limit - d) / 10) return std::nullopt;
    mag = mag * 10 + d;
  }
  // INT64_MIN cannot be formed by negating a positive int64, so it is returned directly.
  if (neg) return mag == 9223372036854775808ULL ? INT64_MIN : -static_cast<std::int64_t>(mag);
  return static_cast<std::int64_t>(mag);
}

// The accepted text is rebuilt in norm so that strtod sees only this grammar, with any exponent
// letter written as 'e'. For example, "1.5D+03" becomes "1.5e+03" (1500) and "2.5-3" becomes
// "2.5e-3".
std::optional<double> parse_real(std::string_view s) {
  // [sign] digits [. [digits]] | [sign] . digits, then optionally an exponent:
  // (E|D|Q) [sign] digits, or sign digits.
  std::string norm;
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) norm.push_back(s[i++]);
  bool digits = false;
  while (i < s.size() && is_digit(s[i])) {
    norm.push_back(s[i++]);
    digits = true;
  }
  if (i < s.size() && s[i] == '.') {
    norm.push_back(s[i++]);
    while (i < s.size() && is_digit(s[i])) {
      norm.push_back(s[i++]);
      digits = true;
    }
  }
  if (!digits) return std::nullopt;
  // Anything after the mantissa must be an exponent.
  if (i < s.size()) {
    const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(s[i])));
    if (c == 'E' || c == 'D' || c == 'Q') ++i;
    else if (s[i] != '+' && s[i] != '-') return std::nullopt;
    norm.push_back('e');
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) norm.push_back(s[i++]);
    bool exp_digits = false;
    while (i < s.size() && is_digit(s[i])) {
      norm.push_back(s[i++]);
      exp_digits = true;
    }
    // The exponent needs at least one digit and must end the text.
    if (!exp_digits || i != s.size()) return std::nullopt;
  }
  errno = 0;
  char* end = nullptr;
  const double v = std::strtod(norm.c_str(), &end);
  // An overflow gives an infinity and is refused. An underflow is accepted, since errno is not
  // examined.
  if (end != norm.c_str() + norm.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

// After a value: the blanks that follow it and at most one comma, or a slash, which ends
// the values.
void FreeFormatReader::skip_separator() {
  while (pos_ < text_.size() && is_blank(text_[pos_])) ++pos_;
  // At the end of the record there is no separator to take.
  if (pos_ >= text_.size()) return;
  if (text_[pos_] == ',') {
    ++pos_;
  } else if (text_[pos_] == '/') {
    ++pos_;
    slashed_ = true;
  }
}

// A quoted text starting at pos_ (the opening quote) into item_.
void FreeFormatReader::scan_quoted() {
  const char q = text_[pos_++];
  quoted_ = true;
  while (pos_ < text_.size()) {
    const char c = text_[pos_++];
    if (c != q) {
      item_.push_back(c);
      continue;
    }
    // A doubled quote stands for one quote character.
    if (pos_ < text_.size() && text_[pos_] == q) {
      item_.push_back(q);
      ++pos_;
      continue;
    }
    // Only a closing quote ends the text; without one the loop runs to the end of the record.
    return;
  }
}

// A value or r*value / r* starting at pos_ (not a separator).
FreeFormatReader::Item FreeFormatReader::scan_value() {
  item_.clear();
  quoted_ = false;
  // A repeat count: digits directly followed by '*'.
  std::size_t k = pos_;
  while (k < text_.size() && is_digit(text_[k])) ++k;
  long long repeat = 1;
  bool counted = false;
  // If the count overflows or is zero, pos_ stays put, so "0*5" is read as the plain text "0*5".
  if (k > pos_ && k < text_.size() && text_[k] == '*') {
    const auto r = parse_integer(text_.substr(pos_, k - pos_));
    if (r && *r > 0) {
      repeat = *r;
      pos_ = k + 1;
      counted = true;
    }
  }
  // r* followed by a separator or the end is r null values.
  const bool null_values = counted && (pos_ >= text_.size() || is_blank(text_[pos_]) ||
                                       text_[pos_] == ',' || text_[pos_] == '/');
  const Item kind = null_values ? Item::Null : Item::Value;
  if (kind == Item::Value) {
    // pos_ is inside the text here: next() stopped on a non-separator, and a counted value has a
    // character after its '*'.
    if (text_[pos_] == '\'' || text_[pos_] == '"') {
      scan_quoted();
    } else {
      while (pos_ < text_.size() && !is_blank(text_[pos_]) && text_[pos_] != ',' && text_[pos_] != '/')
        item_.push_back(text_[pos_++]);
    }
  }
  skip_separator();
  // The first copy is returned now and repeat_left_ counts the rest. item_ is not cleared between
  // copies, so "3*7" yields three Values whose text is "7".
  repeat_left_ = repeat - 1;
  repeat_kind_ = kind;
  return kind;
}

FreeFormatReader::Item FreeFormatReader::next() {
  // Checked first: after a slash every read returns Ok and leaves its variable unchanged.
  if (slashed_) return Item::Null;
  if (repeat_left_ > 0) {
    --repeat_left_;
    return repeat_kind_;
  }
  while (pos_ < text_.size() && is_blank(text_[pos_])) ++pos_;
  if (pos_ >= text_.size()) return Item::End;
  // skip_separator already took the comma after the previous value. In "1,,2" this second comma
  // gives a null.
  if (text_[pos_] == ',') {  // nothing between two separators: a null value
    ++pos_;
    return Item::Null;
  }
  if (text_[pos_] == '/') {
    ++pos_;
    slashed_ = true;
    return Item::Null;
  }
  return scan_value();
}

ReadStatus FreeFormatReader::read(std::int64_t& v) {
  const Item it = next();
  if (it == Item::End) return ReadStatus::EndOfRecord;
  if (it == Item::Null) return ReadStatus::Ok;
  // A quoted item never converts to a number, so it is a ConversionError.
  const auto x = quoted_ ? std::nullopt : parse_integer(item_);
  if (!x) return ReadStatus::ConversionError;
  v = *x;
  return ReadStatus::Ok;
}

ReadStatus FreeFormatReader::read(double& v) {
  const Item it = next();
  if (it == Item::End) return ReadStatus::EndOfRecord;
  if (it == Item::Null) return ReadStatus::Ok;
  const auto x = quoted_ ? std::nullopt : parse_real(item_);
  if (!x) return ReadStatus::ConversionError;
  v = *x;
  return ReadStatus::Ok;
}

ReadStatus FreeFormatReader::read(std::string& v) {
  const Item it = next();
  if (it == Item::End) return ReadStatus::EndOfRecord;
  if (it == Item::Null) return ReadStatus::Ok;
  // Quoted or not, the text is taken as it stands, without cutting or padding.
  v = item_;
  return ReadStatus::Ok;
}

// Blanks are dropped anywhere in the field, so "- 12" reads as -12.
std::optional<std::int64_t> read_fixed_integer(std::string_view field) {
  std::string packed;
  for (char c : field)
    if (c != ' ') packed.push_back(c);
  if (packed.empty()) return 0;
  return parse_integer(packed);
}

}  // namespace quorvel::io
