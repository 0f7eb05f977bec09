// The program with one reservation made to fail: the only argument names the array
// ("HPACK", "W", ... "VR2"). Built for the end-to-end tests only; the program itself takes
// no arguments.
#include <iostream>

#include "io/large_array.hpp"
#include "main/main_routine.hpp"

int main(int argc, char** argv) {
  if (argc > 1) quorvel::io::inject_reservation_fault_for(argv[1]);
  return quorvel::main::MAIN(std::cin, std::cout, std::cerr);
}
