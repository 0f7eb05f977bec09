// Regenerates the coefficient tables f1.txt .. f7.txt into the directory given as the only
// argument. Exit status 0 when every text was computed and written, 1 on any failure (then
// no text is written).
#include "generate.hpp"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

using namespace quorvel::tablegen;

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: quorvel_tablegen OUTPUT_DIRECTORY\n";
    return 1;
  }
  try {
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::string> texts = generate_texts();
    const std::filesystem::path dir = argv[1];
    for (std::size_t n = 1; n <= texts.size(); ++n) {
      std::ostringstream name;
      name << 'f' << n << ".txt";
      const auto path = dir / name.str();
      std::ofstream out(path, std::ios::binary);
      out << texts[n - 1];
      out.close();
      if (!out) throw GeneratorError("cannot write " + path.string());
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::cout << "tables f1 to f" << texts.size() << " written to " << dir.string() << " in " << seconds << " s\n";
    return 0;
  } catch (const std::exception& e) {
    std::cerr << "quorvel_tablegen: " << e.what() << '\n';
    return 1;
  }
}
