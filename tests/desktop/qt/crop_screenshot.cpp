// Cuts a window out of a screenshot of a whole compositor's output: the rows and columns
// where more pixels than a mouse pointer is wide differ from the desktop's plain
// background (the top right pixel's colour), so that the pointer drawn over the desktop
// is left out. Usage: tamblet_crop_screenshot SCREENSHOT OUTPUT
#include <QColor>
#include <QGuiApplication>
#include <QImage>
#include <QRect>
#include <cstdio>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: tamblet_crop_screenshot SCREENSHOT OUTPUT\n");
    return 2;
  }
  QGuiApplication application(argc, argv);
  const QImage shot(QString::fromLocal8Bit(argv[1]));
  if (shot.isNull()) {
    std::fprintf(stderr, "tamblet_crop_screenshot: cannot read %s\n", argv[1]);
    return 1;
  }
  const QRgb background = shot.pixel(shot.width() - 1, 0);
  std::vector<int> rows(shot.height()), columns(shot.width());
  for (int y = 0; y < shot.height(); ++y) {
    for (int x = 0; x < shot.width(); ++x) {
      if (shot.pixel(x, y) != background) ++rows[y], ++columns[x];
    }
  }
  constexpr int kPointerWidth = 32;
  QRect window;
  for (int y = 0; y < shot.height(); ++y) {
    for (int x = 0; x < shot.width(); ++x) {
      if (rows[y] > kPointerWidth && columns[x] > kPointerWidth) window |= QRect(x, y, 1, 1);
    }
  }
  if (window.isEmpty() || !shot.copy(window).save(QString::fromLocal8Bit(argv[2]))) {
    std::fprintf(stderr, "tamblet_crop_screenshot: no window in %s, or cannot write %s\n", argv[1],
                 argv[2]);
    return 1;
  }
  std::printf("%s %dx%d\n", argv[2], window.width(), window.height());
  return 0;
}
