// The settings window driven as a user would: saving (in the start-up directory, also
// after the dialog moved the current directory), cancelling and the close box (typed
// text stays, the file does not change), a failed save, the templates-file dialog, and
// keys that must press nothing.

#include <QComboBox>
#include <QFileDialog>

#include "app/kvz.h"
#include "app/setup.h"
#include "gui_support.h"

using namespace gui_test;

Q_DECLARE_METATYPE(std::string)

namespace {

const std::string kSaved = "links.kvz\r\n#";

void OpenSettings() {
  Form1->N2->Click();
  QVERIFY(Form2->Visible());
  Widget(Form2)->activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(Widget(Form2)));
}

}  // namespace

class SettingsWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    dir_ = std::make_unique<TempStartDir>();
    startDir_ = dir_->Path();
    WriteBytes("setup.ini", kSaved);
    program_ = std::make_unique<Program>();
    OpenSettings();
  }
  void cleanup() {
    program_.reset();
    dir_.reset();
  }

  // "Сохранить" writes exactly the two edits, whatever they hold, and hides the window.
  void save_data() {
    QTest::addColumn<QString>("templates");
    QTest::addColumn<QString>("end");
    QTest::addColumn<std::string>("file");
    QTest::newRow("one end character") << "new.kvz"
                                       << "$" << std::string("new.kvz\r\n$");
    QTest::newRow("several characters") << "a b.kvz"
                                        << "##" << std::string("a b.kvz\r\n##");
    QTest::newRow("empty end character") << "new.kvz"
                                         << "" << std::string("new.kvz\r\n");
    QTest::newRow("empty fields") << ""
                                  << "" << std::string("\r\n");
    QTest::newRow("cyrillic") << "ссылки.kvz"
                              << "ж" << std::string("ссылки.kvz\r\nж");
  }
  void save() {
    QFETCH(QString, templates);
    QFETCH(QString, end);
    QFETCH(std::string, file);
    BoxWatcher boxes;
    TypeInto(Form2->Edit1, templates);
    TypeInto(Form2->Edit2, end);
    QTest::mouseClick(Widget(Form2->Button2), Qt::LeftButton);
    QCOMPARE(boxes.Texts().join(" | "), QString());
    QCOMPARE(ReadBytes(startDir_ + "/setup.ini"), file);
    QVERIFY(!Form2->Visible());
    QVERIFY(Form1->Visible());
  }

  // Unedited bytes that are not UTF-8 are saved back unchanged.
  void saveKeepsForeignBytes() {
    program_.reset();
    const std::string foreign = "\xF1\xF1\xFB\xEB\xEA\xE8.kvz\r\n\xB9";
    WriteBytes("setup.ini", foreign);
    program_ = std::make_unique<Program>();
    OpenSettings();
    QTest::mouseClick(Widget(Form2->Button2), Qt::LeftButton);
    QCOMPARE(ReadBytes("setup.ini"), foreign);
  }

  // "Отмена" and the close box hide the window and keep what was typed, unsaved; the
  // next showing shows it again, and the run still reads the saved file.
  void cancelAndCloseKeepTypedText_data() {
    QTest::addColumn<bool>("closeBox");
    QTest::newRow("Отмена") << false;
    QTest::newRow("close box") << true;
  }
  void cancelAndCloseKeepTypedText() {
    QFETCH(bool, closeBox);
    TypeInto(Form2->Edit2, "%");
    if (closeBox) {
      Form2->Close();
    } else {
      QTest::mouseClick(Widget(Form2->Button3), Qt::LeftButton);
    }
    QVERIFY(!Form2->Visible());
    QVERIFY(Form1->Visible());
    QCOMPARE(ReadBytes("setup.ini"), kSaved);
    Form1->N2->Click();
    QVERIFY(Form2->Visible());
    QCOMPARE(Form2->Edit2->Text(), std::string("%"));
    QCOMPARE(Form2->Edit1->Text(), std::string("links.kvz"));
  }

  // A save that fails shows the box and leaves the window open with its texts.
  void failedSave() {
    QVERIFY(QFile::remove(QStringLiteral("setup.ini")));
    QVERIFY(QDir().mkdir(QStringLiteral("setup.ini")));
    TypeInto(Form2->Edit2, "!");
    BoxSeen seen;
    DismissNextBox(seen);
    QTest::mouseClick(Widget(Form2->Button2), Qt::LeftButton);
    QCOMPARE(seen.text, QStringLiteral("File access denied."));
    QVERIFY(Form2->Visible());
    QCOMPARE(Form2->Edit2->Text(), std::string("!"));
    QTRY_COMPARE(QApplication::activeWindow(), Widget(Form2));
  }

  // "Обзор...": the templates dialog with its two entries, the second selected afresh at
  // every showing; the confirmed name fills Edit1 and moves the current directory, and
  // the save still goes to the start-up directory.
  void chooseTemplatesFileAndSave() {
    QVERIFY(QDir().mkdir(QStringLiteral("other")));
    const std::string chosen = startDir_ + "/other/Links.KVZ";
    WriteBytes(chosen, "x\r\n#\r\n");

    DialogSeen first;
    AnswerNextDialog(first, QString::fromStdString(chosen));
    QTest::mouseClick(Widget(Form2->Button1), Qt::LeftButton);
    QVERIFY(first.shown);
    QCOMPARE(first.title, QStringLiteral("Выбор файла шаблонов"));
    QCOMPARE(first.filters, QStringList({"Все файлы(*.*)", "Файлы шаблонов (*.kvz)"}));
    QCOMPARE(first.selectedFilter, QStringLiteral("Файлы шаблонов (*.kvz)"));
    QCOMPARE(first.nameBox, QString());
    QCOMPARE(first.modality, Qt::ApplicationModal);
    QVERIFY(first.resizable);
    QCOMPARE(Form2->Edit1->Text(), chosen);
    QCOMPARE(CurrentDir(), startDir_ + "/other");

    // The user picks the first entry, then cancels: the next showing selects the
    // second entry again and starts at the confirmed name.
    DialogSeen second;
    second.whileShown = [] {
      auto* combo =
          QApplication::activeModalWidget()->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
      combo->setFocus();
      QTest::keyClick(combo, Qt::Key_Up);
    };
    AnswerNextDialog(second, QString());
    QTest::mouseClick(Widget(Form2->Button1), Qt::LeftButton);
    QCOMPARE(second.nameBox, QStringLiteral("Links.KVZ"));
    QCOMPARE(second.folder.toStdString(), startDir_ + "/other");
    QCOMPARE(Form2->Edit1->Text(), chosen);

    DialogSeen third;
    AnswerNextDialog(third, QString());
    QTest::mouseClick(Widget(Form2->Button1), Qt::LeftButton);
    QCOMPARE(third.selectedFilter, QStringLiteral("Файлы шаблонов (*.kvz)"));

    TypeInto(Form2->Edit2, "#");
    QTest::mouseClick(Widget(Form2->Button2), Qt::LeftButton);
    QCOMPARE(ReadBytes(startDir_ + "/setup.ini"), chosen + "\r\n#");
    QVERIFY(!Exists(startDir_ + "/other/setup.ini"));
  }

  // No default or cancel button: Enter saves nothing, Esc hides nothing.
  void enterAndEscapePressNothing() {
    TypeInto(Form2->Edit2, "$");
    for (QWidget* edit : {Widget(Form2->Edit1), Widget(Form2->Edit2)}) {
      edit->setFocus();
      QTest::keyClick(edit, Qt::Key_Return);
      QTest::keyClick(edit, Qt::Key_Enter);
      QTest::keyClick(edit, Qt::Key_Escape);
    }
    QCOMPARE(ReadBytes("setup.ini"), kSaved);
    QVERIFY(Form2->Visible());
  }

 private:
  std::unique_ptr<TempStartDir> dir_;
  std::string startDir_;
  std::unique_ptr<Program> program_;
};

QTEST_MAIN(SettingsWindowTest)
#include "settings_window_test.moc"
