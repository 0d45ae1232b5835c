// The value types of the form API: bounds, colours and fonts as the windows' design
// names them. Nothing here depends on a window system; a backend turns them into its own.
#pragma once

#include <cstdint>
#include <string>

namespace ui {

// A control's or window's place and size in pixels at 96 dpi: left, top, width, height.
struct Bounds {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;

  friend bool operator==(const Bounds&, const Bounds&) = default;
};

// The system colours the design names; the backend takes them from the desktop.
enum class SystemColor {
  ButtonFace,      // the face of push buttons
  InactiveBorder,  // the frame of an inactive window
  WindowText,      // the text of windows
};

// A colour: either an RGB value or one of the system colours, resolved when it is used.
class Color {
 public:
  static constexpr Color Rgb(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    return Color(false, SystemColor::WindowText, red, green, blue);
  }
  static constexpr Color Of(SystemColor color) { return Color(true, color, 0, 0, 0); }

  constexpr bool IsSystem() const { return system_; }
  // Meaningful only for a system colour.
  constexpr SystemColor System() const { return systemColor_; }
  // Meaningful only for an RGB colour.
  constexpr std::uint8_t Red() const { return red_; }
  constexpr std::uint8_t Green() const { return green_; }
  constexpr std::uint8_t Blue() const { return blue_; }

  friend constexpr bool operator==(const Color&, const Color&) = default;

 private:
  constexpr Color(bool system, SystemColor systemColor, std::uint8_t red, std::uint8_t green,
                  std::uint8_t blue)
      : system_(system), systemColor_(systemColor), red_(red), green_(green), blue_(blue) {}

  bool system_;
  SystemColor systemColor_;
  std::uint8_t red_;
  std::uint8_t green_;
  std::uint8_t blue_;
};

namespace colors {
inline constexpr Color Black = Color::Rgb(0, 0, 0);
inline constexpr Color Red = Color::Rgb(255, 0, 0);
inline constexpr Color Blue = Color::Rgb(0, 0, 255);
inline constexpr Color Maroon = Color::Rgb(128, 0, 0);
inline constexpr Color Purple = Color::Rgb(128, 0, 128);
}  // namespace colors

// The character set a font was chosen for. Backends whose fonts hold both Latin and
// Cyrillic glyphs may ignore it; it is kept so that a form reads as it was designed.
enum class Charset { Default, Ansi, Cyrillic };

// A font as the design names it: family, height, style and colour.
struct FontSpec {
  std::string family;  // e.g. "MS Sans Serif"
  int height = -11;    // negative: the character height in pixels at 96 dpi (-11 is 11 px)
  bool bold = false;
  bool italic = false;
  bool underline = false;
  Color color = colors::Black;
  Charset charset = Charset::Default;
};

}  // namespace ui
