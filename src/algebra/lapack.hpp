// The LAPACK and BLAS routines the program calls, behind one wrapper.
#pragma once
