// Symmetry labels of the levels: every level of the diagonalised Hamiltonian receives the
// label of an irreducible representation of the double group of one of the 32 crystallographic
// point groups, read from its dominant basis state |J, MJ>; the product tables of the 32 double
// groups give the level list its flag column (a level whose product with the ground level
// contains a flagged representation, in most groups a component of a symmetric second-rank
// tensor).
//
// Point-group numbers NPGRP 1..32: C1, Ci, C2, Cs, C2h, D2, C2v, D2h, C4, S4, C4h, D4, C4v,
// D2d, D4h, C3, C3i, D3, C3v, D3d, C6, C3h, C6h, D6, C6v, D3h, D6h, T, Th, O, Td, Oh.
// Representation numbers follow Koster's numbering: the label Gm is number m; in the eleven
// groups with inversion Gm+ is number m and Gm- is number m + NIRR/2.
#pragma once

#include <complex>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace quorvel::symmetry {

inline constexpr std::int64_t kGroupCount = 32;
inline constexpr std::int64_t kMaxRepresentations = 24;  // C6h
inline constexpr std::int64_t kProductSlots = 6;
inline constexpr std::size_t kLabelLength = 4;

// IPRDTB(g, i, k, l): Fortran order (g fastest), extents 32 x 24 x 24 x 6, 64-bit integers.
// Slot l of the cell (row representation i, the ground level's, with its complex-conjugate
// partner; column representation k) holds a representation number of group g, or 0.
inline constexpr std::size_t kProductTableSize = 32 * 24 * 24 * 6;
// IPRDSG(g, c): Fortran order, extents 32 x 25: column c is the flag of representation
// number c - 1 (-1, all bits set, when flagged; 0 otherwise; column 1 is always 0).
inline constexpr std::size_t kFlagTableSize = 32 * 25;

// Offsets of IPRDTB(g, i, k, l) and IPRDSG(g, c), all subscripts 1-based.
constexpr std::size_t product_cell_offset(std::int64_t g, std::int64_t i, std::int64_t k,
                                          std::int64_t l) {
  return static_cast<std::size_t>((g - 1) + 32 * ((i - 1) + 24 * ((k - 1) + 24 * (l - 1))));
}
constexpr std::size_t flag_offset(std::int64_t g, std::int64_t c) {
  return static_cast<std::size_t>((g - 1) + 32 * (c - 1));
}

// Number of irreducible representations of the double group of point group g (1..32);
// 0 outside that range.
std::int64_t NIRR(std::int64_t g);

// Does point group g (1..32) contain the inversion?
bool has_inversion(std::int64_t g);

// IRRLAB(g, m), m = 1..NIRR(g), for the eleven groups with inversion: "m+" for m <= NIRR/2,
// "(m - NIRR/2)-" above, left-aligned and blank-padded to 4 characters. Four blanks for the
// other groups and for m outside 1..NIRR(g).
std::string_view IRRLAB(std::int64_t g, std::int64_t m);

// IRRTAB(g, 2MJ, variant): the label (at most 3 characters, no padding) of a state |J, MJ>
// (variant 1, or the symmetric combination with |J, -MJ>) or of the antisymmetric combination
// or odd-parity label (variant 2), for the groups whose levels are labelled from this table.
// Empty where the table has no entry.
std::string_view IRRTAB(std::int64_t g, std::int64_t two_mj, int variant);

// The labelling of all levels, and the fill of the product tables.
//   VR2: real eigenvectors (CFREAL = 1) or real parts of VC (complex problem); VC: complex
//   eigenvectors. Both LD x NBAS, Fortran order, column j = level j, energies ascending.
//   J2BAS, M2BAS: 2J and 2MJ of every basis state (multiplets consecutive, 2MJ descending).
//   NPGRP: 1..32. W: NBAS absolute energies in cm-1, ascending. CFREAL: 1 real, 2 complex.
// Out: LEVIRR, 4 characters per level (level j at LEVIRR + 4 (j - 1)), blank-padded, four
// blanks when unlabelled; IPRDTB (kProductTableSize) and IPRDSG (kFlagTableSize) filled.
// In C4h and C3i the two vectors of each degenerate pair are rotated in place (VR2 in the
// real problem, VC in the complex one). Ends the run (io::RunStop after its error line) when a
// level does not fit the group; some misfits of D2h, D4h and D6h only write a warning line.
void SYMLAB(double* VR2, std::complex<double>* VC, std::int64_t NBAS, const std::int64_t* J2BAS,
            const std::int64_t* M2BAS, std::int64_t LD, std::int64_t NPGRP, char* LEVIRR,
            std::int64_t* IPRDTB, std::int64_t* IPRDSG, const double* W, std::int64_t CFREAL);

// Writes IPRDTB and IPRDSG completely (every cell; zero outside the defined entries).
void fill_product_tables(std::int64_t* IPRDTB, std::int64_t* IPRDSG);

// --- the labelled level list -----------------------------------------------------------

// The point-group range check of the labelling call: for NPGRP outside 1..32 writes the
// error line to the output channel and ends the run (io::RunStop).
void check_point_group(std::int64_t NPGRP);

// Representation number of a 4-character label in group g, or 0 when the label names none
// (a blank label, a label of no representation of g).
std::int64_t representation_index(std::int64_t g, std::string_view label);

// The flag of a level: true when the product of the ground level's representation (IRR0,
// row) with the level's (IRRL, column) contains a flagged representation; slots 1 to 5 of
// the cell are read. False when either number is 0 or outside 1..NIRR(g) (an unlabelled
// level or ground level).
bool level_product_flag(const std::int64_t* IPRDTB, const std::int64_t* IPRDSG, std::int64_t g,
                        std::int64_t IRR0, std::int64_t IRRL);

// Header and J-projection header numbers of the labelled level list (the heading line with
// "IRR. REPR.", an empty line, then the 2J values 1..19 for odd NCONF, or the J values 0..10
// for even NCONF, in one line), on the output channel.
void write_labelled_level_header(std::int64_t NCONF);

// One row of the labelled level list on the output channel. L: level number; label: its
// 4 characters; PRDFLG: the product flag; FINT: the intensity; W_abs: the absolute energy;
// W_rel: the energy above the ground level (cm-1); JPROW: the 13 J-projection values of the
// row. The ground row (L = 1) has no flag and no intensity: PRDFLG and FINT are not used.
void write_labelled_level_row(std::int64_t L, std::string_view label, bool PRDFLG, double FINT,
                              double W_abs, double W_rel, const double* JPROW);

}  // namespace quorvel::symmetry
