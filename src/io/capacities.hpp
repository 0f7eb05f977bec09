// Fixed capacities shared by the phases. Every square matrix is addressed with leading
// dimension NBMAX whatever the configuration; only the leading NBAS block is ever used.
#pragma once

#include <cstddef>
#include <cstdint>

namespace quorvel {

inline constexpr std::int64_t NBMAX = 3500;                   // basis states
inline constexpr std::int64_t NPMAX = NBMAX * (NBMAX + 1) / 2;  // packed matrix, 6,126,750
inline constexpr std::int64_t NII = 45'562'500;               // moment triplets (6750**2)
inline constexpr std::int64_t NLA = 2000;                     // magnetic-part work sizes
inline constexpr std::int64_t NXTL = 2000;
inline constexpr std::int64_t NLCMU = 23814;
inline constexpr std::int64_t NATMAX = 100;                   // atoms
inline constexpr std::int64_t NLIGMAX = 20;                   // ligands
inline constexpr std::int64_t NTYPMAX = 10;                   // ligand types
inline constexpr std::int64_t NCFMAX = 10000;                 // rows of the U(k) and V11 lists
inline constexpr std::int64_t NELMAX = 500;                   // rows of the electrostatic list

}  // namespace quorvel
