// Free-format ("list-directed") input from one record, and fixed-width integer fields.
// Values are separated by blanks, tabs or commas; two commas in a row (or a comma after
// the start) give a null value that leaves its variable unchanged; r*value repeats a
// value and r* gives r null values; a slash ends the values, leaving every further variable
// unchanged. Texts may be quoted with apostrophes or quotation marks (a doubled quote
// stands for one); an unquoted text ends at a blank, comma or slash.
// The reader tells apart a value that cannot be converted (ConversionError) from a record
// that ends before all values are read (EndOfRecord): callers treat the two differently.
// NaN and infinite values are refused as conversion errors.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quorvel::io {

enum class ReadStatus { Ok, ConversionError, EndOfRecord };

class FreeFormatReader {
 public:
  explicit FreeFormatReader(std::string_view text) : text_(text) {}

  ReadStatus read(std::int64_t& v);
  ReadStatus read(double& v);
  ReadStatus read(std::string& v);

  // Reads several values in order; stops at the first status that is not Ok.
  template <class... T>
  ReadStatus read_all(T&... v) {
    ReadStatus s = ReadStatus::Ok;
    ((s = s == ReadStatus::Ok ? read(v) : s), ...);
    return s;
  }

 private:
  // The next value's text; nullopt with status set for a null value, the end or a slash.
  std::optional<std::string> next(ReadStatus& status, bool& null_value);

  std::string_view text_;
  std::size_t pos_ = 0;
  bool slashed_ = false;
  bool after_value_ = false;  // a value was read: one separator before the next is normal
  long long repeat_left_ = 0;
  std::optional<std::string> repeat_value_;  // nullopt: repeated null values
};

// Conversions of one item's text, as the free-format reader makes them.
std::optional<std::int64_t> parse_integer(std::string_view s);
std::optional<double> parse_real(std::string_view s);

// An integer field read under an Iw edit descriptor with blanks ignored: an all-blank
// field is 0, blanks inside the field count for nothing (" 1" and "1 " are both 1).
// nullopt when the field holds anything but a sign and digits.
std::optional<std::int64_t> read_fixed_integer(std::string_view field);

}  // namespace quorvel::io
