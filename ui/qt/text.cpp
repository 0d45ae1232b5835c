/*
 * Both conversions pass explicit lengths, so a zero byte inside a text does not cut it short.
 */
#include "ui/qt/text.h"

#include <QByteArray>

namespace ui::qt {

QString ToText(std::string_view bytes) {
  return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

std::string ToBytes(const QString& text) {
  const QByteArray utf8 = text.toUtf8();
  return std::string(utf8.constData(), static_cast<std::size_t>(utf8.size()));
}

}  // namespace ui::qt
