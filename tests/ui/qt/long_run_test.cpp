// A long run from the main window, driven as a user would: while it goes on the wait
// cursor shows and nothing else starts; closing the main window stops it and ends the
// event loop, with no box.

#include <QAction>
#include <QImage>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <string>
#include <thread>

#include "app/kvz.h"
#include "app/setup.h"
#include "gui_support.h"
#include "platform/fault_hook.h"
#include "ui/application.h"
#include "ui/common/run_aside.h"
#include "ui/common/testing.h"
#include "ui/run_aside.h"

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

// The states the run's progress display was told since the test began, in order (the
// hook sees those the run tells, not the taskbar's updates of how far it has got).
std::vector<ui::common::RunProgress> progressStates;

QString Described(const std::vector<ui::common::RunProgress>& states) {
  QStringList names;
  for (const ui::common::RunProgress state : states) {
    names << (state == ui::common::RunProgress::None            ? "none"
              : state == ui::common::RunProgress::Indeterminate ? "indeterminate"
              : state == ui::common::RunProgress::Normal        ? "normal"
                                                                : "error");
  }
  return names.join(", ");
}

// How a control of the windows shows: enabled, and for an edit whether it is read-only.
struct Shown {
  bool enabled;
  bool readOnly;
};

// The grey level (0 black, 255 white) of the darkest pixel of a picture: its text's, on a
// button.
int Darkest(const QImage& image) {
  int darkest = 255;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) darkest = std::min(darkest, qGray(image.pixel(x, y)));
  }
  return darkest;
}

// Every control and menu item of both windows, as each shows now, named.
std::vector<std::pair<std::string, Shown>> Controls() {
  const auto edit = [](const ui::Edit* e) {
    return Shown{Widget(e)->isEnabled(), Widget(e)->isReadOnly()};
  };
  const auto button = [](const ui::Button* b) { return Shown{Widget(b)->isEnabled(), false}; };
  const auto item = [](const ui::MenuItem* m) { return Shown{Action(m)->isEnabled(), false}; };
  return {
      {"Form1", Shown{Widget(Form1)->isEnabled(), false}},
      {"Form1.Edit1", edit(Form1->Edit1)},
      {"Form1.Button2", button(Form1->Button2)},
      {"Form1.Edit2", edit(Form1->Edit2)},
      {"Form1.Edit3", edit(Form1->Edit3)},
      {"Form1.Button1", button(Form1->Button1)},
      {"Form1.N1", item(Form1->N1)},
      {"Form1.N2", item(Form1->N2)},
      {"Form1.N4", item(Form1->N4)},
      {"Form2", Shown{Widget(Form2)->isEnabled(), false}},
      {"Form2.Edit1", edit(Form2->Edit1)},
      {"Form2.Button1", button(Form2->Button1)},
      {"Form2.Edit2", edit(Form2->Edit2)},
      {"Form2.Button2", button(Form2->Button2)},
      {"Form2.Button3", button(Form2->Button3)},
  };
}

