#include "algebra/lapack.hpp"
