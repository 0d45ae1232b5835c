// A long run from the main window, driven as a user would: while it goes on the wait
// cursor shows and nothing else starts; closing the main window stops it and ends the
// event loop, with no box.

#include "platform/ui/long_run.h"

#include <QAction>
#include <QTimer>
#include <string>

#include "app/kvz.h"
#include "app/setup.h"
#include "gui_support.h"
#include "platform/ui/application.h"

using namespace gui_test;

namespace {

constexpr int kPages = 3000;
constexpr int kLines = 40;

// Page k of the batch, run with line 2: s1, "<a k>", s2, ..., s40.
std::string Page(int k) {
  std::string page = "s1\r\n<a " + std::to_string(k) + ">\r\n";
  for (int i = 2; i <= kLines; ++i) page += "s" + std::to_string(i) + "\r\n";
  return page;
}

std::string PageName(int k) { return "out" + std::to_string(k) + ".html"; }

// Runs step every millisecond from the event loop (the run's, while one goes on) until
// page 3 is on disk, then once.
void OnceAtPage3(std::function<void()> step) {
  auto* timer = new QTimer(qApp);
  QObject::connect(timer, &QTimer::timeout, [timer, step = std::move(step)] {
    if (!Exists(PageName(3))) return;
    timer->stop();
    timer->deleteLater();
    step();
  });
  timer->start(1);
}

}  // namespace

class LongRunTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    dir_ = std::make_unique<TempStartDir>();
    std::string source;
    for (int i = 1; i <= kLines; ++i) source += "s" + std::to_string(i) + "\r\n";
    WriteBytes("page.html", source);
    std::string templates;
    for (int k = 1; k <= kPages; ++k) templates += "<a " + std::to_string(k) + ">\r\n#\r\n";
    WriteBytes("links.kvz", templates);
    WriteSettings("links.kvz", "#");
    program_ = std::make_unique<Program>();
    TypeInto(Form1->Edit1, "page.html");
    TypeInto(Form1->Edit2, "2");
    TypeInto(Form1->Edit3, "out");
  }
  void cleanup() {
    program_.reset();
    dir_.reset();
  }

  // The wait cursor shows while the run goes on; a second click on "Размножить",
  // "&Настройка" and the settings window's "Сохранить" start nothing (page 1, overwritten
  // meanwhile, is not written again); the other pages are the series.
  void nothingElseStartsDuringARun() {
    BoxWatcher boxes;
    bool during = false;
    Qt::CursorShape cursor = Qt::ArrowCursor;
    OnceAtPage3([&] {
      during = platform::ui::RunGoingOn();
      if (QApplication::overrideCursor() != nullptr)
        cursor = QApplication::overrideCursor()->shape();
      WriteBytes(PageName(1), "not again");
      QTest::mouseClick(Widget(Form1->Button1), Qt::LeftButton);
      Action(Form1->N2)->trigger();
      Form2->Edit2->SetText("$");
      QTest::mouseClick(Widget(Form2->Button2), Qt::LeftButton);
    });
    QTest::mouseClick(Widget(Form1->Button1), Qt::LeftButton);
    QVERIFY2(during, "the run was over before the checks");
    QCOMPARE(cursor, Qt::WaitCursor);
    QCOMPARE(QApplication::overrideCursor(), nullptr);
    QVERIFY(!platform::ui::RunGoingOn());
    QVERIFY(!Form2->Visible());
    QCOMPARE(ReadBytes("setup.ini"), std::string("links.kvz\r\n#"));
    QCOMPARE(ReadBytes(PageName(1)), std::string("not again"));
    for (int k = 2; k <= kPages; ++k) {
      if (ReadBytes(PageName(k)) != Page(k)) QFAIL(("page " + std::to_string(k)).c_str());
    }
    QVERIFY(!Exists(PageName(kPages + 1)));
    QCOMPARE(boxes.Texts().join(" | "), QString());
  }

  // Closing the main window during the run stops it at the next line and ends the event
  // loop, with no box: the pages are a prefix of the series.
  void closingStopsTheRunAndEndsTheProgram() {
    BoxWatcher boxes;
    OnceAtPage3([] { Form1->Close(); });
    InEventLoop([] { QTest::mouseClick(Widget(Form1->Button1), Qt::LeftButton); });
    QCOMPARE(platform::ui::Application::Instance().Run(), 0);
    QCOMPARE(boxes.Texts().join(" | "), QString());
    int m = 0;
    while (Exists(PageName(m + 1))) ++m;
    QVERIFY(m >= 3);
    QVERIFY(m < kPages);
    QVERIFY(!Exists(PageName(m + 2)));
    for (int k = 1; k < m; ++k) QCOMPARE(ReadBytes(PageName(k)), Page(k));
    const std::string last = ReadBytes(PageName(m));
    QCOMPARE(Page(m).substr(0, last.size()), last);
  }

 private:
  std::unique_ptr<TempStartDir> dir_;
  std::unique_ptr<Program> program_;
};

QTEST_MAIN(LongRunTest)
#include "long_run_test.moc"
