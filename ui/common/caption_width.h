// The error box's width rule, the same for every backend: a box is made at least as wide
// as its title bar needs to show the caption whole. A backend measures the caption's text
// in the title bar's font and knows the size of a title-bar square; the frame, where the
// backend's width includes it, is its own to add.
#pragma once

namespace ui::common {

// The squares a title bar takes besides the caption's text: the window's icon, its three
// buttons and a square's margin either side of the text.
inline constexpr int kCaptionSquares = 6;

// The width the title bar needs for a caption text this wide, with squares of that size.
constexpr int CaptionBarWidth(int text, int square) { return text + kCaptionSquares * square; }

}  // namespace ui::common
