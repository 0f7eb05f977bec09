// Fuzz target of the table reader: one table file read by RDTAB from memory.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "io/capacities.hpp"
#include "io/channels.hpp"
#include "io/run_stop.hpp"
#include "fuzz_support.hpp"
#include "fuzz_targets.hpp"
#include "tables/table_reader.hpp"

namespace quorvel::fuzz {

namespace {

// The reader's lists, Fortran order with the capacities of the main routine. Kept between
// inputs: the reader defines every row it counts and nothing else is read.
struct Lists {
  std::vector<std::int64_t> ISOL = std::vector<std::int64_t>(NCFMAX * 11);
  std::vector<std::int64_t> ICFL = std::vector<std::int64_t>(NCFMAX * 11);
  std::vector<std::int64_t> IBAS = std::vector<std::int64_t>(NBMAX * 5);
  std::vector<std::int64_t> IELL = std::vector<std::int64_t>(NELMAX * 7 * 3);
  std::vector<std::int64_t> J2BAS = std::vector<std::int64_t>(NBMAX);
  std::vector<std::int64_t> M2BAS = std::vector<std::int64_t>(NBMAX);
  std::int64_t NSO = 0, NCF = 0, NBAS = 0, NEL = 0;
};

// What the operator matrices rely on: counts within the capacities, every basis state a
// member of its multiplet, and positive denominators (no value divides by zero).
void check_lists(const Lists& t) {
  if (t.NSO < 0 || t.NSO > NCFMAX || t.NCF < 0 || t.NCF > NCFMAX) finding("list count beyond capacity");
  if (t.NBAS < 0 || t.NBAS > NBMAX) finding("basis beyond capacity");
  if (t.NEL < 0 || t.NEL > NELMAX) finding("electrostatic list beyond capacity");
  for (std::int64_t i = 0; i < t.NBAS; ++i) {
    const std::int64_t j2 = t.J2BAS[static_cast<std::size_t>(i)];
    const std::int64_t m2 = t.M2BAS[static_cast<std::size_t>(i)];
    if (j2 < 0 || std::abs(m2) > j2 || (j2 - m2) % 2 != 0) finding("basis state outside its multiplet");
  }
  for (std::int64_t r = 0; r < t.NSO; ++r)
    if (t.ISOL[static_cast<std::size_t>(r + 8 * NCFMAX)] <= 0) finding("V11 row with C <= 0");
  for (std::int64_t r = 0; r < t.NCF; ++r)
    if (t.ICFL[static_cast<std::size_t>(r + 9 * NCFMAX)] <= 0) finding("U(k) row with C <= 0");
  for (std::int64_t k = 0; k < 3; ++k)
    for (std::int64_t r = 0; r < t.NEL; ++r)
      if (t.IELL[static_cast<std::size_t>(r + 5 * NELMAX + k * 7 * NELMAX)] <= 0)
        finding("electrostatic row with B <= 0");
}

}  // namespace

int table_file(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::int64_t NCONF = 1 + data[0] % 13;
  const std::int64_t PRTL = (data[0] & 0x80) != 0 ? 2 : 0;
  const std::string input(reinterpret_cast<const char*>(data) + 1, size - 1);
  static Lists t;
  begin_input();
  io::open_text_memory(io::kTableIn, input);
  try {
    tables::RDTAB(t.ISOL.data(), t.ICFL.data(), t.NSO, t.NCF, t.IBAS.data(), t.NBAS, t.IELL.data(),
                  t.NEL, 3, 1 - NCONF % 2, NCONF, t.J2BAS.data(), t.M2BAS.data(), PRTL);
    check_lists(t);
  } catch (const io::RunStop&) {
  } catch (const io::FileLayerError&) {
  }
  end_input();
  return 0;
}

}  // namespace quorvel::fuzz

#ifdef QUORVEL_LIBFUZZER
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return quorvel::fuzz::table_file(data, size);
}
#endif
