// Free-format ("list-directed") input from one record, and fixed-width integer fields.
// Values are separated by blanks (or tabs), by a comma with optional blanks around it, or
// by a slash, as in Fortran list-directed input. Two commas with only blanks between them,
// or a comma at the start of the record, give a null value, which leaves its variable
// unchanged; r*value repeats a value r times and r* gives r null values (r > 0); a slash
// ends the values, leaving every further variable unchanged. Texts may be quoted with
// apostrophes or quotation marks (a doubled quote stands for one; a quote left open runs to
// the end of the record); an unquoted text ends at a blank, comma or slash. A quoted value
// is never a number.
// The reader tells apart a value that cannot be converted (ConversionError) from a record
// that ends before all values are read (EndOfRecord): callers treat the two differently.
// A failed read leaves its variable unchanged. NaN and infinite values (also a decimal
// number too large for a double) are refused as conversion errors; numbers too small for a
// double read as zero.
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
  // A text item; the caller cuts or pads it to the length it keeps.
  ReadStatus read(std::string& v);

  // Reads several values in order; stops at the first status that is not Ok.
  template <class... T>
  ReadStatus read_all(T&... v) {
    ReadStatus s = ReadStatus::Ok;
    ((s = s == ReadStatus::Ok ? read(v) : s), ...);
    return s;
  }

 private:
  // One item of the record: a value's text, a null value, or the end of the record.
  enum class Item { Value, Null, End };
  Item next();
  Item scan_value();
  void scan_quoted();
  void skip_separator();

  std::string_view text_;
  std::size_t pos_ = 0;
  bool slashed_ = false;        // a slash ended the values: every further item is null
  long long repeat_left_ = 0;   // further copies of the last r*value or r* item
  Item repeat_kind_ = Item::Null;
  std::string item_;            // text of the current value (quotes removed)
  bool quoted_ = false;         // the current value was quoted (never a number)
};

// Conversions of one item's text, as the free-format reader makes them.
std::optional<std::int64_t> parse_integer(std::string_view s);
std::optional<double> parse_real(std::string_view s);

// An integer field read under an Iw edit descriptor with blanks ignored: an all-blank
// field is 0, blanks inside the field count for nothing (" 1" and "1 " are both 1).
// nullopt when the field holds anything but a sign and digits.
std::optional<std::int64_t> read_fixed_integer(std::string_view field);

}  // namespace quorvel::io
