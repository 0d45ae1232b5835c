// The whole entry, event loop included: the start-up sequence with and without a
// settings file, the main-window rule, and the menu driven from the keyboard.

#include <QMenu>
#include <QMenuBar>
#include <QTimer>

#include "app/Kvz_setup.h"
#include "app/kvz.h"
#include "app/setup.h"
#include "engine/run.h"
#include "gui_support.h"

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

// Counts the events of the given kinds that reach a widget while it lives.
class EventCounter : public QObject {
 public:
  EventCounter(QWidget* widget, std::initializer_list<QEvent::Type> types)
      : widget_(widget), types_(types) {
    widget_->installEventFilter(this);
  }
  ~EventCounter() override { widget_->removeEventFilter(this); }
  int Count() const { return count_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == widget_ && types_.contains(event->type())) ++count_;
    return false;
  }

 private:
  QWidget* widget_;
  QList<QEvent::Type> types_;
  int count_ = 0;
};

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
  // No settings file: one box at start-up says so, with the main window on screen;
  // afterwards the settings window's edits are empty and the program goes on normally.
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
    QString caption;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    Qt::WindowModality modality = Qt::NonModal;
    bool mainShownUnderBox = false;
    bool settingsHiddenUnderBox = false;
    auto startBoxes = std::make_unique<BoxWatcher>([&](QMessageBox& box) {
      caption = box.windowTitle();
      icon = box.icon();
      modality = box.windowModality();
      mainShownUnderBox = Form1 != nullptr && Form1->Visible();
      settingsHiddenUnderBox = Form2 != nullptr && !Form2->Visible();
    });
    QStringList atStart;
    std::string startDir;
    std::string edits = "<not seen>";
    bool mainShownAfter = false;
    BoxSeen secondBox;
    InEventLoop([&] {
      atStart = startBoxes->Texts();
      startBoxes.reset();
      startDir = engine::StartDir.value_or("<none>");
      edits = Form2->Edit1->Text() + "|" + Form2->Edit2->Text();
      mainShownAfter = Form1->Visible() && !Form2->Visible();
      // A run still fails the same way until settings are saved.
      DismissNextBox(secondBox);
      QTest::mouseClick(Widget(Form1->Button1), Qt::LeftButton);
      Form1->Close();
    });
    QCOMPARE(RunEntry(), 0);

    QCOMPARE(atStart, QStringList{QStringLiteral("File not found.")});
    QCOMPARE(caption, QStringLiteral("Tamblet "));
    QCOMPARE(icon, QMessageBox::Critical);
    QCOMPARE(modality, Qt::ApplicationModal);
    QVERIFY(mainShownUnderBox);
    QVERIFY(settingsHiddenUnderBox);
    QCOMPARE(startDir, expectedStartDir);
    QCOMPARE(edits, std::string("|"));
    QVERIFY(mainShownAfter);
    QCOMPARE(secondBox.text, QStringLiteral("File not found."));
    QVERIFY(Form1 == nullptr && Form2 == nullptr);
  }

  // Started in a folder removed since: one box at start-up says the settings cannot be
  // kept, and the settings window, which has no settings file to read, stays empty; a
  // run then fails as without settings, and "Сохранить" is refused with the settings
  // window left open. Nothing goes to the root's setup.ini, where an empty StartDir would
  // put it.
  void inARemovedFolder() {
    if (Exists("/setup.ini")) QSKIP("/setup.ini exists on this machine");
    TempStartDir dir;
    QVERIFY(QDir().mkdir(QStringLiteral("gone")));
    QVERIFY(QDir::setCurrent(QStringLiteral("gone")));
    QVERIFY(QDir(QString::fromStdString(dir.Path())).rmdir(QStringLiteral("gone")));
    auto startBoxes = std::make_unique<BoxWatcher>();
    QStringList atStart;
    bool hasStartDir = true;
    std::string edits = "<not seen>";
    BoxSeen atRun, atSave;
    bool settingsOpenAfterSave = false;
    InEventLoop([&] {
      atStart = startBoxes->Texts();
      startBoxes.reset();
      hasStartDir = engine::StartDir.has_value();
      edits = Form2->Edit1->Text() + "|" + Form2->Edit2->Text();
      DismissNextBox(atRun);
      QTest::mouseClick(Widget(Form1->Button1), Qt::LeftButton);
      Form1->N2->Click();
      TypeInto(Form2->Edit1, QStringLiteral("links.kvz"));
      TypeInto(Form2->Edit2, QStringLiteral("#"));
      DismissNextBox(atSave);
      QTest::mouseClick(Widget(Form2->Button2), Qt::LeftButton);
      settingsOpenAfterSave = Form2->Visible();
      Form1->Close();
    });
    QCOMPARE(RunEntry(), 0);

    QCOMPARE(atStart,
             QStringList{QStringLiteral(
                 "The start-up folder no longer exists, so the settings cannot be kept.")});
    QVERIFY(!hasStartDir);
    QCOMPARE(edits, std::string("|"));
    QCOMPARE(atRun.text, QStringLiteral("File not found."));
    QCOMPARE(atSave.text,
             QStringLiteral("The settings cannot be saved: the program has no name for the folder "
                            "it was started in; start it in another folder to keep them."));
    QVERIFY(settingsOpenAfterSave);
    QVERIFY(!Exists("/setup.ini"));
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
    WriteBytes("setup.ini", file);
    BoxWatcher boxes;
    std::string shown;
    InEventLoop([&] {
      shown = Form2->Edit1->Text() + "|" + Form2->Edit2->Text();
      Form1->Close();
    });
    QCOMPARE(RunEntry(), 0);
    QCOMPARE(boxes.Texts().join(" | "), QString());
    QCOMPARE(shown, edits);
  }

  // The main window ends the program however it is closed, with the settings window
  // shown; the settings window's close box ends nothing: the loop still runs a later
  // event, a timer's, which it would not once it had been told to end.
  void mainWindowRule_data() {
    QTest::addColumn<int>("way");
    QTest::newRow("close box, settings shown") << 0;
    QTest::newRow("menu Exit, settings shown") << 1;
    QTest::newRow("menu Exit by keyboard, settings shown") << 2;
  }
  void mainWindowRule() {
    QFETCH(int, way);
    TempStartDir dir;
    WriteSettings("links.kvz", "#");
    bool settingsShown = false;
    bool stillRunningAfterSettingsClosed = false;
    bool shownAtTheEnd = false;
    InEventLoop([&] {
      Form1->N2->Click();
      settingsShown = Form2->Visible();
      Form2->Close();
      QTimer::singleShot(20, qApp, [&] {
        stillRunningAfterSettingsClosed = Form1->Visible() && !Form2->Visible();
        Form1->N2->Click();
        shownAtTheEnd = Form2->Visible();
        if (way == 0) Form1->Close();
        if (way == 1) Form1->N4->Click();
        if (way == 2) {
          Widget(Form1)->activateWindow();
          QVERIFY(QTest::qWaitForWindowActive(Widget(Form1)));
          ChooseFromMenu(Widget(Form1), QChar(0x41E), QChar(0x412));  // Alt+О, В
        }
      });
    });
    QCOMPARE(RunEntry(), 0);
    QVERIFY(settingsShown);
    QVERIFY(stillRunningAfterSettingsClosed);
    QVERIFY(shownAtTheEnd);
  }

  // "&Настройка" from the keyboard shows the settings window, active; choosing it again while it
  // is shown leaves it as it is: neither raised over the main window nor activated. A
  // raise is told to the window at once; an activation comes through the window system's
  // queue, so another window is activated after the choice, and once that has reached
  // it, an activation of the settings window would have come before.
  void settingsFromKeyboard() {
    TempStartDir dir;
    WriteSettings("links.kvz", "#");
    bool shown = false;
    bool stillShown = false;
    int raisedOrActivated = -1;
    InEventLoop([&] {
      Widget(Form1)->activateWindow();
      QVERIFY(QTest::qWaitForWindowActive(Widget(Form1)));
      ChooseFromMenu(Widget(Form1), QChar(0x41E), QChar(0x41D));  // Alt+О, Н
      QVERIFY(QTest::qWaitForWindowActive(Widget(Form2)));
      shown = Form2->Visible();
      Widget(Form1)->activateWindow();
      QVERIFY(QTest::qWaitForWindowActive(Widget(Form1)));
      const EventCounter settings(Widget(Form2), {QEvent::ZOrderChange, QEvent::WindowActivate});
      ChooseFromMenu(Widget(Form1), QChar(0x41E), QChar(0x41D));
      QTRY_VERIFY(QApplication::activePopupWidget() == nullptr);
      QWidget later;
      later.show();
      later.activateWindow();
      QVERIFY(QTest::qWaitForWindowActive(&later));
      raisedOrActivated = settings.Count();
      stillShown = Form2->Visible();
      Form1->Close();
    });
    QCOMPARE(RunEntry(), 0);
    QVERIFY(shown);
    QVERIFY(stillShown);
    QCOMPARE(raisedOrActivated, 0);
  }
};

QTEST_MAIN(StartupTest)
#include "startup_test.moc"
