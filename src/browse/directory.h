// The directory listing: files matching a mask, two to a row, with sizes, dates and totals.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

constexpr std::size_t LISTED_NAME_WIDTH = 13;

void list_directory();
// A file name as the listing shows it: control bytes as "?", cut to its column.
std::string listed_name(std::string_view name);
