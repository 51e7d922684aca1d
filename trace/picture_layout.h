// Where the picture's texts stand, as boxes in tenths of a pixel: its labels, and the
// marks and lines that no label may cover. A label is placed only where its box, widened
// by kLabelClearance, meets no other label and no mark or line; the boxes of texts are
// reckoned from generous widths of their characters, so that a rendered text stays
// inside its box.
#pragma once

#include <cstdint>

namespace circle {

inline constexpr std::int64_t kLabelClearance = 20;  // 2 pixels
inline constexpr int kMostLabels = 400;
inline constexpr int kMostObstacles = 80;
inline constexpr int kPictureAxes = 4;

struct Box {
    std::int64_t left;
    std::int64_t top;
    std::int64_t right;
    std::int64_t bottom;

    // Whether the two boxes come nearer than margin to each other.
    bool Meets(const Box& other, std::int64_t margin) const;
};

enum class Anchor { kStart, kMiddle, kEnd };

// A text of the given font size (in pixels) with its baseline's anchor at x, y; rotated
// texts run upwards (rotate(-90)), anchored along their own direction.
struct TextPlace {
    std::int64_t x;
    std::int64_t y;
    std::int64_t size;
    Anchor anchor;
    bool monospaced;
    bool rotated;
    bool bold;
};
Box TextBox(const TextPlace& place, const char* text, std::uint16_t length);

// The labelled ticks of one axis: its ends, and the places of its first and last label.
struct AxisLabels {
    std::int64_t from;
    std::int64_t to;
    std::int64_t first;
    std::int64_t last;
    int count;
};

struct PictureLayout {
    Box labels[kMostLabels];
    int labelCount;
    Box obstacles[kMostObstacles];
    int obstacleCount;
    AxisLabels axes[kPictureAxes];
    int axisCount;

    // Whether a label may stand in the box: clear of every label and obstacle, with room
    // left for it.
    bool Free(const Box& box) const;
    void AddLabel(const Box& box);
    void AddObstacle(const Box& box);
};

}  // namespace circle
