// The two windows against their design (tests/ui/forms_design.h) in Qt's widgets, at every display
// scale: every control's class, place, size, hint and font, the windows' bounds, kinds
// and colours, labels whose text fits its box in the installed substitute font,
// scrolling instead of moving controls, and the main menu. What every backend must do
// (texts, captions, the tab order) is the form contract's.

#include <QAccessible>
#include <QFontInfo>
#include <QFontMetrics>
#include <QMenu>
#include <QMenuBar>
#include <QScrollArea>
#include <QScrollBar>

#include "app/kvz.h"
#include "app/setup.h"
#include "gui_support.h"
#include "tests/ui/forms_design.h"
#include "ui/qt/fonts.h"
#include "ui/qt/widgets.h"

using namespace gui_test;

namespace {

using design::Kind;
using ui::qt::ToQRect;

// The installed font that stands for each of the design's families, and whether it is
// drawn bold for a face that is heavy by itself.
struct Installed {
  const char* family;
  bool bold;
};

Installed InstalledFor(const std::string& designed) {
  if (designed == "Comic Sans MS") return {"Comic Neue", false};
  if (designed == "Times New Roman") return {"Liberation Serif", false};
  if (designed == "Impact") return {"Liberation Sans", true};
  return {"Liberation Sans", false};
}

QMainWindow* FormNamed(const QString& name) {
  if (name == QLatin1String("Form1")) return Widget(Form1);
  return Widget(Form2);
}

QString TextOf(QWidget* control) {
  if (auto* label = qobject_cast<QLabel*>(control)) return label->text();
  if (auto* edit = qobject_cast<QLineEdit*>(control)) return edit->text();
  if (auto* button = qobject_cast<QPushButton*>(control)) return button->text();
  return {};
}

}  // namespace

class LayoutTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    dir_ = std::make_unique<TempStartDir>();
    WriteSettings("links.kvz", "#");
    program_ = std::make_unique<Program>();
  }
  void cleanup() {
    program_.reset();
    dir_.reset();
  }

  void controls_data() {
    QTest::addColumn<int>("row");
    for (int i = 0; i < int(std::size(design::kControls)); ++i) {
      QTest::newRow(design::NameOf(design::kControls[i]).c_str()) << i;
    }
  }
  void controls() {
    QFETCH(int, row);
    const design::Control& expected = design::kControls[row];
    QWidget* control = FormNamed(expected.form)->findChild<QWidget*>(expected.name);
    QVERIFY(control != nullptr);

    switch (expected.kind) {
      case Kind::Label:
        QVERIFY(qobject_cast<QLabel*>(control) != nullptr);
        break;
      case Kind::Edit: {
        auto* edit = qobject_cast<ui::qt::LineEdit*>(control);
        QVERIFY(edit != nullptr);
        QCOMPARE(edit->maxLength(), std::numeric_limits<int>::max());
        break;
      }
      case Kind::Button: {
        auto* button = qobject_cast<QPushButton*>(control);
        QVERIFY(button != nullptr);
        QVERIFY(!button->isDefault());
        QVERIFY(!button->autoDefault());
        break;
      }
      case Kind::Bevel:
        QVERIFY(qobject_cast<ui::qt::BevelLine*>(control) != nullptr);
        break;
    }
    // At every display scale, in logical pixels.
    QCOMPARE(control->geometry(), ToQRect(expected.bounds));
    QCOMPARE(control->toolTip(), QString::fromUtf8(expected.hint));

    const QFont font = control->font();
    const Installed installed = InstalledFor(expected.font.family);
    QCOMPARE(QFontInfo(font).family(), QString::fromLatin1(installed.family));
    QCOMPARE(font.pixelSize(), expected.font.pixels);
    QCOMPARE(font.bold(), expected.font.bold || installed.bold);
    QCOMPARE(font.italic(), expected.font.italic);
    QCOMPARE(font.underline(), expected.font.underline);
    const QPalette::ColorRole textRole = expected.kind == Kind::Edit     ? QPalette::Text
                                         : expected.kind == Kind::Button ? QPalette::ButtonText
                                                                         : QPalette::WindowText;
    if (expected.kind != Kind::Bevel) {
      QCOMPARE(control->palette().color(textRole), ui::qt::ToQColor(expected.font.color));
    }
  }

  // Every label's text, and every button's, is drawn whole inside its box in the
  // substitute font, with glyphs of that font (Cyrillic ones included), not a fallback's.
  void textsFitTheirBoxes_data() {
    QTest::addColumn<int>("row");
    for (int i = 0; i < int(std::size(design::kControls)); ++i) {
      const design::Control& c = design::kControls[i];
      if (c.kind != Kind::Label && c.kind != Kind::Button) continue;
      QTest::newRow(design::NameOf(c).c_str()) << i;
    }
  }
  void textsFitTheirBoxes() {
    QFETCH(int, row);
    const design::Control& expected = design::kControls[row];
    QWidget* control = FormNamed(expected.form)->findChild<QWidget*>(expected.name);
    QVERIFY(control != nullptr);
    const QString text = TextOf(control);
    const QFontMetrics metrics(control->font());
    for (const QChar c : text) {
      if (!c.isSpace()) QVERIFY2(metrics.inFont(c), qPrintable(QStringLiteral("glyph ") + c));
    }
    const QRect bounds = ToQRect(expected.bounds);
    const int room = expected.kind == Kind::Button ? bounds.width() - 8 : bounds.width();
    const QString visible = QString(text).remove(QRegularExpression(QStringLiteral("\\s+$")));
    QVERIFY2(metrics.horizontalAdvance(visible) <= room,
             qPrintable(QString::number(metrics.horizontalAdvance(visible))));
    if (expected.kind == Kind::Label) {
      // The ink, with the baseline where the label puts it, lies inside the box.
      const int indent = std::max(qobject_cast<QLabel*>(control)->indent(), 0);
      const QRect ink = metrics.tightBoundingRect(visible).translated(indent, metrics.ascent());
      QVERIFY2(QRect(QPoint(0, 0), bounds.size()).contains(ink),
               qPrintable(QStringLiteral("ink %1,%2 %3x%4")
                              .arg(ink.x())
                              .arg(ink.y())
                              .arg(ink.width())
                              .arg(ink.height())));
    }
  }

  void windows_data() {
    QTest::addColumn<int>("row");
    for (int i = 0; i < int(std::size(design::kWindows)); ++i) {
      QTest::newRow(design::kWindows[i].name) << i;
    }
  }
  // The caption, outer bounds and showing at start are the contract's (form_contract_test).
  void windows() {
    QFETCH(int, row);
    const design::Window& expected = design::kWindows[row];
    QMainWindow* window = FormNamed(expected.name);
    const bool toolWindow = expected.toolWindow;
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    // The offscreen desktop draws no frame: the outer bounds are the window's own, at
    // every display scale.
    QCOMPARE(window->frameGeometry(), ToQRect(expected.outer));
    const Qt::WindowFlags flags = window->windowFlags();
    QCOMPARE(window->windowType(), toolWindow ? Qt::Tool : Qt::Window);
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(!window->windowIcon().isNull());
    // In logical pixels: at a display scale the pixmap holds more device pixels.
    QCOMPARE(window->windowIcon().pixmap(16, 16).deviceIndependentSize().toSize(), QSize(16, 16));
    QCOMPARE(QCoreApplication::applicationVersion(), QStringLiteral("2.0.0.0"));
    QWidget* client = window->findChild<QWidget*>(QStringLiteral("Edit1"))->parentWidget();
    QCOMPARE(client->palette().color(QPalette::Window), ui::qt::ToQColor(expected.color));
    QVERIFY(client->autoFillBackground());
  }

  // Smaller than its contents the window scrolls; larger, it shows more background. No
  // control moves or stretches, and the window sets no minimum size of its own.
  void resizingScrolls_data() { windows_data(); }
  void resizingScrolls() {
    QFETCH(int, row);
    QMainWindow* window = FormNamed(design::kWindows[row].name);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    auto* area = window->findChild<QScrollArea*>();
    QVERIFY(area != nullptr);
    QCOMPARE(area->focusPolicy(), Qt::NoFocus);
    QList<QRect> before;
    const QList<QWidget*> controls = area->widget()->findChildren<QWidget*>();
    for (QWidget* control : controls) before << control->geometry();

    window->resize(120, 60);
    QTRY_COMPARE(window->size(), QSize(120, 60));
    QTRY_VERIFY(area->horizontalScrollBar()->isVisible());
    QVERIFY(area->verticalScrollBar()->isVisible());
    area->horizontalScrollBar()->setValue(area->horizontalScrollBar()->maximum());
    for (int i = 0; i < controls.size(); ++i) QCOMPARE(controls[i]->geometry(), before[i]);

    window->resize(700, 500);
    QTRY_VERIFY(!area->horizontalScrollBar()->isVisible());
    QVERIFY(!area->verticalScrollBar()->isVisible());
    for (int i = 0; i < controls.size(); ++i) QCOMPARE(controls[i]->geometry(), before[i]);
  }

  // Screen readers name each edit by its label and describe it by its hint, and name the
  // buttons and menu items by their captions, without the mnemonic marker.
  void accessibleNames_data() {
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("description");
    QTest::newRow("Form1.Edit1") << "Form1"
                                 << "Edit1"
                                 << "Имя исходного файла:"
                                 << "Имя файла, в который нужно вставить возвратные линки и "
                                    "размножить";
    QTest::newRow("Form1.Edit2")
        << "Form1"
        << "Edit2"
        << "Номер строки:"
        << "Номер строки в исходном файле начиная с которой будет произведена вставка";
    QTest::newRow("Form1.Edit3") << "Form1"
                                 << "Edit3"
                                 << "Имя выходного файла:"
                                 << "\"Основное\" имя выходного файла (без расширения)";
    QTest::newRow("Form1.Button1") << "Form1"
                                   << "Button1"
                                   << "Размножить"
                                   << "";
    QTest::newRow("Form1.Button2") << "Form1"
                                   << "Button2"
                                   << "Обзор..."
                                   << "";
    QTest::newRow("Form2.Edit1") << "Form2"
                                 << "Edit1"
                                 << "Имя файла шаблонов:"
                                 << "";
    QTest::newRow("Form2.Edit2") << "Form2"
                                 << "Edit2"
                                 << "Конечный символ:"
                                 << "";
    QTest::newRow("Form2.Button2") << "Form2"
                                   << "Button2"
                                   << "Сохранить"
                                   << "";
  }
  void accessibleNames() {
    QFETCH(QString, form);
    QFETCH(QString, control);
    QFETCH(QString, name);
    QFETCH(QString, description);
    QWidget* widget = FormNamed(form)->findChild<QWidget*>(control);
    QVERIFY(widget != nullptr);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    QVERIFY(accessible != nullptr);
    QCOMPARE(accessible->text(QAccessible::Name), name);
    QCOMPARE(accessible->text(QAccessible::Description), description);
  }

  void accessibleMenuNames() {
    QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(Widget(Form1)->menuBar());
    QVERIFY(bar != nullptr && bar->childCount() == 1);
    QCOMPARE(bar->child(0)->text(QAccessible::Name), QStringLiteral("Опции"));
    QAccessibleInterface* menu = QAccessible::queryAccessibleInterface(Menu(Form1->N1));
    QVERIFY(menu != nullptr);
    QStringList names;
    for (int i = 0; i < menu->childCount(); ++i) names << menu->child(i)->text(QAccessible::Name);
    QCOMPARE(names, QStringList({"Настройка", "", "Выход"}));
  }

  void menu() {
    QMenuBar* bar = Widget(Form1)->menuBar();
    QCOMPARE(bar->actions().size(), 1);
    QAction* top = bar->actions().first();
    QCOMPARE(top->objectName(), QStringLiteral("N1"));
    QCOMPARE(top->text(), QStringLiteral("&Опции"));
    QStringList items;
    for (QAction* item : Menu(Form1->N1)->actions()) {
      items << item->objectName() +
                   (item->isSeparator() ? QStringLiteral(" -") : " " + item->text());
    }
    QCOMPARE(items, QStringList({"N2 &Настройка", "N3 -", "N4 &Выход"}));
    QVERIFY(Widget(Form2)->menuWidget() == nullptr ||
            Widget(Form2)->menuBar()->actions().isEmpty());
  }

  // Run again with QT_SCALE_FACTOR set (CTest's layout_test_scale_* cases), the windows
  // are drawn at that scale, so that the cases above hold for it.
  void windowsAreDrawnAtTheScaleAsked() {
    const double factor = qEnvironmentVariable("QT_SCALE_FACTOR", "1").toDouble();
    for (QWidget* form :
         {static_cast<QWidget*>(Widget(Form1)), static_cast<QWidget*>(Widget(Form2))}) {
      QCOMPARE(form->devicePixelRatioF(), factor);
    }
  }

 private:
  std::unique_ptr<TempStartDir> dir_;
  std::unique_ptr<Program> program_;
};

QTEST_MAIN(LayoutTest)
#include "layout_test.moc"
