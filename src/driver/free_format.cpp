/*
 * Splits one record of list-directed input into values and converts them. FreeFormatReader::next
 * moves pos_ through the record, handling separators, quoted texts, r* repeats and the ending
 * slash. It keeps slashed_, after_value_ and the pending repeat between calls. The read overloads
 * convert the text that next returns with parse_integer or parse_real, and leave the variable
 * unchanged on a null value or any status other than Ok. The reader keeps only a view of the
 * record, so the text must outlive it.
 */
#include "driver/free_format.hpp"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace quorvel::io {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::optional<std::int64_t> parse_integer(std::string_view s) {
  std::size_t i = 0;
  bool neg = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) neg = s[i++] == '-';
  // A sign alone, and any character other than a digit (a blank included), gives nullopt.
  if (i >= s.size()) return std::nullopt;
  unsigned long long mag = 0;
  // A negative number may reach 2^63, one more than the positive limit, so INT64_MIN is accepted.
  const unsigned long long limit = neg ? 9223372036854775808ULL : 9223372036854775807ULL;
  for (; i < s.size(); ++i) {
    if (!is_digit(s[i])) return std::nullopt;
    const unsigned d = static_cast<unsigned>(s[i] - '0');
    // The check runs before multiplying: at mag 922337203685477580, a digit 7 still fits a
    // positive value but a digit 8 does not.
    if (mag > (limit - d) / 10) return std::nullopt;
    mag = mag * 10 + d;
  }
  // 2^63 has no positive int64 form, so it maps straight to INT64_MIN instead of being negated.
  if (neg) return mag == 9223372036854775808ULL ? INT64_MIN : -static_cast<std::int64_t>(mag);
  return static_cast<std::int64_t>(mag);
}

std::optional<double> parse_real(std::string_view s) {
  // [sign] digits [. [digits]] | [sign] . digits, then optionally an exponent:
  // (E|D|Q) [sign] digits, or sign digits.
  std::string norm;
  // norm is the item rewritten in strtod syntax with an e exponent: "1.5D2" becomes "1.5e2", and
  // "1.5-3" becomes "1.5e-3".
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
  // At least one mantissa digit is needed, so ".", "+" and "E5" are refused.
  if (!digits) return std::nullopt;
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
    // The exponent needs digits and must end the item, so "1e" and "1e5x" are refused.
    if (!exp_digits || i != s.size()) return std::nullopt;
  }
  errno = 0;
  char* end = nullptr;
  const double v = std::strtod(norm.c_str(), &end);
  // Only digits, a point, signs and e reach strtod, so it never sees inf or nan text. An overflow
  // such as "1e999" comes back infinite and is refused.
  if (end != norm.c_str() + norm.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

std::optional<std::string> FreeFormatReader::next(ReadStatus& status, bool& null_value) {
  status = ReadStatus::Ok;
  null_value = false;
  // After a slash every further call reports a null value, so each read leaves its variable
  // unchanged and returns Ok.
  if (slashed_) {
    null_value = true;
    return std::nullopt;
  }
  // Pending repeats are served before any more text is scanned.
  if (repeat_left_ > 0) {
    --repeat_left_;
    if (!repeat_value_) null_value = true;
    return repeat_value_;
  }
  // Skip blanks and at most one comma (a value was read before it); a further comma
  // before any value is a null value.
  while (pos_ < text_.size() && is_blank(text_[pos_])) ++pos_;
  if (pos_ < text_.size() && text_[pos_] == ',') {
    ++pos_;
    if (!after_value_) {
      null_value = true;
      return std::nullopt;
    }
    after_value_ = false;
    while (pos_ < text_.size() && is_blank(text_[pos_])) ++pos_;
    if (pos_ < text_.size() && text_[pos_] == ',') {
      null_value = true;  // ",," : the value between the commas is null
      return std::nullopt;
    }
  }
  if (pos_ >= text_.size()) {
    status = ReadStatus::EndOfRecord;
    return std::nullopt;
  }
  if (text_[pos_] == '/') {
    slashed_ = true;
    null_value = true;
    return std::nullopt;
  }
  std::string item;
  // A quoted text returns before the r* check, so '2*a' stays text. A record that ends inside the
  // quotes gives EndOfRecord.
  if (text_[pos_] == '\'' || text_[pos_] == '"') {
    const char q = text_[pos_++];
    for (;;) {
      if (pos_ >= text_.size()) {
        status = ReadStatus::EndOfRecord;
        return std::nullopt;
      }
      if (text_[pos_] == q) {
        if (pos_ + 1 < text_.size() && text_[pos_ + 1] == q) {
          item.push_back(q);
          pos_ += 2;
          continue;
        }
        ++pos_;
        break;
      }
      item.push_back(text_[pos_++]);
    }
    after_value_ = true;
    return item;
  }
  // An unquoted item stops at a blank, comma or slash without consuming it, so a slash is seen on
  // the next call.
  while (pos_ < text_.size() && !is_blank(text_[pos_]) && text_[pos_] != ',' && text_[pos_] != '/')
    item.push_back(text_[pos_++]);
  after_value_ = true;
  // r*value or r*
  const std::size_t star = item.find('*');
  if (star != std::string::npos) {
    const auto r = parse_integer(std::string_view(item).substr(0, star));
    // The repeat count must be a positive integer with no sign: "3*1.5" returns 1.5 now and twice
    // more, and "2*" gives two nulls. "0*5" and "+2*5" are returned whole and then fail
    // conversion.
    if (r && *r > 0 && item.substr(0, star).find_first_of("+-") == std::string::npos) {
      const std::string rest = item.substr(star + 1);
      repeat_value_ = rest.empty() ? std::nullopt : std::optional<std::string>(rest);
      repeat_left_ = *r - 1;
      if (!repeat_value_) null_value = true;
      return repeat_value_;
    }
  }
  return item;
}

ReadStatus FreeFormatReader::read(std::int64_t& v) {
  ReadStatus status;
  bool null_value;
  const auto item = next(status, null_value);
  // A null value returns Ok without touching v; only an end of record or a failed conversion is
  // reported.
  if (status != ReadStatus::Ok || null_value) return status;
  const auto x = parse_integer(*item);
  if (!x) return ReadStatus::ConversionError;
  v = *x;
  return ReadStatus::Ok;
}

ReadStatus FreeFormatReader::read(double& v) {
  ReadStatus status;
  bool null_value;
  const auto item = next(status, null_value);
  if (status != ReadStatus::Ok || null_value) return status;
  const auto x = parse_real(*item);
  if (!x) return ReadStatus::ConversionError;
  v = *x;
  return ReadStatus::Ok;
}

ReadStatus FreeFormatReader::read(std::string& v) {
  ReadStatus status;
  bool null_value;
  const auto item = next(status, null_value);
  if (status != ReadStatus::Ok || null_value) return status;
  v = *item;
  return ReadStatus::Ok;
}

std::optional<std::int64_t> read_fixed_integer(std::string_view field) {
  std::string packed;
  // Every blank is dropped, inside the field too: " 1 2" reads as 12, and "- 5" as -5.
  for (char c : field)
    if (c != ' ') packed.push_back(c);
  if (packed.empty()) return 0;
  return parse_integer(packed);
}

}  // namespace quorvel::io
