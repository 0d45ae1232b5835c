// The whole entry, event loop included: the start-up sequence with and without a
// settings file, the main-window rule, and the menu driven from the keyboard.

#include <QMenu>
#include <QMenuBar>
#include <QTimer>

#include "app/Kvz_setup.h"
#include "app/kvz.h"
#include "gui_support.h"
#include "settings/setup.h"

using namespace gui_test;

Q_DECLARE_METATYPE(std::string)

namespace {

// Runs the entry; loops that do not end within 10 s are ended with code 99.
int RunEntry() {
  static int argc = 1;
  static char name[] = "tamblet";
  static char* argv[] = {name, nullptr};
  QTimer watchdog;
  QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(99); });
  watchdog.start(10000);
  return KvzSetup(argc, argv);
}

// Presses Alt+letter in window, then letter in the menu that opens.
void ChooseFromMenu(QWidget* window, QChar menuLetter, QChar itemLetter) {
  QTest::sendKeyEvent(QTest::Click, window, Qt::Key(menuLetter.toUpper().unicode()),
                      QString(menuLetter), Qt::AltModifier);
  QMenu* menu = nullptr;
  const bool opened = QTest::qWaitFor([&menu] {
    menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    return menu != nullptr;
  });
  QVERIFY(opened);
  QTest::sendKeyEvent(QTest::Click, menu, Qt::Key(itemLetter.toUpper().unicode()),
                      QString(itemLetter), Qt::NoModifier);
}

}  // namespace

class StartupTest : public QObject {
  Q_OBJECT

 private slots:
  // No settings file: the main window is on screen when the box says so; afterwards
  // the settings window's edits are empty and the program goes on normally.
  void withoutSettingsFile_data() {
    QTest::addColumn<bool>("fromRoot");
    QTest::newRow("temporary folder") << false;
    QTest::newRow("root folder") << true;
  }
  void withoutSettingsFile() {
    QFETCH(bool, fromRoot);
    TempStartDir dir;
    std::string expectedStartDir = dir.Path();
    if (fromRoot) {
      if (Exists("/setup.ini")) QSKIP("/setup.ini exists on this machine");
      QDir::setCurrent(QStringLiteral("/"));
      expectedStartDir = "";
    }
    BoxSeen seen;
    bool mainShownUnderBox = false;
    bool settingsHiddenUnderBox = false;
    seen.whileShown = [&] {
      mainShownUnderBox = Form1 != nullptr && Form1->isVisible();
      settingsHiddenUnderBox = Form2 != nullptr && !Form2->isVisible();
    };
    DismissNextBox(seen);
    std::string startDir;
    std::string edits = "<not seen>";
    bool mainShownAfter = false;
    BoxSeen secondBox;
    InEventLoop([&] {
      startDir = StartDir;
      edits = Form2->Edit1->Text() + "|" + Form2->Edit2->Text();
      mainShownAfter = Form1->isVisible() && !Form2->isVisible();
      // A run still fails the same way until settings are saved.
      DismissNextBox(secondBox);
      QTest::mouseClick(Form1->Button1, Qt::LeftButton);
      Form1->close();
    });
    QCOMPARE(RunEntry(), 0);

    QVERIFY(seen.shown);
    QCOMPARE(seen.text, QStringLiteral("File not found."));
    QCOMPARE(seen.caption, QStringLiteral("Tamblet "));
    QCOMPARE(seen.icon, QMessageBox::Critical);
    QCOMPARE(seen.modality, Qt::ApplicationModal);
    QVERIFY(mainShownUnderBox);
    QVERIFY(settingsHiddenUnderBox);
    QCOMPARE(startDir, expectedStartDir);
    QCOMPARE(edits, std::string("|"));
    QVERIFY(mainShownAfter);
    QCOMPARE(secondBox.text, QStringLiteral("File not found."));
    QVERIFY(Form1 == nullptr && Form2 == nullptr);
  }

