// The main window driven as a user would: a full run from its fields and button with
// the pages checked byte for byte, failing runs and their box with its two lines, the
// source-file dialog with its remembered name and the move of the current directory, and
// keys that must press nothing.

#include <QAbstractItemView>
#include <QCompleter>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <cerrno>
#include <cstdlib>

#include "app/kvz.h"
#include "app/setup.h"
#include "engine/run.h"
#include "gui_support.h"
#include "platform/native_text.h"
#include "platform/page_lock.h"

using namespace gui_test;

Q_DECLARE_METATYPE(std::string)

namespace {

const std::string kSource = "<html>\r\n<body>\r\n</body>\r\n</html>\r\n";
const std::string kTemplates = "<a href=1>\r\n<a href=2>\r\n#\r\n<b>\r\n#\r\n";

void FillFields(const QString& source, const QString& line, const QString& base) {
  TypeInto(Form1->Edit1, source);
  TypeInto(Form1->Edit2, line);
  TypeInto(Form1->Edit3, base);
}

// Presses "Размножить" with the fields given and reads the box the run brings.
BoxSeen PressAndReadTheBox(const QString& source, const QString& line, const QString& base) {
  FillFields(source, line, base);
  BoxSeen seen;
  DismissNextBox(seen);
  QTest::mouseClick(Widget(Form1->Button1), Qt::LeftButton);
  return seen;
}

}  // namespace

class MainWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    dir_ = std::make_unique<TempStartDir>();
    WriteBytes("page.html", kSource);
    WriteBytes("links.kvz", kTemplates);
    WriteSettings("links.kvz", "#");
    program_ = std::make_unique<Program>();
    Widget(Form1)->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(Widget(Form1)));
  }
  void cleanup() {
    program_.reset();
    dir_.reset();
  }

  void fullRun() {
    BoxWatcher boxes;
    FillFields("page.html", "3", "стр");
    QTest::mouseClick(Widget(Form1->Button1), Qt::LeftButton);
    QCOMPARE(boxes.Texts().join(" | "), QString());
    QCOMPARE(ReadBytes("стр1.html"),
             std::string("<html>\r\n<body>\r\n<a href=1>\r\n<a href=2>\r\n</body>\r\n</html>\r\n"));
    QCOMPARE(ReadBytes("стр2.html"),
             std::string("<html>\r\n<body>\r\n<b>\r\n</body>\r\n</html>\r\n"));
    QVERIFY(!Exists("стр3.html"));
    QCOMPARE(QApplication::overrideCursor(), nullptr);
  }

  // Each row: the file removed first (none), the three fields, the box's text and its
  // second line, where %1 stands for the system's words for the row's errno and %2 for
  // the start-up folder.
  void failingRun_data() {
    QTest::addColumn<QString>("removed");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("detail");
    QTest::addColumn<int>("systemError");
    QTest::newRow("no settings file")
        << "setup.ini"
        << "page.html"
        << "abc"
        << "out"
        << "File not found."
        << "Файл настроек «%2/setup.ini» не найден; его создаёт «&Опции» → «&Настройка» → "
           "«Сохранить»."
        << 0;
    QTest::newRow("bad line number") << ""
                                     << "page.html"
                                     << "3 "
                                     << "out"
                                     << "'3 ' is not a valid integer value."
                                     << "" << 0;
    QTest::newRow("empty line number") << ""
                                       << "page.html"
                                       << ""
                                       << "out"
                                       << "'' is not a valid integer value."
                                       << "" << 0;
    QTest::newRow("missing source") << ""
                                    << "none.html"
                                    << "1"
                                    << "out"
                                    << "File not found."
                                    << "Файл «none.html»: %1." << ENOENT;
    QTest::newRow("missing templates file") << "links.kvz"
                                            << "page.html"
                                            << "1"
                                            << "out"
                                            << "File not found."
                                            << "Файл «links.kvz»: %1." << ENOENT;
    QTest::newRow("a folder as the source")
        << ""
        << "folder"
        << "1"
        << "out"
        << "File access denied."
        << "Файл «folder»: Это не обычный файл: папка, устройство или канал." << 0;
    QTest::newRow("line beyond the source") << ""
                                            << "page.html"
                                            << "9"
                                            << "out"
                                            << "Line number 9 is out of range (1 to 4)"
                                            << "" << 0;
    QTest::newRow("missing output folder") << ""
                                           << "page.html"
                                           << "1"
                                           << "nowhere/out"
                                           << "Invalid filename."
                                           << "Файл «nowhere/out1.html»: %1." << ENOENT;
  }
  // The box shows the error and, below it, the file and why; afterwards the main window
  // is active again with its fields.
  void failingRun() {
    QFETCH(QString, removed);
    QFETCH(QString, source);
    QFETCH(QString, line);
    QFETCH(QString, base);
    QFETCH(QString, text);
    QFETCH(QString, detail);
    QFETCH(int, systemError);
    QVERIFY(QDir().mkdir(QStringLiteral("folder")));
    if (!removed.isEmpty()) QVERIFY(QFile::remove(removed));
    const BoxSeen seen = PressAndReadTheBox(source, line, base);
    QVERIFY(seen.shown);
    QCOMPARE(seen.text, text);
    if (systemError != 0) {
      detail = detail.arg(QString::fromStdString(platform::UserSystemErrorText(systemError)));
    }
    if (detail.contains(QStringLiteral("%2"))) {
      detail = detail.arg(QString::fromStdString(engine::StartDir.value_or("")));
    }
    QCOMPARE(seen.detail, detail);
    QVERIFY2(seen.detailUnwrappedOrWidest, "the box does not grow with its second line");
    QCOMPARE(seen.caption, QStringLiteral("Tamblet "));
    QVERIFY(!Exists("out1.html"));
    QCOMPARE(QApplication::overrideCursor(), nullptr);
    QTRY_COMPARE(QApplication::activeWindow(), Widget(Form1));
    QCOMPARE(Widget(Form1->Edit1)->text() + "|" + Widget(Form1->Edit2)->text() + "|" +
                 Widget(Form1->Edit3)->text(),
             source + "|" + line + "|" + base);
  }

  // A page another run is writing: the box says so, in the program's words.
  void pageHeldByAnotherRun() {
    platform::PageLock other;
    other.Take("out1.html");
    const BoxSeen seen = PressAndReadTheBox("page.html", "1", "out");
    QVERIFY(seen.shown);
    QCOMPARE(seen.text, QStringLiteral("I/O error 33."));
    QCOMPARE(
        seen.detail,
        QStringLiteral("Файл «out1.html»: Другой запуск программы сейчас пишет эту страницу."));
  }

  // A full disk: the page's name and the system's words for it. A small file system of
  // its own, where the test may mount one (as root); skipped elsewhere.
  void fullDisk() {
    QVERIFY(QDir().mkdir(QStringLiteral("small")));
    if (std::system("mount -t tmpfs -o size=16k tmpfs small 2>/dev/null") != 0) {
      QSKIP("no file system can be mounted here");
    }
    struct Unmount {
      ~Unmount() { [[maybe_unused]] const int status = std::system("umount small"); }
    } unmount;
    WriteBytes("big.html", std::string(64 * 1024, 'x') + "\r\nend\r\n");
    const BoxSeen seen = PressAndReadTheBox("big.html", "1", "small/out");
    QVERIFY(seen.shown);
    QCOMPARE(seen.text, QStringLiteral("I/O error 112."));
    QCOMPARE(seen.detail, QStringLiteral("Файл «small/out1.html»: ") +
                              QString::fromStdString(platform::UserSystemErrorText(ENOSPC)) + ".");
  }

  // A run that read a file of LF lines tells so once, after the run, in one warning box
  // that names each such file: after a run that wrote its pages, and after the error box
  // of one that failed. Files of CR LF lines bring no box (fullRun). A name is shown as
  // the error box shows it, a control character escaped.
  void lfFilesBringAWarning_data() {
    QTest::addColumn<std::string>("source");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<QString>("names");
    QTest::newRow("a run that writes its page")
        << std::string("lf.html") << "1" << QStringList{"warning"}
        << QStringLiteral("«lf.html»\n«lf.kvz»\n");
    // The run stops before it reads the templates file.
    QTest::newRow("a run that fails")
        << std::string("lf.html") << "2"
        << QStringList{"Line number 2 is out of range (1 to 1)", "warning"}
        << QStringLiteral(":\n«lf.html»\nПрограмма");
    QTest::newRow("a name with a tab") << std::string("l\tf.html") << "1" << QStringList{"warning"}
                                       << QStringLiteral("«l\\tf.html»\n«lf.kvz»\n");
  }
  void lfFilesBringAWarning() {
    QFETCH(std::string, source);
    QFETCH(QString, line);
    QFETCH(QStringList, boxes);
    QFETCH(QString, names);
    WriteBytes(source, "<p>\n</p>\n");
    WriteBytes("lf.kvz", "A\n#\nB\n");
    WriteSettings("lf.kvz", "#");
    BoxWatcher watcher;
    FillFields("", line, "out");
    Form1->Edit1->SetText(source);  // a tab typed would move the focus
    QTest::mouseClick(Widget(Form1->Button1), Qt::LeftButton);
    QTRY_COMPARE(watcher.Texts().size(), boxes.size());
    const QString warning = watcher.Texts().constLast();
    QVERIFY2(warning.contains(names), qPrintable(warning));
    QVERIFY2(warning.contains(QStringLiteral("CR LF")), qPrintable(warning));
    QVERIFY2(warning.contains(QStringLiteral("unix2dos")), qPrintable(warning));
    QVERIFY2(warning.contains(QStringLiteral("tamblet-run --lf-lines")), qPrintable(warning));
    QCOMPARE(watcher.Icons().constLast(), QMessageBox::Warning);
    if (boxes.size() == 2) {
      QCOMPARE(watcher.Texts().constFirst(), boxes.constFirst());
      QCOMPARE(watcher.Icons().constFirst(), QMessageBox::Critical);
    } else {
      // The pages are as the rule makes them: each file one line.
      QCOMPARE(ReadBytes("out1.html"), std::string("A\n#\nB\n\r\n<p>\n</p>\n\r\n"));
    }
  }

  // "Обзор..." fills Edit1 with the confirmed full name and moves the current directory
  // to its folder, so that a relative base name writes beside the chosen source; the
  // next showing starts at that name; cancelling changes nothing.
  void chooseSourceFile() {
    const std::string startDir = CurrentDir();
    QVERIFY(QDir().mkdir(QStringLiteral("site")));
    const std::string chosen = startDir + "/site/page.html";
    WriteBytes(chosen, kSource);

    DialogSeen first;
    AnswerNextDialog(first, QString::fromStdString(chosen));
    QTest::mouseClick(Widget(Form1->Button2), Qt::LeftButton);
    QVERIFY(first.shown);
    QCOMPARE(first.title, QStringLiteral("Выбор исходного файла"));
    QCOMPARE(first.filters, QStringList{"Все файлы(*.*)"});
    QCOMPARE(first.selectedFilter, QStringLiteral("Все файлы(*.*)"));
    QCOMPARE(first.nameBox, QString());
    QCOMPARE(first.folder.toStdString(), startDir);
    QCOMPARE(first.modality, Qt::ApplicationModal);
    QVERIFY(first.resizable);
    QCOMPARE(Form1->Edit1->Text(), chosen);
    QCOMPARE(CurrentDir(), startDir + "/site");

    // A run with a relative base name writes beside the chosen source; the settings
    // still come from the start-up directory.
    WriteBytes(startDir + "/links.kvz", "<x>\r\n#\r\n");
    WriteBytes(startDir + "/setup.ini", "../links.kvz\r\n#");
    FillFields(QString::fromStdString(chosen), "2", "out");
    BoxWatcher boxes;
    QTest::mouseClick(Widget(Form1->Button1), Qt::LeftButton);
    QCOMPARE(boxes.Texts().join(" | "), QString());
    QCOMPARE(ReadBytes(startDir + "/site/out1.html"),
             std::string("<html>\r\n<x>\r\n<body>\r\n</body>\r\n</html>\r\n"));
    QCOMPARE(engine::StartDir.value_or("<none>"), startDir);

    TypeInto(Form1->Edit1, "typed.html");
    DialogSeen second;
    AnswerNextDialog(second, QString());
    QTest::mouseClick(Widget(Form1->Button2), Qt::LeftButton);
    QVERIFY(second.shown);
    QCOMPARE(second.nameBox, QStringLiteral("page.html"));
    QCOMPARE(second.folder.toStdString(), startDir + "/site");
    QCOMPARE(second.title, QStringLiteral("Выбор исходного файла"));
    QCOMPARE(Form1->Edit1->Text(), std::string("typed.html"));

    // The named file need not exist.
    DialogSeen third;
    AnswerNextDialog(third, QString::fromStdString(startDir + "/new.html"));
    QTest::mouseClick(Widget(Form1->Button2), Qt::LeftButton);
    QCOMPARE(Form1->Edit1->Text(), startDir + "/new.html");
    QCOMPARE(CurrentDir(), startDir);
  }

  // No button is a default or cancel button: Enter and Esc in the fields press nothing.
  void enterAndEscapePressNothing() {
    BoxWatcher boxes;
    FillFields("page.html", "1", "out");
    for (QWidget* edit : {Widget(Form1->Edit1), Widget(Form1->Edit2), Widget(Form1->Edit3)}) {
      edit->setFocus();
      QTest::keyClick(edit, Qt::Key_Return);
      QTest::keyClick(edit, Qt::Key_Enter);
      QTest::keyClick(edit, Qt::Key_Escape);
    }
    // What the keys posted, a click or a box, is handled before the later event.
    QVERIFY(HandlePostedEvents());
    QVERIFY(!Exists("out1.html"));
    QCOMPARE(boxes.Texts().join(" | "), QString());
    QVERIFY(Form1->Visible());
  }

 private:
  std::unique_ptr<TempStartDir> dir_;
  std::unique_ptr<Program> program_;
};

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
