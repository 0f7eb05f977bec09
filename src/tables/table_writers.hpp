// Writers of the thirteen table files. Writer N writes the whole table file of N electrons to
// channel 19 + N (open for text output): the tables of f^M with M = min(N, 14 - N), so the
// writers of N and 14 - N write the same bytes. They read and compute nothing.
#pragma once

#include <string_view>

namespace quorvel::tables {

void WRTF1();
void WRTF2();
void WRTF3();
void WRTF4();
void WRTF5();
void WRTF6();
void WRTF7();
void WRTF8();
void WRTF9();
void WRTF10();
void WRTF11();
void WRTF12();
void WRTF13();

// The table text of f^m, m = 1 to 7, exactly as committed under src/tables/data/ (records
// ended by '\n'); empty for a configuration whose text is not part of this build.
std::string_view table_text(int m);

}  // namespace quorvel::tables
