/*
 * Runs the driver's main routine on standard input, output and error, returning its result as the
 * exit status.
 */
#include <iostream>

#include "driver/main_routine.hpp"

int main() { return quorvel::driver::MAIN(std::cin, std::cout, std::cerr); }
