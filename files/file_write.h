// Writing a data file whole.
#pragma once

#include <QString>
#include <string_view>

// Writes bytes as the whole content of path through a temporary file that
// replaces it at the end; false, with any previous file left as it was, on
// any failure.
bool WriteWholeFile(const QString& path, std::string_view bytes);
