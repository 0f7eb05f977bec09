#include "symmetry/symmetry.hpp"

#include "driver/channels.hpp"
#include "driver/run_stop.hpp"

namespace quorvel::symmetry {

// Stand-in bodies until the labelling lands.
std::int64_t NIRR(std::int64_t) { return 0; }
bool has_inversion(std::int64_t) { return false; }
std::string_view IRRLAB(std::int64_t, std::int64_t) { return "    "; }
std::string_view IRRTAB(std::int64_t, std::int64_t, int) { return {}; }
void SYMLAB(double*, std::complex<double>*, std::int64_t NBAS, const std::int64_t*,
            const std::int64_t*, std::int64_t, std::int64_t, char* LEVIRR, std::int64_t* IPRDTB,
            std::int64_t* IPRDSG, const double*, std::int64_t) {
  for (std::int64_t i = 0; i < 4 * NBAS; ++i) LEVIRR[i] = ' ';
  fill_product_tables(IPRDTB, IPRDSG);
}
void fill_product_tables(std::int64_t* IPRDTB, std::int64_t* IPRDSG) {
  for (std::size_t i = 0; i < kProductTableSize; ++i) IPRDTB[i] = 0;
  for (std::size_t i = 0; i < kFlagTableSize; ++i) IPRDSG[i] = 0;
}
void check_point_group(std::int64_t) {}
std::int64_t representation_index(std::int64_t, std::string_view) { return 0; }
bool level_product_flag(const std::int64_t*, const std::int64_t*, std::int64_t, std::int64_t,
                        std::int64_t) {
  return false;
}
void write_labelled_level_header(std::int64_t) {}
void write_labelled_level_row(std::int64_t, std::string_view, bool, double, double, double,
                              const double*) {}

}  // namespace quorvel::symmetry
