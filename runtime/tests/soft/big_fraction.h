// Unsigned integers of any size, for the tests' high-precision references.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <vector>

namespace circle::testing {

// Holds the value in 32-bit words with no zero word on top, so zero is the empty vector and each
// value has one representation. IsZero, BitLength and operator< rely on this; operations that may
// leave zero words on top end with Trim.
class BigNumber {
  public:
    BigNumber() = default;
    explicit BigNumber(std::uint64_t v) {
        words_ = {static_cast<std::uint32_t>(v), static_cast<std::uint32_t>(v >> 32)};
        Trim();
    }

    bool IsZero() const { return words_.empty(); }
    // For 2^32 the words are {0, 1}: 32 for the lower word, plus 32 - 31 for the top one, gives
    // 33.
    int BitLength() const {
        if (words_.empty()) return 0;
        return static_cast<int>(32 * (words_.size() - 1)) + 32 - std::countl_zero(words_.back());
    }
    // Bits above the top word read as 0. A negative i is not allowed, so BitsFrom tests for it
    // before calling.
    bool Bit(int i) const {
        const auto word = static_cast<std::size_t>(i / 32);
        return word < words_.size() && ((words_[word] >> (i % 32)) & 1) != 0;
    }
    // The 64 bits from bit `low` up.
    std::uint64_t BitsFrom(int low) const {
        std::uint64_t v = 0;
        // Positions below bit 0 supply zeros, so a negative low moves a short value up: the value
        // 1 with low = -63 gives 2^63.
        for (int i = 63; i >= 0; --i) v = (v << 1) | (low + i >= 0 && Bit(low + i) ? 1 : 0);
        return v;
    }
    bool AnyBitBelow(int bit) const {
        for (int i = 0; i < bit && i < BitLength(); ++i)
            if (Bit(i)) return true;
        return false;
    }

    BigNumber ShiftedLeft(int count) const {
        BigNumber r;
        const auto words = static_cast<std::size_t>(count / 32);
        const int bits = count % 32;
        r.words_.assign(words, 0);
        std::uint32_t carry = 0;
        for (std::uint32_t w : words_) {
            // Shifting a 32-bit word by 32 is undefined, so a whole-word shift copies the words
            // and carries nothing.
            r.words_.push_back(bits == 0 ? w : (w << bits) | carry);
            carry = bits == 0 ? 0 : w >> (32 - bits);
        }
        r.words_.push_back(carry);
        r.Trim();
        return r;
    }
    BigNumber ShiftedRight(int count) const {
        BigNumber r;
        // Bits below count are dropped, which gives floor(value / 2^count); a count at or past the
        // length gives zero.
        for (int i = count; i < BitLength(); ++i)
            if (Bit(i)) r.SetBit(i - count);
        return r;
    }

    friend BigNumber operator+(const BigNumber& a, const BigNumber& b) {
        BigNumber r;
        std::uint64_t carry = 0;
        for (std::size_t i = 0; i < std::max(a.words_.size(), b.words_.size()); ++i) {
            carry += std::uint64_t{a.Word(i)} + b.Word(i);
            r.words_.push_back(static_cast<std::uint32_t>(carry));
            carry >>= 32;
        }
        r.words_.push_back(static_cast<std::uint32_t>(carry));
        r.Trim();
        return r;
    }
    // a - b for a >= b.
    friend BigNumber operator-(const BigNumber& a, const BigNumber& b) {
        BigNumber r;
        std::int64_t borrow = 0;
        for (std::size_t i = 0; i < a.words_.size(); ++i) {
            // The lowest v is 0 - (2^32 - 1) - 1 = -2^32, so adding 2^32 once always brings it
            // back into a word. A borrow left after the top word is dropped, which is why a must
            // not be less than b.
            std::int64_t v = std::int64_t{a.Word(i)} - b.Word(i) - borrow;
            borrow = v < 0 ? 1 : 0;
            r.words_.push_back(static_cast<std::uint32_t>(v + (borrow << 32)));
        }
        r.Trim();
        return r;
    }
    friend BigNumber operator*(const BigNumber& a, const BigNumber& b) {
        BigNumber r;
        r.words_.assign(a.words_.size() + b.words_.size() + 1, 0);
        for (std::size_t i = 0; i < a.words_.size(); ++i) {
            std::uint64_t carry = 0;
            for (std::size_t j = 0; j < b.words_.size(); ++j) {
                // The sum cannot overflow: (2^32 - 1)^2 + 2 * (2^32 - 1) is exactly 2^64 - 1, with
                // the old word and the carry at their largest.
                carry += std::uint64_t{a.words_[i]} * b.words_[j] + r.words_[i + j];
                r.words_[i + j] = static_cast<std::uint32_t>(carry);
                carry >>= 32;
            }
            // The row's last carry goes into the words above it and may ripple on until nothing is
            // left.
            for (std::size_t k = i + b.words_.size(); carry != 0; ++k) {
                carry += r.words_[k];
                r.words_[k] = static_cast<std::uint32_t>(carry);
                carry >>= 32;
            }
        }
        r.Trim();
        return r;
    }
    friend BigNumber operator*(const BigNumber& a, std::uint32_t m) { return a * BigNumber(m); }
    // floor(a / d) for a small divisor.
    friend BigNumber operator/(const BigNumber& a, std::uint32_t d) {
        BigNumber r;
        r.words_.assign(a.words_.size(), 0);
        std::uint64_t rest = 0;
        for (std::size_t i = a.words_.size(); i-- > 0;) {
            // The remainder is below d, so each step's quotient fits in 32 bits. The divisor must
            // not be 0.
            rest = (rest << 32) | a.words_[i];
            r.words_[i] = static_cast<std::uint32_t>(rest / d);
            rest %= d;
        }
        r.Trim();
        return r;
    }
    // floor(a / d), bit by bit.
    static BigNumber Divide(const BigNumber& a, const BigNumber& d) {
        BigNumber quotient;
        BigNumber rest;
        for (int i = a.BitLength() - 1; i >= 0; --i) {
            // Long division in base 2: rest is below d at the start of each step, so at most one
            // subtraction is needed. For 7 / 2, rest goes 1, then 3 - 2 = 1, then 3 - 2 = 1, which
            // sets quotient bits 1 and 0: 3. A zero d is not detected.
            rest = rest.ShiftedLeft(1);
            if (a.Bit(i)) rest.SetBit(0);
            if (!(rest < d)) {
                rest = rest - d;
                quotient.SetBit(i);
            }
        }
        return quotient;
    }
    friend bool operator<(const BigNumber& a, const BigNumber& b) {
        // More words mean a larger value only because both sides are trimmed.
        if (a.words_.size() != b.words_.size()) return a.words_.size() < b.words_.size();
        for (std::size_t i = a.words_.size(); i-- > 0;)
            if (a.words_[i] != b.words_[i]) return a.words_[i] < b.words_[i];
        return false;
    }

  private:
    std::uint32_t Word(std::size_t i) const { return i < words_.size() ? words_[i] : 0; }
    void SetBit(int i) {
        const auto word = static_cast<std::size_t>(i / 32);
        // Growing only as far as the word that receives the bit keeps the top word nonzero, so
        // callers need no Trim.
        if (words_.size() <= word) words_.resize(word + 1, 0);
        words_[word] |= std::uint32_t{1} << (i % 32);
    }
    void Trim() {
        while (!words_.empty() && words_.back() == 0) words_.pop_back();
    }

    std::vector<std::uint32_t> words_;  // least significant first
};

}  // namespace circle::testing
