// Exact decimal and rational numbers rounded to the extended format, to state the
// expected values of tests without trusting the arithmetic under test.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "runtime/extended/extended.h"
#include "runtime/testing/printers/printers.h"

namespace circle::testing {

// A non-negative integer of any size, little-endian 32-bit limbs.
class BigUnsigned {
  public:
    BigUnsigned() = default;
    explicit BigUnsigned(std::uint64_t value);

    static BigUnsigned PowerOfTen(unsigned k);

    void MultiplySmall(std::uint32_t factor);
    void AddSmall(std::uint32_t addend);
    BigUnsigned Shifted(int bits) const;       // bits >= 0
    BigUnsigned ShiftedRight(int bits) const;  // bits >= 0, the bits shifted out dropped
    void Subtract(const BigUnsigned& other);   // other <= *this
    int BitLength() const;
    bool IsZero() const { return limbs_.empty(); }
    bool IsOdd() const { return !limbs_.empty() && (limbs_[0] & 1) != 0; }
    bool Bit(int i) const;
    // The 64 bits from bit `low` up (bits below 0 read as 0).
    std::uint64_t BitsFrom(int low) const;

    friend BigUnsigned operator+(const BigUnsigned& a, const BigUnsigned& b);
    friend BigUnsigned operator-(const BigUnsigned& a, const BigUnsigned& b);  // b <= a
    friend BigUnsigned operator*(const BigUnsigned& a, const BigUnsigned& b);
    friend BigUnsigned operator*(const BigUnsigned& a, std::uint32_t factor);
    friend BigUnsigned operator/(const BigUnsigned& a, std::uint32_t divisor);  // floor
    static BigUnsigned Divide(const BigUnsigned& a, const BigUnsigned& d);      // floor

    friend int Compare(const BigUnsigned& a, const BigUnsigned& b);
    friend bool operator<(const BigUnsigned& a, const BigUnsigned& b) { return Compare(a, b) < 0; }
    friend bool operator==(const BigUnsigned& a, const BigUnsigned& b) { return Compare(a, b) == 0; }

  private:
    void SetBit(int i);
    void Trim();
    std::vector<std::uint32_t> limbs_;
};

// numerator / denominator (denominator > 0), rounded to nearest extended with ties to
// even; only normal results are supported.
Extended NearestExtended(const BigUnsigned& numerator, const BigUnsigned& denominator, bool negative = false);

// A decimal literal such as "-0.001", "9999.9904632568359375", "1e36" rounded to nearest
// extended; "0" and "-0" give the zeros.
Extended NearestExtended(std::string_view decimal);

// The exact rational value of a finite extended bit pattern, for building expected
// values from constants such as pi.
struct ExactValue {
    BigUnsigned numerator;
    BigUnsigned denominator;
    bool negative;
};
ExactValue ExactOf(Extended x);

}  // namespace circle::testing
