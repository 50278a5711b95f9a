// Zip archives built in memory, for tests and benchmarks of the workbook
// reader.
#pragma once

#include <string>
#include <utility>
#include <vector>

// The bytes of a zip archive holding `entries` (name, content), stored in
// that order.
std::string ZipOf(const std::vector<std::pair<const char*, std::string>>& entries);
// The bytes of a zip archive of one entry.
std::string ZipOf(const char* entry, const std::string& content);
