// Factorials, triangle coefficients, 3j and 6j symbols and the coupling factors.
namespace quorvel::algebra {}