// The controls as a line of "name enabled|disabled[ read-only]" for a readable failure.
QString Describe(const std::vector<std::pair<std::string, Shown>>& controls) {
  QStringList parts;
  for (const auto& [name, shown] : controls) {
    parts << QString::fromStdString(name) + (shown.enabled ? " enabled" : " disabled") +
                 (shown.readOnly ? " read-only" : "");
  }
  return parts.join(", ");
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
  // meanwhile, is not written again), nor does a second run asked for directly; the other
  // pages are the series.
  void nothingElseStartsDuringARun() {
    BoxWatcher boxes;
    bool during = false;
    bool secondRun = false;
    Qt::CursorShape cursor = Qt::ArrowCursor;
    OnceAtPage3([&] {
      during = ui::RunGoingOn();
      ui::RunAside([&](ui::RunControl&) { secondRun = true; });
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
    QVERIFY(!secondRun);
    QCOMPARE(cursor, Qt::WaitCursor);
    QCOMPARE(QApplication::overrideCursor(), nullptr);
    QVERIFY(!ui::RunGoingOn());
    QVERIFY(!Form2->Visible());
    QCOMPARE(ReadBytes("setup.ini"), std::string("links.kvz\r\n#"));
    QCOMPARE(ReadBytes(PageName(1)), std::string("not again"));
    for (int k = 2; k <= kPages; ++k) {
      if (ReadBytes(PageName(k)) != Page(k)) QFAIL(("page " + std::to_string(k)).c_str());
    }
    QVERIFY(!Exists(PageName(kPages + 1)));
    QCOMPARE(boxes.Texts().join(" | "), QString());
  }

  // While the run goes on, what does nothing looks so: "Размножить", both "Обзор...",
  // "&Настройка" and "Сохранить" are disabled and every edit is read-only, while the
  // windows, the "&Опции" menu, "&Выход" and "Отмена" stay live. Once it has ended every
  // control is as before, and the focus is back on "Размножить", pressed with Enter, and,
  // in the hidden settings window, on "Обзор...", which it had there.
  void controlsShowWhatTheyDoDuringARun() {
    BoxWatcher boxes;
    const auto before = Controls();
    QWidget* settingsFocus = Widget(Form2)->focusWidget();
    QCOMPARE(settingsFocus, Widget(Form2->Button1));
    Widget(Form1)->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(Widget(Form1)));
    Widget(Form1->Button1)->setFocus();
    QCOMPARE(QApplication::focusWidget(), Widget(Form1->Button1));
    std::vector<std::pair<std::string, Shown>> during;
    QWidget* focusDuring = nullptr;
    // "Обзор...", which has the focus neither before nor during the run, as drawn: greyed
    // out during it, not merely refusing clicks.
    const QImage browseBefore = Widget(Form1->Button2)->grab().toImage();
    QImage browseDuring;
    OnceAtPage3([&] {
      during = Controls();
      focusDuring = QApplication::focusWidget();
      browseDuring = Widget(Form1->Button2)->grab().toImage();
    });
    QTest::keyClick(Widget(Form1->Button1), Qt::Key_Return);
    QVERIFY2(!during.empty(), "the run was over before the checks");
    const Shown live{true, false};
    const Shown disabled{false, false};
    const Shown readOnly{true, true};
    const std::vector<std::pair<std::string, Shown>> expected = {
        {"Form1", live},           {"Form1.Edit1", readOnly},   {"Form1.Button2", disabled},
        {"Form1.Edit2", readOnly}, {"Form1.Edit3", readOnly},   {"Form1.Button1", disabled},
        {"Form1.N1", live},        {"Form1.N2", disabled},      {"Form1.N4", live},
        {"Form2", live},           {"Form2.Edit1", readOnly},   {"Form2.Button1", disabled},
        {"Form2.Edit2", readOnly}, {"Form2.Button2", disabled}, {"Form2.Button3", live},
    };
    QCOMPARE(Describe(during), Describe(expected));
    QVERIFY(focusDuring != Widget(Form1->Button1));
    QVERIFY2(Darkest(browseDuring) > Darkest(browseBefore) + 40,
             "\"Обзор...\" is not greyed out during the run");
    QCOMPARE(Widget(Form1->Button2)->grab().toImage(), browseBefore);
    QCOMPARE(Describe(Controls()), Describe(before));
    QCOMPARE(QApplication::focusWidget(), Widget(Form1->Button1));
    QCOMPARE(Widget(Form2)->focusWidget(), settingsFocus);
    QCOMPARE(ReadBytes(PageName(kPages)), Page(kPages));
    QCOMPARE(boxes.Texts().join(" | "), QString());
  }

  // Memory running out on the windows' side while the worker runs (here in the progress
  // display, once) stops the run, waits for the worker and shows that error's box, with
  // the display in its error state meanwhile and cleared after; the windows are as
  // before and a new run goes on as usual.
  void anErrorBesideTheRunStopsItAndShowsItsBox() {
    BoxWatcher boxes;
    static bool thrown;
    thrown = false;
    progressStates.clear();
    ui::common::SetRunProgressHook([](ui::common::RunProgress state) {
      progressStates.push_back(state);
      if (state == ui::common::RunProgress::Indeterminate && !std::exchange(thrown, true)) {
        throw std::bad_alloc();
      }
    });
    const auto before = Controls();
    QTest::mouseClick(Widget(Form1->Button1), Qt::LeftButton);
    ui::common::SetRunProgressHook(nullptr);
    QVERIFY(thrown);
    QCOMPARE(Described(progressStates), QString("indeterminate, error, none"));
    QVERIFY(!ui::RunGoingOn());
    QCOMPARE(QApplication::overrideCursor(), nullptr);
    QCOMPARE(boxes.Texts().join(" | "), QString("Out of memory."));
    QCOMPARE(Describe(Controls()), Describe(before));
    QVERIFY2(!Exists(PageName(kPages)), "the run was not stopped");
    int m = 0;
    while (Exists(PageName(m + 1))) ++m;
    for (int k = 1; k < m; ++k) QCOMPARE(ReadBytes(PageName(k)), Page(k));

    QTest::mouseClick(Widget(Form1->Button1), Qt::LeftButton);
    QCOMPARE(boxes.Texts().join(" | "), QString("Out of memory."));
    QCOMPARE(ReadBytes(PageName(kPages)), Page(kPages));
  }

  // Closing the main window during the run stops it at the next line and ends the event
  // loop, with no box, the progress display cleared: the pages are a prefix of the
  // series. The run is held at its first file call once page 3 is on disk until the
  // window is closed, so that it cannot end first, however fast its pages are.
  void closingStopsTheRunAndEndsTheProgram() {
    static std::atomic<bool> held, closed;
    static std::thread::id windows;
    held = false;
    closed = false;
    windows = std::this_thread::get_id();
    // Only the run's own thread is held: the windows' thread must go on to close.
    platform::sys::SetFaultHook([](platform::sys::Call) {
      if (std::this_thread::get_id() != windows && !closed.load() && Exists(PageName(3))) {
        held = true;
        while (!closed.load()) std::this_thread::yield();
      }
      return platform::sys::Outcome::Happen();
    });
    progressStates.clear();
    ui::common::SetRunProgressHook(
        [](ui::common::RunProgress state) { progressStates.push_back(state); });
    BoxWatcher boxes;
    auto* timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, [timer] {
      if (!held.load()) return;
      timer->stop();
      timer->deleteLater();
      Form1->Close();
      closed = true;
    });
    timer->start(1);
    InEventLoop([] { QTest::mouseClick(Widget(Form1->Button1), Qt::LeftButton); });
    QCOMPARE(ui::Application::Instance().Run(), 0);
    platform::sys::SetFaultHook(nullptr);
    ui::common::SetRunProgressHook(nullptr);
    QCOMPARE(boxes.Texts().join(" | "), QString());
    // The display is cleared before the program ends.
    QCOMPARE(Described(progressStates), QString("indeterminate, none"));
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
