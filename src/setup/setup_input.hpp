// Reading helpers shared by the readers of the setup file (not used by other phases).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quorvel::setup {

// The first free-format integer of a keyword line, read from column 5 on. A line that ends
// before the value, or a value that is no integer, is a failure of the file layer; `what`
// names the value in its report. A null value or a slash leaves `current`.
std::int64_t read_first_integer(const std::string& line, std::string_view what,
                                std::int64_t current);

}  // namespace quorvel::setup
