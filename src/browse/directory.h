// The directory listing: files matching a mask, two to a row, with sizes, dates and totals.
#pragma once

void list_directory();
