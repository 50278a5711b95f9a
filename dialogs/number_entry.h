// Numbers typed into the dialogs' edits, read without the process locale.
#pragma once

#include <QString>
#include <cstdint>
#include <optional>

// A whole number (blanks around it allowed) that fits 64 bits, nothing else.
std::optional<std::int64_t> WholeNumberText(const QString& text);
// A decimal number with at most one decimal point or comma (either is
// accepted, as everywhere in the program's number input) and an optional
// leading '-'; nothing else.
std::optional<double> DecimalNumberText(const QString& text);