  // With a settings file no box appears, and the settings window holds line 1 and line 2.
  void withSettingsFile_data() {
    QTest::addColumn<std::string>("file");
    QTest::addColumn<std::string>("edits");
    QTest::newRow("two lines") << std::string("links.kvz\r\n#") << std::string("links.kvz|#");
    QTest::newRow("end text of several characters")
        << std::string("a b/шаблоны.kvz\r\n##x") << std::string("a b/шаблоны.kvz|##x");
    QTest::newRow("empty second line") << std::string("links.kvz\r\n") << std::string("links.kvz|");
    QTest::newRow("third line ignored") << std::string("t\r\n$\r\nmore") << std::string("t|$");
    QTest::newRow("empty file") << std::string() << std::string("|");
    QTest::newRow("LF breaks make one line") << std::string("t\n$") << std::string("t\n$|");
    QTest::newRow("windows-1251 name") << std::string("\xF1\xF1\xFB\xEB\xEA\xE8\r\n#")
                                       << std::string("\xF1\xF1\xFB\xEB\xEA\xE8|#");
  }
  void withSettingsFile() {
    QFETCH(std::string, file);
    QFETCH(std::string, edits);
    TempStartDir dir;
    WriteFile("setup.ini", file);
    BoxWatcher boxes;
    std::string shown;
    InEventLoop([&] {
      shown = Form2->Edit1->Text() + "|" + Form2->Edit2->Text();
      Form1->close();
    });
    QCOMPARE(RunEntry(), 0);
    QCOMPARE(boxes.Texts().join(" | "), QString());
    QCOMPARE(shown, edits);
  }

  // The main window ends the program however it is closed, with the settings window shown
  // or not; the settings window's close box ends nothing.
  void mainWindowRule_data() {
    QTest::addColumn<int>("way");
    QTest::newRow("close box, settings shown") << 0;
    QTest::newRow("menu Exit, settings shown") << 1;
    QTest::newRow("menu Exit by keyboard") << 2;
  }
  void mainWindowRule() {
    QFETCH(int, way);
    TempStartDir dir;
    WriteSettings("links.kvz", "#");
    bool settingsShown = false;
    bool stillRunningAfterSettingsClosed = false;
    InEventLoop([&] {
      if (way != 2) {
        Form1->N2->trigger();
        settingsShown = Form2->isVisible();
        Form2->close();
        QTest::qWait(20);
        stillRunningAfterSettingsClosed = Form1->isVisible() && !Form2->isVisible();
        Form1->N2->trigger();
        QVERIFY(Form2->isVisible());
      } else {
        settingsShown = stillRunningAfterSettingsClosed = true;
      }
      if (way == 0) Form1->close();
      if (way == 1) Form1->N4->trigger();
      if (way == 2) {
        Form1->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(Form1));
        ChooseFromMenu(Form1, QChar(0x41E), QChar(0x412));  // Alt+О, В
      }
    });
    QCOMPARE(RunEntry(), 0);
    QVERIFY(settingsShown);
    QVERIFY(stillRunningAfterSettingsClosed);
  }

  // "&Настройка" from the keyboard shows the settings window; choosing it again while it
  // is shown leaves it as it is.
  void settingsFromKeyboard() {
    TempStartDir dir;
    WriteSettings("links.kvz", "#");
    bool shown = false;
    bool stillShown = false;
    InEventLoop([&] {
      Form1->activateWindow();
      QVERIFY(QTest::qWaitForWindowActive(Form1));
      ChooseFromMenu(Form1, QChar(0x41E), QChar(0x41D));  // Alt+О, Н
      QTRY_VERIFY(Form2->isVisible());
      shown = true;
      Form1->activateWindow();
      QVERIFY(QTest::qWaitForWindowActive(Form1));
      ChooseFromMenu(Form1, QChar(0x41E), QChar(0x41D));
      stillShown = Form2->isVisible() && QApplication::activeWindow() == Form1;
      Form1->close();
    });
    QCOMPARE(RunEntry(), 0);
    QVERIFY(shown);
    QVERIFY(stillShown);
  }
};

QTEST_MAIN(StartupTest)
#include "startup_test.moc"
