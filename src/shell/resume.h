// The next call of a caller with a draft: offered back after the greeting.
#pragma once

#include <cstdint>

// Offers the caller's draft and, on Y, puts its lines in the buffer, listed as a quote is;
// N deletes it. A draft too old is removed without a word.
void offer_draft(int64_t now);
