#pragma once
// The order a sorted container shows its records in: by the value of one
// column, as a person reads it. Names compare without regard to case and with
// their numbers as numbers ("file2" before "file10"); dates, times and sizes by
// their values. Records that tie are ordered by their text.

#include "platform/container.h"

#include <string_view>

namespace platform {

// Negative, zero or positive as a sorts before, with or after b.
int compareNames(std::string_view a, std::string_view b);
int compareCells(const CellValue& a, const CellValue& b);

} // namespace platform
