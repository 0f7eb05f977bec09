#include "tables/table_writers.hpp"

#include "io/channels.hpp"

namespace quorvel::tables {

namespace {

// The file of n electrons carries the text of f^min(n, 14-n) and goes to channel 19 + n.
void write_table_file(int n) {
  const int m = n <= 7 ? n : 14 - n;
  io::write_raw(io::kTableFirst - 1 + n, table_text(m));
}

}  // namespace

void WRTF1() { write_table_file(1); }
void WRTF2() { write_table_file(2); }
void WRTF3() { write_table_file(3); }
void WRTF4() { write_table_file(4); }
void WRTF5() { write_table_file(5); }
void WRTF6() { write_table_file(6); }
void WRTF7() { write_table_file(7); }
void WRTF8() { write_table_file(8); }
void WRTF9() { write_table_file(9); }
void WRTF10() { write_table_file(10); }
void WRTF11() { write_table_file(11); }
void WRTF12() { write_table_file(12); }
void WRTF13() { write_table_file(13); }

}  // namespace quorvel::tables
