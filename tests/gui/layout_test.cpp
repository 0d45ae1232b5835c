// The two windows against their design: every control's class, position, size, text,
// hint, font and tab order, the windows' captions, bounds, kinds and colours, labels
// whose text fits its box in the installed substitute font, scrolling instead of moving
// controls, and the main menu.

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
#include "platform/ui/qt/fonts.h"
#include "platform/ui/qt/widgets.h"

using namespace gui_test;
using platform::ui::SystemColor;

namespace {

QColor SystemQColor(SystemColor color) {
  return platform::ui::qt::ToQColor(platform::ui::Color::Of(color));
}

enum class Kind { Label, Edit, Button, Bevel };

struct Font {
  const char* family;  // the installed substitute
  int pixels;
  bool bold, italic, underline;
  QColor color;
};

const Font kForm1Font{"Liberation Sans", 11, false, false, false, Qt::black};
const QColor kMaroon(128, 0, 0);
const QColor kPurple(128, 0, 128);

struct Row {
  const char* form;
  const char* name;
  Kind kind;
  QRect bounds;
  const char* text;
  const char* hint;
  Font font;
  int tabOrder;  // -1: not a tab stop
};

const Row kRows[] = {
    {"Form1", "Bevel1", Kind::Bevel, {0, 0, 337, 1}, "", "", kForm1Font, -1},
    {"Form1", "Label1", Kind::Label, {8, 8, 115, 13}, "Имя исходного файла:", "", kForm1Font, -1},
    {"Form1",
     "Edit1",
     Kind::Edit,
     {8, 24, 225, 21},
     "",
     "Имя файла, в который нужно вставить возвратные линки и размножить",
     kForm1Font,
     1},
    {"Form1", "Button2", Kind::Button, {248, 24, 75, 25}, "Обзор...", "", kForm1Font, 2},
    {"Form1", "Label2", Kind::Label, {8, 56, 75, 13}, "Номер строки:", "", kForm1Font, -1},
    {"Form1",
     "Edit2",
     Kind::Edit,
     {8, 72, 73, 21},
     "",
     "Номер строки в исходном файле начиная с которой будет произведена вставка",
     kForm1Font,
     3},
    {"Form1",
     "Label3",
     Kind::Label,
     {104, 56, 117, 13},
     "Имя выходного файла:",
     "",
     kForm1Font,
     -1},
    {"Form1",
     "Edit3",
     Kind::Edit,
     {104, 72, 121, 21},
     "",
     "\"Основное\" имя выходного файла (без расширения)",
     kForm1Font,
     4},
    {"Form1", "Button1", Kind::Button, {248, 72, 75, 25}, "Размножить", "", kForm1Font, 0},
    {"Form1",
     "Label5",
     Kind::Label,
     {16, 104, 92, 29},
     "Rorode   ",
     "",
     {"Comic Neue", 21, true, true, true, Qt::red},
     -1},
    {"Form1",
     "Label4",
     Kind::Label,
     {8, 128, 146, 45},
     "Z U D A!    ",
     "",
     {"Liberation Sans", 37, true, true, false, Qt::blue},
     -1},
    {"Form1",
     "Label6",
     Kind::Label,
     {208, 104, 65, 23},
     "E-Mail:",
     "",
     {"Liberation Serif", 21, false, false, true, kMaroon},
     -1},
    {"Form1",
     "Label7",
     Kind::Label,
     {176, 136, 146, 26},
     "rorode@zuda.test",
     "",
     {"Comic Neue", 19, false, false, false, kPurple},
     -1},
    {"Form2", "Label1", Kind::Label, {8, 8, 113, 13}, "Имя файла шаблонов:", "", kForm1Font, -1},
    {"Form2", "Edit1", Kind::Edit, {8, 24, 225, 21}, "", "", kForm1Font, 4},
    {"Form2", "Button1", Kind::Button, {248, 24, 75, 25}, "Обзор...", "", kForm1Font, 0},
    {"Form2", "Label2", Kind::Label, {8, 64, 94, 13}, "Конечный символ:", "", kForm1Font, -1},
    {"Form2", "Edit2", Kind::Edit, {8, 80, 97, 21}, "", "", kForm1Font, 1},
    {"Form2", "Button2", Kind::Button, {128, 80, 75, 25}, "Сохранить", "", kForm1Font, 2},
    {"Form2", "Button3", Kind::Button, {232, 80, 75, 25}, "Отмена", "", kForm1Font, 3},
};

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

// Names of the widgets of form that take the focus, in tab order, from the first one.
QStringList TabChain(QMainWindow* form, int count) {
  QStringList chain;
  for (int i = 0; i < count; ++i) {
    QWidget* focused = QApplication::focusWidget();
    chain << (focused != nullptr && focused->window() == form ? focused->objectName()
                                                              : QStringLiteral("<none>"));
    QTest::keyClick(form, Qt::Key_Tab);
  }
  return chain;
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
    for (int i = 0; i < int(std::size(kRows)); ++i) {
      QTest::newRow(QByteArray(kRows[i].form).append('.').append(kRows[i].name)) << i;
    }
  }
  void controls() {
    QFETCH(int, row);
    const Row& expected = kRows[row];
    QWidget* control = FormNamed(expected.form)->findChild<QWidget*>(expected.name);
    QVERIFY(control != nullptr);

    switch (expected.kind) {
      case Kind::Label:
        QVERIFY(qobject_cast<QLabel*>(control) != nullptr);
        break;
      case Kind::Edit: {
        auto* edit = qobject_cast<platform::ui::qt::LineEdit*>(control);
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
        QVERIFY(qobject_cast<platform::ui::qt::BevelLine*>(control) != nullptr);
        break;
    }
    QCOMPARE(control->geometry(), expected.bounds);
    if (expected.kind != Kind::Edit) QCOMPARE(TextOf(control), QString::fromUtf8(expected.text));
    QCOMPARE(control->toolTip(), QString::fromUtf8(expected.hint));
    QCOMPARE(control->focusPolicy() != Qt::NoFocus, expected.tabOrder >= 0);

    const QFont font = control->font();
    QCOMPARE(QFontInfo(font).family(), QString::fromLatin1(expected.font.family));
    QCOMPARE(font.pixelSize(), expected.font.pixels);
    QCOMPARE(font.bold(), expected.font.bold);
    QCOMPARE(font.italic(), expected.font.italic);
    QCOMPARE(font.underline(), expected.font.underline);
    const QPalette::ColorRole textRole = expected.kind == Kind::Edit     ? QPalette::Text
                                         : expected.kind == Kind::Button ? QPalette::ButtonText
                                                                         : QPalette::WindowText;
    if (expected.kind != Kind::Bevel) {
      QCOMPARE(control->palette().color(textRole), expected.font.color);
    }
  }

  // Every label's text, and every button's, is drawn whole inside its box in the
  // substitute font, with glyphs of that font (Cyrillic ones included), not a fallback's.
  void textsFitTheirBoxes_data() {
    QTest::addColumn<int>("row");
    for (int i = 0; i < int(std::size(kRows)); ++i) {
      if (kRows[i].kind != Kind::Label && kRows[i].kind != Kind::Button) continue;
      QTest::newRow(QByteArray(kRows[i].form).append('.').append(kRows[i].name)) << i;
    }
  }
  void textsFitTheirBoxes() {
    QFETCH(int, row);
    const Row& expected = kRows[row];
    QWidget* control = FormNamed(expected.form)->findChild<QWidget*>(expected.name);
    QVERIFY(control != nullptr);
    const QString text = TextOf(control);
    const QFontMetrics metrics(control->font());
    for (const QChar c : text) {
      if (!c.isSpace()) QVERIFY2(metrics.inFont(c), qPrintable(QStringLiteral("glyph ") + c));
    }
    const int room =
        expected.kind == Kind::Button ? expected.bounds.width() - 8 : expected.bounds.width();
    const QString visible = QString(text).remove(QRegularExpression(QStringLiteral("\\s+$")));
    QVERIFY2(metrics.horizontalAdvance(visible) <= room,
             qPrintable(QString::number(metrics.horizontalAdvance(visible))));
    if (expected.kind == Kind::Label) {
      // The ink, with the baseline where the label puts it, lies inside the box.
      const int indent = std::max(qobject_cast<QLabel*>(control)->indent(), 0);
      const QRect ink = metrics.tightBoundingRect(visible).translated(indent, metrics.ascent());
      QVERIFY2(QRect(QPoint(0, 0), expected.bounds.size()).contains(ink),
               qPrintable(QStringLiteral("ink %1,%2 %3x%4")
                              .arg(ink.x())
                              .arg(ink.y())
                              .arg(ink.width())
                              .arg(ink.height())));
    }
  }

  void windows_data() {
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QRect>("bounds");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<bool>("toolWindow");
    QTest::addColumn<QColor>("color");
    QTest::newRow("main") << "Form1"
                          << "Tamblet Ver 2.0 for Windows" << QRect(200, 108, 350, 226) << true
                          << false << SystemQColor(SystemColor::InactiveBorder);
    QTest::newRow("settings") << "Form2"
                              << "Настройка" << QRect(200, 213, 340, 146) << false << true
                              << SystemQColor(SystemColor::ButtonFace);
  }
  void windows() {
    QFETCH(QString, form);
    QFETCH(QString, caption);
    QFETCH(QRect, bounds);
    QFETCH(bool, visible);
    QFETCH(bool, toolWindow);
    QFETCH(QColor, color);
    QMainWindow* window = FormNamed(form);
    QCOMPARE(window->windowTitle(), caption);
    QCOMPARE(window->isVisible(), visible);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    // The offscreen desktop draws no frame: the outer bounds are the window's own.
    QCOMPARE(window->frameGeometry(), bounds);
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
    QCOMPARE(client->palette().color(QPalette::Window), color);
    QVERIFY(client->autoFillBackground());
  }

  // Tab goes round the form's controls in their order, from the first one, which has
  // the focus when the window is first activated.
  void tabOrder_data() {
    QTest::addColumn<QString>("form");
    QTest::addColumn<QStringList>("chain");
    QTest::newRow("main") << "Form1" << QStringList{"Button1", "Edit1", "Button2",
                                                    "Edit2",   "Edit3", "Button1"};
    QTest::newRow("settings") << "Form2" << QStringList{"Button1", "Edit2", "Button2",
                                                        "Button3", "Edit1", "Button1"};
  }
  void tabOrder() {
    QFETCH(QString, form);
    QFETCH(QStringList, chain);
    QMainWindow* window = FormNamed(form);
    window->show();
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    QCOMPARE(TabChain(window, int(chain.size())), chain);
  }

  // Smaller than its contents the window scrolls; larger, it shows more background. No
  // control moves or stretches, and the window sets no minimum size of its own.
  void resizingScrolls_data() { windows_data(); }
  void resizingScrolls() {
    QFETCH(QString, form);
    QMainWindow* window = FormNamed(form);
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
