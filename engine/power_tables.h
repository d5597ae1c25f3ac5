// The tables and coefficients of Power's logarithm and exponential (engine/power_tables.cpp).
#pragma once

#include <cstdint>

namespace korvane::power_tables {

constexpr int LogTableBits = 7;
constexpr int ExpTableBits = 7;

// log x = k · ln 2 + log c + log(z/c), with x = 2^k · z and c the centre of z's interval.
struct LogEntry {
  double inverseCentre;  // 1/c, with so few bits that z · 1/c − 1 is exact
  double logCentre;      // log c, its last bits cleared so that k · ln 2 (high part) + log c is exact
  double logCentreTail;  // log c − logCentre
};

struct LogTable {
  double ln2High;
  double ln2Low;
  double poly[7];  // log1p(r) − r ≈ poly[0]·r² + …, scaled as the evaluation reads them
  LogEntry entries[1 << LogTableBits];
};

// exp x = 2^(k/N) · exp r, N = 128; entries[2i] is the tail of 2^(i/N) − its double, entries[2i + 1]
// the bits of that double less i's place in the exponent.
struct ExpTable {
  double inverseLn2PerEntry;  // N / ln 2
  double roundingShift;
  double negativeLn2High;  // −ln 2 / N
  double negativeLn2Low;
  double poly[4];  // exp r − 1 − r ≈ poly[0]·r² + poly[1]·r³ + …
  uint64_t entries[2 << ExpTableBits];
};

extern const LogTable Log;
extern const ExpTable Exp;

}  // namespace korvane::power_tables
