// The program on a machine with little free memory: `quorvel_with_available_memory BYTES`
// makes the machine's available memory read as BYTES. Built for the end-to-end tests only;
// the program itself takes no arguments.
#include <cstdlib>
#include <iostream>

#include "io/channels.hpp"
#include "main/main_routine.hpp"

int main(int argc, char** argv) {
  if (argc > 1) quorvel::io::inject_available_memory(std::atoll(argv[1]));
  return quorvel::main::MAIN(std::cin, std::cout, std::cerr);
}
