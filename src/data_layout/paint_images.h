// The two screen backgrounds of handicapper, painted with the screen toolkit on a headless
// console and kept as 4000-byte screen images.
#pragma once

#include <array>
#include <cstdint>

namespace data_layout {

using ScreenImageBytes = std::array<std::uint8_t, 4000>;

// The main menu: title, the menu bar on row 2 with the five captions, and a short guide.
ScreenImageBytes PaintMenuBackground();
// The past-performance screen: title, room for the post panel and the dog's name, the nineteen
// column headings on row 10 and a key help line.
ScreenImageBytes PaintPPBackground();

// The menu captions and the past-performance headings, as the backgrounds show them.
struct Heading {
  const char* caption;
  int column;
  bool critical;  // used by the handicapping: red; information only: green
};
extern const Heading kMenuCaptions[5];
extern const Heading kPPHeadings[19];

}  // namespace data_layout
