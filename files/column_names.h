// Canonical quantity names of table headers and stored column settings.
#pragma once

#include <string>
#include <string_view>

// The canonical quantity name of a header or settings text ("CCT(K)" ->
// "CCT", "dx" -> "deltax", "Serial Number" -> "SN"); any text that is not
// one of the known variants comes back unchanged. The comparison is exact and
// case-sensitive over the whole text: "x" and "X" are different quantities,
// and neither blanks nor units are parsed.
std::string NormalizeColumnName(std::string_view name);
