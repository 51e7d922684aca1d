// Readable test messages for the run-time's value types.
#pragma once

#include <cstdio>
#include <ostream>

#include "runtime/extended/extended.h"
#include "runtime/frame/place.h"
#include "runtime/real6/real6.h"

namespace circle {

// GoogleTest finds PrintTo by argument-dependent lookup, so an overload belongs in its type's
// namespace. The value one prints as 3FFF:8000000000000000.
inline void PrintTo(const Extended& x, std::ostream* out) {
    char text[40];
    std::snprintf(text, sizeof text, "%04X:%016llX", x.signExponent, static_cast<unsigned long long>(x.significand));
    *out << text;
}

inline void PrintTo(const Real6& r, std::ostream* out) {
    // Six bytes of two digits with five spaces make 17 characters, which fit with the terminator.
    char text[24];
    std::snprintf(text, sizeof text, "%02X %02X %02X %02X %02X %02X", r.bytes[0], r.bytes[1], r.bytes[2], r.bytes[3],
                  r.bytes[4], r.bytes[5]);
    *out << text;
}

inline void PrintTo(const Place& p, std::ostream* out) {
    char text[12];
    std::snprintf(text, sizeof text, "%04X:%04X", p.segment, p.offset);
    *out << text;
}

}  // namespace circle
