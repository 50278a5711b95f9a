// The English section of the shipped language file (resources/lang/glang.ini),
// carried in the program: the build writes it from the file, so the two
// never differ, and the program shows its English texts without the file.
#pragma once

#include <string_view>

// The lines of section "ENG" as the file holds them (UTF-8), without its
// header.
std::string_view ShippedEnglishSection();
