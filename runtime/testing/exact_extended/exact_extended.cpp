/*
 * Does integer arithmetic of any size on vectors of 32-bit limbs and uses it to round fractions to
 * a 64-bit significand with a sign and exponent field. A decimal literal is first turned into an
 * integer and a power of ten, which become the numerator and denominator of the fraction to round;
 * ExactOf goes the other way, from a bit pattern to a fraction. The number type keeps one
 * invariant: the top limb is never zero, so zero is the empty vector. IsZero, BitLength and
 * Compare rely on it, and operations that can leave zero limbs on top end with Trim.
 */
#include "runtime/testing/exact_extended/exact_extended.h"

#include <algorithm>
#include <bit>
#include <stdexcept>
#include <string>

namespace circle::testing {

BigUnsigned::BigUnsigned(std::uint64_t value) {
    while (value != 0) {
        limbs_.push_back(static_cast<std::uint32_t>(value));
        value >>= 32;
    }
}

BigUnsigned BigUnsigned::PowerOfTen(unsigned k) {
    BigUnsigned p(1);
    for (unsigned i = 0; i < k; ++i) p.MultiplySmall(10);
    return p;
}

void BigUnsigned::Trim() {
    while (!limbs_.empty() && limbs_.back() == 0) limbs_.pop_back();
}

void BigUnsigned::MultiplySmall(std::uint32_t factor) {
    std::uint64_t carry = 0;
    for (std::uint32_t& limb : limbs_) {
        // Cannot overflow: (2^32 - 1)^2 plus a carry below 2^32 is less than 2^64.
        const std::uint64_t product = std::uint64_t{limb} * factor + carry;
        limb = static_cast<std::uint32_t>(product);
        carry = product >> 32;
    }
    if (carry != 0) limbs_.push_back(static_cast<std::uint32_t>(carry));
    // A factor of 0 leaves all limbs zero, which must become the empty vector.
    Trim();
}

void BigUnsigned::AddSmall(std::uint32_t addend) {
    std::uint64_t carry = addend;
    for (std::size_t i = 0; carry != 0; ++i) {
        // Grows only while a carry is left, so adding 0 to zero keeps the vector empty.
        if (i == limbs_.size()) limbs_.push_back(0);
        const std::uint64_t sum = std::uint64_t{limbs_[i]} + carry;
        limbs_[i] = static_cast<std::uint32_t>(sum);
        carry = sum >> 32;
    }
}

bool BigUnsigned::Bit(int i) const {
    const auto limb = static_cast<std::size_t>(i / 32);
    // Bits outside the number read as 0, which lets BitsFrom run past either end; i is checked
    // before the limb is indexed.
    return i >= 0 && limb < limbs_.size() && ((limbs_[limb] >> (i % 32)) & 1) != 0;
}

void BigUnsigned::SetBit(int i) {
    const auto limb = static_cast<std::size_t>(i / 32);
    // Callers set a bit right after this, so a newly added top limb does not stay zero.
    if (limbs_.size() <= limb) limbs_.resize(limb + 1, 0);
    limbs_[limb] |= std::uint32_t{1} << (i % 32);
}

std::uint64_t BigUnsigned::BitsFrom(int low) const {
    std::uint64_t bits = 0;
    for (int i = 63; i >= 0; --i) bits = (bits << 1) | (Bit(low + i) ? 1 : 0);
    return bits;
}

BigUnsigned BigUnsigned::ShiftedRight(int bits) const {
    BigUnsigned result;
    for (int i = bits; i < BitLength(); ++i)
        if (Bit(i)) result.SetBit(i - bits);
    return result;
}

BigUnsigned operator+(const BigUnsigned& a, const BigUnsigned& b) {
    BigUnsigned sum;
    std::uint64_t carry = 0;
    for (std::size_t i = 0; i < std::max(a.limbs_.size(), b.limbs_.size()); ++i) {
        carry += std::uint64_t{i < a.limbs_.size() ? a.limbs_[i] : 0} + (i < b.limbs_.size() ? b.limbs_[i] : 0);
        sum.limbs_.push_back(static_cast<std::uint32_t>(carry));
        carry >>= 32;
    }
    sum.limbs_.push_back(static_cast<std::uint32_t>(carry));
    sum.Trim();
    return sum;
}

BigUnsigned operator-(const BigUnsigned& a, const BigUnsigned& b) {
    BigUnsigned difference = a;
    difference.Subtract(b);
    return difference;
}

BigUnsigned operator*(const BigUnsigned& a, const BigUnsigned& b) {
    BigUnsigned product;
    // The extra limb is headroom; Trim removes whatever stays zero.
    product.limbs_.assign(a.limbs_.size() + b.limbs_.size() + 1, 0);
    for (std::size_t i = 0; i < a.limbs_.size(); ++i) {
        std::uint64_t carry = 0;
        for (std::size_t j = 0; j < b.limbs_.size(); ++j) {
            // The worst case, (2^32 - 1)^2 + 2 * (2^32 - 1), is exactly 2^64 - 1, so the sum still
            // fits.
            carry += std::uint64_t{a.limbs_[i]} * b.limbs_[j] + product.limbs_[i + j];
            product.limbs_[i + j] = static_cast<std::uint32_t>(carry);
            carry >>= 32;
        }
        for (std::size_t k = i + b.limbs_.size(); carry != 0; ++k) {
            carry += product.limbs_[k];
            product.limbs_[k] = static_cast<std::uint32_t>(carry);
            carry >>= 32;
        }
    }
    product.Trim();
    return product;
}

BigUnsigned operator*(const BigUnsigned& a, std::uint32_t factor) {
    BigUnsigned product = a;
    product.MultiplySmall(factor);
    return product;
}

BigUnsigned operator/(const BigUnsigned& a, std::uint32_t divisor) {
    BigUnsigned quotient;
    quotient.limbs_.assign(a.limbs_.size(), 0);
    std::uint64_t rest = 0;
    for (std::size_t i = a.limbs_.size(); i-- > 0;) {
        // rest is below divisor here, so each quotient digit fits in 32 bits.
        rest = (rest << 32) | a.limbs_[i];
        quotient.limbs_[i] = static_cast<std::uint32_t>(rest / divisor);
        rest %= divisor;
    }
    quotient.Trim();
    return quotient;
}

// Binary long division: brings down one bit of a at a time from the top and subtracts d wherever
// it fits. rest stays below d between steps, so one subtraction per bit is enough.
BigUnsigned BigUnsigned::Divide(const BigUnsigned& a, const BigUnsigned& d) {
    BigUnsigned quotient;
    BigUnsigned rest;
    for (int i = a.BitLength() - 1; i >= 0; --i) {
        rest = rest.Shifted(1);
        if (a.Bit(i)) rest.SetBit(0);
        if (!(rest < d)) {
            rest.Subtract(d);
            quotient.SetBit(i);
        }
    }
    return quotient;
}

BigUnsigned BigUnsigned::Shifted(int bits) const {
    BigUnsigned result;
    // Without this, the low zero limbs added below would give zero a non-empty form.
    if (IsZero()) return result;
    const auto whole = static_cast<std::size_t>(bits / 32);
    const int part = bits % 32;
    result.limbs_.assign(whole, 0);
    std::uint32_t carry = 0;
    for (const std::uint32_t limb : limbs_) {
        // A whole-limb shift is handled apart because shifting a 32-bit value right by 32 is
        // undefined.
        result.limbs_.push_back(part == 0 ? limb : (limb << part) | carry);
        carry = part == 0 ? 0 : limb >> (32 - part);
    }
    if (carry != 0) result.limbs_.push_back(carry);
    return result;
}

void BigUnsigned::Subtract(const BigUnsigned& other) {
    std::int64_t borrow = 0;
    for (std::size_t i = 0; i < limbs_.size(); ++i) {
        std::int64_t difference = std::int64_t{limbs_[i]} - borrow - (i < other.limbs_.size() ? other.limbs_[i] : 0);
        borrow = difference < 0 ? 1 : 0;
        if (difference < 0) difference += std::int64_t{1} << 32;
        limbs_[i] = static_cast<std::uint32_t>(difference);
    }
    if (borrow != 0) throw std::logic_error("BigUnsigned::Subtract below zero");
    Trim();
}

int BigUnsigned::BitLength() const {
    if (IsZero()) return 0;
    return static_cast<int>(32 * (limbs_.size() - 1)) + (32 - std::countl_zero(limbs_.back()));
}

int Compare(const BigUnsigned& a, const BigUnsigned& b) {
    // With no zero limbs on top, the number with more limbs is the larger.
    if (a.limbs_.size() != b.limbs_.size()) return a.limbs_.size() < b.limbs_.size() ? -1 : 1;
    for (std::size_t i = a.limbs_.size(); i-- > 0;)
        if (a.limbs_[i] != b.limbs_[i]) return a.limbs_[i] < b.limbs_[i] ? -1 : 1;
    return 0;
}

Extended NearestExtended(const BigUnsigned& numerator, const BigUnsigned& denominator, bool negative) {
    const std::uint16_t sign = negative ? kExtendedSignBit : 0;
    if (numerator.IsZero()) return Extended{0, sign};
    // Choose s so that 2^63 <= numerator * 2^s / denominator < 2^64.
    int s = 63 - (numerator.BitLength() - denominator.BitLength());
    // Shifted takes no negative count, so a negative shift scales the denominator up instead.
    auto scaled = [&](int shift, BigUnsigned* p, BigUnsigned* q) {
        *p = shift >= 0 ? numerator.Shifted(shift) : numerator;
        *q = shift >= 0 ? denominator : denominator.Shifted(-shift);
    };
    BigUnsigned p, q;
    scaled(s, &p, &q);
    if (p < q.Shifted(63)) scaled(++s, &p, &q);
    std::uint64_t m = 0;
    // Extracts the 64 quotient bits from the top; what remains in p is the remainder, below q.
    for (int bit = 63; bit >= 0; --bit) {
        const BigUnsigned step = q.Shifted(bit);
        if (!(p < step)) {
            p.Subtract(step);
            m |= std::uint64_t{1} << bit;
        }
    }
    // Compares twice the remainder with q, that is, the dropped fraction with one half; an exact
    // tie rounds up only when m is odd.
    const int half = Compare(p.Shifted(1), q);
    if (half > 0 || (half == 0 && (m & 1) != 0)) {
        // Rounding up from all ones wraps to 0: the value is now 2^64, stored as 2^63 with the
        // exponent one higher.
        if (++m == 0) {
            m = kExtendedIntegerBit;
            --s;
        }
    }
    // The value is m * 2^-s with the top bit of m at 63, so its exponent is 63 - s; for 1/10 that
    // is -4.
    const int field = kExtendedExponentBias + 63 - s;
    if (field <= 0 || field >= kExtendedMaxExponent) throw std::out_of_range("NearestExtended: not a normal value");
    return Extended{m, static_cast<std::uint16_t>(field | sign)};
}

// Gathers all digits into one integer and counts the decimal places in scale: "12.5e1" gives 125
// with scale -1 + 1 = 0, and "-0.001" gives 1 over 10^3. The sign is kept apart, so "-0" still
// yields a negative zero.
Extended NearestExtended(std::string_view decimal) {
    bool negative = false;
    std::size_t i = 0;
    if (i < decimal.size() && (decimal[i] == '-' || decimal[i] == '+')) negative = decimal[i++] == '-';
    BigUnsigned digits;
    int scale = 0;
    bool point = false;
    for (; i < decimal.size() && decimal[i] != 'e' && decimal[i] != 'E'; ++i) {
        if (decimal[i] == '.') {
            point = true;
            continue;
        }
        if (decimal[i] < '0' || decimal[i] > '9') throw std::invalid_argument(std::string(decimal));
        digits.MultiplySmall(10);
        digits.AddSmall(static_cast<std::uint32_t>(decimal[i] - '0'));
        if (point) --scale;
    }
    if (i < decimal.size()) scale += std::stoi(std::string(decimal.substr(i + 1)));
    const unsigned magnitude = static_cast<unsigned>(scale < 0 ? -scale : scale);
    if (scale >= 0) {
        for (unsigned k = 0; k < magnitude; ++k) digits.MultiplySmall(10);
        return NearestExtended(digits, BigUnsigned(1), negative);
    }
    return NearestExtended(digits, BigUnsigned::PowerOfTen(magnitude), negative);
}

ExactValue ExactOf(Extended x) {
    // The value is significand * 2^-shift. For 1.0 the shift is 63 and the result is 2^63 / 2^63:
    // the fraction is not reduced.
    const int shift = 63 - (static_cast<int>(ExponentField(x)) - kExtendedExponentBias);
    ExactValue value{BigUnsigned(x.significand), BigUnsigned(1), SignBit(x)};
    if (shift >= 0)
        value.denominator = value.denominator.Shifted(shift);
    else
        value.numerator = value.numerator.Shifted(-shift);
    return value;
}

}  // namespace circle::testing
