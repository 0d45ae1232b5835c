// The platform layer on its own: edits that give bytes back, the open-file dialog's
// pattern matching and file list, and the error box of the application object.

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QListView>
#include <QPushButton>
#include <new>

#include "gui_support.h"
#include "platform/errors.h"
#include "ui/application.h"
#include "ui/open_dialog.h"
#include "ui/qt/text.h"
#include "ui/qt/widgets.h"

using namespace gui_test;
using ui::Application;
using ui::OpenDialog;
using ui::OpenOption;
using ui::qt::LineEdit;
using ui::qt::MatchesPattern;

// Checks the byte-keeping edit, the name patterns, the open-file dialog and the error box without
// the program's own windows. One Application, built in initTestCase, lives until cleanupTestCase
// and is shared by the tests between them. Table tests take their rows from the function of the
// same name ending in _data; the byte rows carry std::string, which Qt's test data can hold only
// once it is declared as a metatype here. The two modal tests queue their answer first, because
// the call that opens the dialog or box blocks, and compare what was gathered after it returns.
Q_DECLARE_METATYPE(std::string)

class PlatformUiTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    // Static storage keeps the arguments valid after this function returns, as application_
    // outlives it.
    static int argc = 1;
    static char name[] = "platform_ui_test";
    static char* argv[] = {name, nullptr};
    application_ = std::make_unique<Application>(
        argc, argv, ui::ProgramIdentity{name, "test.zuda.PlatformUiTest", "1.0", "qtbase_ru"});
    // The trailing blank counts: errorBox compares the box's caption with this exact title.
    application_->SetTitle("Tamblet ");
  }
  void cleanupTestCase() { application_.reset(); }

  void editGivesBytesBack_data() {
    QTest::addColumn<std::string>("bytes");
    QTest::newRow("ascii") << std::string("page.html");
    QTest::newRow("utf-8 cyrillic") << std::string("шаблоны.kvz");
    // These bytes are not valid UTF-8, so they come back intact only if the edit keeps them apart
    // from the text it shows.
    QTest::newRow("windows-1251 bytes") << std::string("\xF8\xE0\xE1\xEB\xEE\xED.kvz");
    // The explicit length 5 is needed: built from the literal alone, the string would end at the
    // zero byte as "a".
    QTest::newRow("zero byte and LF") << std::string("a\0b\nc", 5);
    // 0xD0 opens a two-byte UTF-8 sequence whose second byte is absent.
    QTest::newRow("truncated utf-8") << std::string("ab\xD0");
    // Longer than the 32767 characters a QLineEdit takes by default.
    QTest::newRow("100000 bytes") << std::string(100000, 'x');
  }
  void editGivesBytesBack() {
    QFETCH(std::string, bytes);
    LineEdit edit(nullptr);
    edit.SetBytes(bytes);
    QCOMPARE(edit.Bytes(), bytes);
    QCOMPARE(edit.text(), ui::qt::ToText(bytes));

    // Once the user types, the shown text is what counts, as UTF-8.
    edit.setFocus();
    // Puts the cursor behind the last character with nothing selected, so the typed letter is
    // appended: "page.html" becomes "page.htmlж".
    edit.end(false);
    QTest::sendKeyEvent(QTest::Click, &edit, Qt::Key(0x416), QStringLiteral("ж"), Qt::NoModifier);
    QCOMPARE(edit.Bytes(), ui::qt::ToBytes(ui::qt::ToText(bytes)) + "ж");
  }

  void editHasNoLengthLimit() {
    LineEdit edit(nullptr);
    const QString typed = QString(40000, QLatin1Char('y'));
    // Goes in through Qt's own insert rather than SetBytes; with QLineEdit's default limit of
    // 32767 the 40000 characters would be cut short.
    edit.insert(typed);
    QCOMPARE(edit.text().size(), typed.size());
    QCOMPARE(edit.Bytes(), std::string(40000, 'y'));
  }

  void patterns_data() {
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("matches");
    QTest::newRow("*.* with extension") << "*.*"
                                        << "page.html" << true;
    // "*.*" stands for every name, even one with no dot for the pattern's dot to meet.
    QTest::newRow("*.* without extension") << "*.*"
                                           << "README" << true;
    QTest::newRow("*.* hidden file") << "*.*"
                                     << ".profile" << true;
    QTest::newRow("upper pattern, lower name") << "*.KVZ"
                                               << "links.kvz" << true;
    QTest::newRow("lower pattern, upper name") << "*.kvz"
                                               << "LINKS.KVZ" << true;
    QTest::newRow("mixed case") << "*.KVZ"
                                << "Links.Kvz" << true;
    QTest::newRow("other extension") << "*.KVZ"
                                     << "links.txt" << false;
    // The pattern has to cover the whole name, not just a part of it.
    QTest::newRow("extension as a prefix") << "*.KVZ"
                                           << "links.kvz.bak" << false;
    // The dot is required here, unlike in "*.*" and "links.*".
    QTest::newRow("no extension") << "*.KVZ"
                                  << "kvz" << false;
    QTest::newRow("name.* without extension") << "links.*"
                                              << "LINKS" << true;
    QTest::newRow("question mark") << "a?c.txt"
                                   << "ABC.TXT" << true;
    QTest::newRow("cyrillic name") << "*.kvz"
                                   << "Ссылки.KVZ" << true;
    QTest::newRow("blank around") << " *.kvz "
                                  << "a.kvz" << true;
    QTest::newRow("empty pattern") << ""
                                   << "a.kvz" << false;
  }
  void patterns() {
    QFETCH(QString, pattern);
    QFETCH(QString, name);
    QFETCH(bool, matches);
    QCOMPARE(MatchesPattern(pattern, name), matches);
  }

  // The file list shows what the selected entry matches, without regard to case, and
  // follows the entry the user picks.
  void dialogListsMatchingFiles() {
    TempStartDir dir;
    for (const char* name : {"a.kvz", "B.KVZ", "c.txt", "noext"}) WriteBytes(dir.File(name), "");
    QDir().mkdir(QStringLiteral("folder"));

    OpenDialog dialog;
    dialog.SetFilter("Все файлы(*.*)|*.*|Файлы шаблонов (*.kvz)|*.KVZ");
    // Entries count from 1, so 2 selects the templates entry, as selectedFilter confirms below.
    dialog.SetFilterIndex(2);
    dialog.SetTitle("Выбор файла шаблонов");
    dialog.SetOptions(OpenOption::HideReadOnly | OpenOption::EnableSizing);

    QStringList shownFirst;
    QStringList shownAfterPick;
    QStringList filters;
    QString cancelText;
    QString selectedFilter;
    bool resizable = false;
    // Queued before Execute, which returns only once the dialog is closed; the lambda runs inside
    // the dialog's event loop and leaves its findings in the locals above.
    Later([&] {
      auto* fileDialog = WaitForModal<QFileDialog>();
      QVERIFY(fileDialog != nullptr);
      filters = fileDialog->nameFilters();
      // Qt's own texts in the interface's language.
      auto* buttons = fileDialog->findChild<QDialogButtonBox*>();
      QVERIFY(buttons != nullptr && buttons->button(QDialogButtonBox::Cancel) != nullptr);
      cancelText = buttons->button(QDialogButtonBox::Cancel)->text();
      selectedFilter = fileDialog->selectedNameFilter();
      resizable =
          fileDialog->isSizeGripEnabled() && fileDialog->minimumSize() != fileDialog->maximumSize();
      auto* list = fileDialog->findChild<QListView*>(QStringLiteral("listView"));
      QVERIFY(list != nullptr);
      const auto names = [list] {
        QStringList result;
        for (int row = 0; row < list->model()->rowCount(list->rootIndex()); ++row) {
          result << list->model()->index(row, 0, list->rootIndex()).data().toString();
        }
        // Makes the comparison independent of the view's order. QString sorts by character code,
        // so "B.KVZ" comes before "a.kvz".
        result.sort();
        return result;
      };
      // The list fills asynchronously, hence the wait. Three names are expected: a.kvz, B.KVZ and
      // the folder, which the pattern does not hide.
      QVERIFY(QTest::qWaitFor([&] { return names().size() == 3; }, 5000));
      shownFirst = names();
      auto* combo = fileDialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
      QVERIFY(combo != nullptr);
      combo->setFocus();
      // Moves from the second entry to the first, "*.*", which brings in c.txt and noext: five
      // names.
      QTest::keyClick(combo, Qt::Key_Up);
      QVERIFY(QTest::qWaitFor([&] { return names().size() == 5; }, 5000));
      shownAfterPick = names();
      // Ends the dialog as a cancel, so Execute gives false and FileName stays empty.
      fileDialog->reject();
    });
    QVERIFY(!dialog.Execute());

    QCOMPARE(filters, QStringList({"Все файлы(*.*)", "Файлы шаблонов (*.kvz)"}));
    QCOMPARE(selectedFilter, QStringLiteral("Файлы шаблонов (*.kvz)"));
    QCOMPARE(cancelText, QStringLiteral("Отмена"));
    QVERIFY(resizable);
    QCOMPARE(shownFirst, QStringList({"B.KVZ", "a.kvz", "folder"}));
    QCOMPARE(shownAfterPick, QStringList({"B.KVZ", "a.kvz", "c.txt", "folder", "noext"}));
    QCOMPARE(dialog.FileName(), std::string());
  }

  void errorBox_data() {
    // Selects the exception in errorBox's switch; 3 falls to its default, std::bad_alloc.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    QTest::newRow("file error gains a period") << 0 << "File not found.";
    QTest::newRow("message ending in ')' stays") << 1 << "Line number 9 is out of range (1 to 2)";
    QTest::newRow("message ending in '!' stays") << 2 << "Stop!";
    QTest::newRow("out of memory") << 3 << "Out of memory.";
  }
  // Call catches what a handler raises and shows it; the window that was active is active
  // again afterwards and the handler's caller goes on.
  void errorBox() {
    QFETCH(int, kind);
    QFETCH(QString, text);
    QWidget window;
    window.setWindowTitle(QStringLiteral("window"));
    window.show();
    window.activateWindow();
    // The window must really be active before the box opens, or the last check could not show that
    // activation returns to it.
    QVERIFY(QTest::qWaitForWindowActive(&window));

    BoxSeen seen;
    // Arranged ahead of Call, which does not come back until the box is dismissed.
    DismissNextBox(seen);
    bool after = false;
    application_->Call([kind] {
      switch (kind) {
        case 0:
          throw platform::InOutError(platform::codes::kFileNotFound);
        case 1:
          throw platform::Error("Line number 9 is out of range (1 to 2)");
        case 2:
          throw platform::ConvertError("Stop!");
        default:
          throw std::bad_alloc();
      }
    });
    // Reached only if Call returns normally; an exception escaping it would skip this line.
    after = true;

    QVERIFY(seen.shown);
    QCOMPARE(seen.text, text);
    QCOMPARE(seen.caption, QStringLiteral("Tamblet "));
    QCOMPARE(seen.icon, QMessageBox::Critical);
    QCOMPARE(seen.buttonCount, 1);
    QVERIFY(seen.okButton);
    QCOMPARE(seen.modality, Qt::ApplicationModal);
    QVERIFY(seen.modalWindow);
    QVERIFY(after);
    // Activation comes back through window-system events, so it is polled for rather than read
    // once.
    QTRY_COMPARE(QApplication::activeWindow(), &window);
  }

 private:
  std::unique_ptr<Application> application_;
};

QTEST_MAIN(PlatformUiTest)
#include "platform_ui_test.moc"
