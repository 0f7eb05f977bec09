/*
 * Starts the program by running the main routine on the standard console streams and returning its
 * exit status.
 */
#include <iostream>

#include "main/main_routine.hpp"

int main() { return quorvel::main::MAIN(std::cin, std::cout, std::cerr); }
