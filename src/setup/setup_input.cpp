/*
 * Reads the first integer of a setup keyword line; a record that ends early or a value that is no
 * integer becomes a file-layer failure naming the value.
 */
#include "setup/setup_input.hpp"

#include "io/free_format.hpp"
#include "io/run_stop.hpp"

namespace quorvel::setup {

std::int64_t read_first_integer(const std::string& line, std::string_view what,
                                std::int64_t current) {
  // Reading skips the four keyword columns and starts at column 5.
  io::FreeFormatReader reader(std::string_view(line).substr(4));
  std::int64_t value = current;
  switch (reader.read(value)) {
    case io::ReadStatus::Ok:
      return value;
    case io::ReadStatus::EndOfRecord:
      throw io::FileLayerError("quorvel: setup file: end of record while reading the " +
                               std::string(what));
    case io::ReadStatus::ConversionError:
      break;
  }
  throw io::FileLayerError("quorvel: setup file: bad integer for the " + std::string(what));
}

}  // namespace quorvel::setup
