// The arithmetic units the fuzz checks run on, and the helpers they share.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "runtime/arithmetic/soft/soft_unit.h"
#include "runtime/arithmetic/x87_unit.h"
#include "runtime/extended/extended.h"

namespace circle::fuzz {

// Calls body.template operator()<Unit>(name) for every unit of this processor, until
// one gives a fault.
template <class Body>
std::string OnEveryUnit(Body&& body) {
#if CIRCLE_HAVE_X87
    X87Unit::LoadControlWord();
    if (std::string fault = body.template operator()<X87Unit>("x87"); !fault.empty()) return fault;
#endif
    return body.template operator()<SoftUnit>("soft");
}

// Ten bytes, least significant first: the significand, then sign and exponent.
inline Extended ExtendedAt(const std::uint8_t* bytes) {
    Extended x{0, 0};
    for (int i = 7; i >= 0; --i) x.significand = (x.significand << 8) | bytes[i];
    x.signExponent = static_cast<std::uint16_t>(bytes[8] | (bytes[9] << 8));
    return x;
}

// The extended value at bytes, as an operation can produce it: an unnormal (no integer
// bit beside the exponent of a normal value) is taken with its integer bit set.
inline Extended ProducibleAt(const std::uint8_t* bytes) {
    Extended x = ExtendedAt(bytes);
    if (IsNormalExponent(ExponentField(x))) x.significand |= kExtendedIntegerBit;
    return x;
}

inline std::string Show(Extended v) {
    char text[40];
    std::snprintf(text, sizeof text, "%04X:%016llX", v.signExponent, static_cast<unsigned long long>(v.significand));
    return text;
}

// Hides a value from the optimiser, so that operations on it run on the unit.
template <class T>
T Opaque(T x) {
    __asm__ volatile("" : "+m"(x));
    return x;
}

}  // namespace circle::fuzz
