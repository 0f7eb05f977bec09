// The program on a disk that fills up: `quorvel_with_write_fault UNIT BYTES` lets BYTES more
// bytes reach channel UNIT, after which its writes fail as on a full disk. Built for the
// end-to-end tests only; the program itself takes no arguments.
#include <cstdlib>
#include <iostream>

#include "io/channels.hpp"
#include "main/main_routine.hpp"

int main(int argc, char** argv) {
  if (argc > 2) quorvel::io::inject_write_fault(std::atoi(argv[1]), std::atoll(argv[2]));
  return quorvel::main::MAIN(std::cin, std::cout, std::cerr);
}
