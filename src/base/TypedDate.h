#pragma once

#include "base/Date.h"

#include <string>

// Reads a typed date as ReadDate does (DateFormat.h) and tells whether the typed day lay
// beyond its month's end ("31.02.2026" reads as 28.02.2026): a date that does not exist,
// which booking entry refuses.
Date ReadDate(const std::string& text, int format, bool& dayBeyondMonth);
