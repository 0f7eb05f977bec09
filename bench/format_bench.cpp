// Writer throughput on the largest listing the program writes: the complex eigenvector
// block rows of f7 (3432 basis states, "3I6 10(2F10.4 1X)"), about 250 MB of text, and the
// same volume through the single-field writers. Prints megabytes per second; the text goes
// to memory only, so the file system does not enter. Not a test: run it by hand.
#include <chrono>
#include <complex>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "io/fortran_format.hpp"

namespace {

using quorvel::io::Format;
using quorvel::io::Value;

double seconds_since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

int main() {
  constexpr int kStates = 3432;
  constexpr int kBlocks = 344;  // 3432 vectors, ten per block
  std::mt19937_64 gen(7);
  std::uniform_real_distribution<double> coefficient(-1.0, 1.0);
  std::vector<std::complex<double>> column(10);
  for (auto& c : column) c = {coefficient(gen), coefficient(gen)};

  static const Format row("(3I6,10(2F10.4,1X))");
  std::string out;
  out.reserve(std::size_t{1} << 21);
  std::size_t bytes = 0;
  std::vector<Value> items;
  items.reserve(13);
  auto t0 = std::chrono::steady_clock::now();
  for (int b = 0; b < kBlocks; ++b)
    for (std::int64_t k = 1; k <= kStates; ++k) {
      items.clear();
      items.emplace_back(k);
      items.emplace_back(std::int64_t{7});
      items.emplace_back(std::int64_t{-5});
      for (const auto& c : column) items.emplace_back(c);
      row.render(items, out);
      if (out.size() > (std::size_t{1} << 20)) {
        bytes += out.size();
        out.clear();
      }
    }
  bytes += out.size();
  double t = seconds_since(t0);
  std::printf("Format::render  %8.1f MB in %6.2f s: %7.1f MB/s\n", bytes / 1e6, t, bytes / 1e6 / t);

  out.clear();
  bytes = 0;
  t0 = std::chrono::steady_clock::now();
  for (int b = 0; b < kBlocks; ++b)
    for (std::int64_t k = 1; k <= kStates; ++k) {
      quorvel::io::put_I(out, k, 6);
      quorvel::io::put_I(out, 7, 6);
      quorvel::io::put_I(out, -5, 6);
      for (const auto& c : column) {
        quorvel::io::put_F(out, c.real(), 10, 4);
        quorvel::io::put_F(out, c.imag(), 10, 4);
        out.push_back(' ');
      }
      out.push_back('\n');
      if (out.size() > (std::size_t{1} << 20)) {
        bytes += out.size();
        out.clear();
      }
    }
  bytes += out.size();
  t = seconds_since(t0);
  std::printf("put_I/put_F     %8.1f MB in %6.2f s: %7.1f MB/s\n", bytes / 1e6, t, bytes / 1e6 / t);

  out.clear();
  bytes = 0;
  t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < 5'000'000; ++i) {
    quorvel::io::put_E(out, column[static_cast<std::size_t>(i % 10)].real() * 1e-3, 13, 3, 0, 'D');
    if (out.size() > (std::size_t{1} << 20)) {
      bytes += out.size();
      out.clear();
    }
  }
  bytes += out.size();
  t = seconds_since(t0);
  std::printf("put_E (D13.3)   %8.1f MB in %6.2f s: %7.1f MB/s\n", bytes / 1e6, t, bytes / 1e6 / t);
  return 0;
}
