// The committed table texts and the data beside the generator, read for the tests.
#pragma once

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

namespace quorvel::tablecheck {

inline std::string read_text_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// src/tables/data/fN.txt
inline std::string committed_text(int n) {
  std::ostringstream path;
  path << QUORVEL_TABLE_DATA_DIR << "/f" << n << ".txt";
  return read_text_file(path.str());
}

inline std::string tablegen_data(const std::string& name) {
  return read_text_file(std::string(QUORVEL_TABLEGEN_DIR) + "/" + name);
}

}  // namespace quorvel::tablecheck
