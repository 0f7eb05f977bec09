// Fuzz targets: one input through one reader of the program, fed from memory through the real
// record layer. Each target starts from closed channels and reset phase state, lets error stops
// unwind (RunStop, FileLayerError) and traps on anything else that goes wrong: an exception of
// another kind, a non-finite number in the output or in the values handed on, a count beyond
// its capacity. libFuzzer drives them (QUORVEL_FUZZ builds); the corpus replay test runs the
// committed inputs through them in every test build.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace quorvel::fuzz {

// The setup file: head, configuration announcement, GEOM and then ORIENT on what GEOM left.
int setup_file(const std::uint8_t* data, std::size_t size);

// A table file read by RDTAB. The first byte chooses the configuration (1 to 13) and the print
// level (0 or 2); the rest is the file's text.
int table_file(const std::uint8_t* data, std::size_t size);

// A run file read and carried out by MPROG on a synthetic hand-over file of f1. The first byte
// chooses the hand-over file (free ion, or two ligand types with a complex field); the rest
// is the run file's text. Returns -1 (input not kept) for a run of over 1000 temperatures.
int run_file(const std::uint8_t* data, std::size_t size);

}  // namespace quorvel::fuzz
