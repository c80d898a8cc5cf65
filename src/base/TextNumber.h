#pragma once

#include <climits>
#include <string_view>

// Reads the number at the start of a text the way the C library's atoi does (leading
// blanks and tabs, an optional sign, then digits up to the first other character; no
// digits gives 0), but never overflows: the magnitude saturates at `limit`. Settings,
// profile values and markup tags all carry numbers in this loose form.
long long LeadingNumber(std::string_view text, long long limit = INT_MAX);
