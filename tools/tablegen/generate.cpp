/*
 * Builds the term states of each configuration from those two electrons below and fixes the states
 * of the pairs that first appear there: f6 from the recorded conditions, f5 and f7 from the f6
 * pairs. It then computes the tables of all eight configurations and applies the sign convention
 * to all of them at once. A GeneratorError raised while the terms are built is re-thrown with the
 * configuration in front of its message.
 */
#include "generate.hpp"

#include "planes.hpp"
#include "records.hpp"
#include "signs.hpp"

namespace quorvel::tablegen {
namespace {

std::string data_path(const std::string& name) { return std::string(QUORVEL_TABLEGEN_DATA_DIR) + "/" + name; }

// A label that no term of the configuration carries throws, so a record that names an unknown term
// stops the generation.
int find_label(const std::vector<Term>& terms, const std::string& label) {
  for (std::size_t i = 0; i < terms.size(); ++i)
    if (terms[i].label == label) return static_cast<int>(i);
  throw GeneratorError("no term " + label);
}

// f6: the planes fixed by the recorded conditions.
void resolve_recorded_planes(int n, std::vector<Term>& terms, const std::vector<PlaneConditionRecord>& records) {
  // Pairs are resolved in ascending order, so a condition that names a term of a later pair sees
  // that pair's unresolved state.
  for (std::size_t first : new_pairs(n, terms)) {
    std::vector<PlaneCondition> conditions;
    for (const auto& r : records) {
      if (r.n != n || (r.label != terms[first].label && r.label != terms[first + 1].label)) continue;
      PlaneCondition c;
      // A record whose other equals its own label is a diagonal condition and keeps other = -1.
      // Otherwise other_is_bra is set when the other term precedes the pair, which decides the
      // bra/ket order of the element.
      c.slot = r.label == terms[first].label ? 0 : 1;
      c.section = r.section;
      c.value = r.value;
      if (r.other != r.label) {
        c.other = find_label(terms, r.other);
        c.other_is_bra = c.other < static_cast<int>(first);
      }
      conditions.push_back(c);
    }
    if (conditions.empty()) throw GeneratorError("no conditions for the pair " + terms[first].label);
    resolve_plane(terms, first, conditions);
  }
}

// f5 and f7: the same G2 states as the pair of equal W, U and L in f6, matched by their
// diagonal elements of the generators U(3) (SO(7)) and U(5) (G2), which do not depend on the
// configuration, the spin or the phases.
void resolve_carried_planes(int n, std::vector<Term>& terms, const std::vector<Term>& reference) {
  for (std::size_t first : new_pairs(n, terms)) {
    std::vector<PlaneCondition> conditions;
    for (int slot = 0; slot < 2; ++slot) {
      const Term& t = terms[first + static_cast<std::size_t>(slot)];
      const Term* ref = nullptr;
      // The last f6 term with equal W, U, L and rank is taken; terms[6] must already be resolved,
      // which the build order guarantees.
      for (const Term& r : reference)
        if (r.w == t.w && r.u == t.u && r.l == t.l && r.rank == t.rank) ref = &r;
      if (!ref) throw GeneratorError("no pair in f6 for " + t.label);
      for (const char* section : {"U3", "U5"}) {
        PlaneCondition c;
        c.slot = slot;
        c.section = section;
        c.value = section_element(section, *ref, *ref);
        conditions.push_back(c);
      }
    }
    resolve_plane(terms, first, conditions);
  }
}

}  // namespace

std::vector<std::size_t> new_pairs(int n, const std::vector<Term>& terms) {
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i + 1 < terms.size(); ++i) {
    const Term& a = terms[i];
    const Term& b = terms[i + 1];
    // Only neighbouring terms are compared, on v, 2S, L and U; v == n selects the pairs whose
    // seniority equals this configuration.
    if (a.v == n && b.v == n && a.two_s == b.two_s && a.l == b.l && a.u == b.u) out.push_back(i);
  }
  return out;
}

std::vector<Tables> generate_tables() {
  std::vector<std::vector<Term>> terms(8);
  auto build = [&](int n) {
    try {
      // For n >= 2, build_terms receives f(n-2), and the order below also builds n - 2 before n.
      terms[static_cast<std::size_t>(n)] = build_terms(n, n >= 2 ? &terms[static_cast<std::size_t>(n - 2)] : nullptr);
      if (!new_pairs(n, terms[static_cast<std::size_t>(n)]).empty()) {
        if (n == 6) resolve_recorded_planes(n, terms[6], read_plane_conditions(data_path("plane_conditions.txt")));
        else resolve_carried_planes(n, terms[static_cast<std::size_t>(n)], terms[6]);
      }
    } catch (const GeneratorError& e) {
      throw GeneratorError(concat("f", n, ": ", e.what()));
    }
  };
  // f6 before f5 and f7: their pairs take the G2 states of the f6 pairs.
  for (int n : {0, 1, 2, 3, 4, 6, 5, 7}) build(n);
  std::vector<Tables> tables;
  for (int n = 0; n <= 7; ++n) tables.push_back(compute_tables(n, terms[static_cast<std::size_t>(n)]));
  apply_sign_convention(tables);
  return tables;
}

std::vector<std::string> generate_texts() {
  std::vector<Tables> tables = generate_tables();
  std::vector<std::string> texts;
  // f0 is computed but left out of the texts.
  for (int n = 1; n <= 7; ++n) texts.push_back(table_text(tables[static_cast<std::size_t>(n)]));
  return texts;
}

}  // namespace quorvel::tablegen
