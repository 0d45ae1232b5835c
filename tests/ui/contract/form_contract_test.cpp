// The contract every window backend keeps, checked through the form API and the small
// reading and driving interface of backend.h, and built once for each backend: the
// program's windows and controls at the design's places, with its texts, hints and tab
// order; handlers bound to their controls and run, a control's own Click included; the
// edits' bytes given back; shown and hidden forms; the main-form rule; a long run, during
// which only the handlers that hide or close start anything, and which closing the main
// form stops; the error box's text and caption, modal to the whole application, and the
// focus back where it was once it is dismissed; the open-file dialog's options.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/Kvz_setup.h"
#include "platform/errors.h"
#include "tests/support/test_support.h"
#include "tests/ui/contract/backend.h"
#include "tests/ui/forms_design.h"
#include "ui/application.h"
#include "ui/open_dialog.h"
#include "ui/run_aside.h"

namespace {

using ui::Application;
using ui::Bounds;
using ui::DuringRun;
using ui::OpenOption;
using ui::OpenOptions;
using ui::RunControl;

std::string Show(const Bounds& b) {
  return std::to_string(b.left) + "," + std::to_string(b.top) + " " + std::to_string(b.width) +
         "x" + std::to_string(b.height);
}

// Bytes as a failure shows them: their count, the first 40 with the others escaped, and
// the last 10.
std::string Brief(const std::string& bytes) {
  std::string shown = std::to_string(bytes.size()) + " bytes: ";
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i == 40 && bytes.size() > 50) {
      shown += "...";
      i = bytes.size() - 10;
    }
    const auto byte = static_cast<unsigned char>(bytes[i]);
    if (byte >= 0x20 && byte < 0x7F) {
      shown += static_cast<char>(byte);
    } else {
      static const char digits[] = "0123456789ABCDEF";
      shown += std::string("\\x") + digits[byte >> 4] + digits[byte & 15];
    }
  }
  return shown;
}

int argc = 1;
char programName[] = "tamblet";
char* argv[] = {programName, nullptr};

// The program's two windows as it starts them, in a start-up folder of their own with a
// settings file, so that starting shows no box.
class DesignedWindows : public ::testing::Test {
 protected:
  DesignedWindows() : inside_(dir_.Path()) {
    testing_support::WriteBytes("setup.ini", "tpl.kvz\r\n#");
    application_ = std::make_unique<Application>(argc, argv, TambletIdentity());
    StartWindows(*application_);
  }

  testing_support::TempDir dir_;
  testing_support::CurrentDir inside_;
  std::unique_ptr<Application> application_;
};

TEST_F(DesignedWindows, WindowsHaveTheDesignsCaptionsAndBounds) {
  for (const design::Window& w : design::kWindows) {
    ui::Form& form = *w.form();
    EXPECT_EQ(contract::CaptionOf(form), w.caption) << w.name;
    EXPECT_EQ(form.Visible(), w.visibleAtStart) << w.name;
    contract::Activate(form);
    EXPECT_EQ(Show(contract::OuterOf(form)), Show(w.outer)) << w.name;
  }
}

// The bevel is a rule the system may draw with a thickness and length of its own: only
// its place is the design's.
TEST_F(DesignedWindows, ControlsAreAtTheDesignsPlacesWithItsTexts) {
  for (const design::Control& c : design::kControls) {
    const ui::Component& control = *c.control();
    const std::string name = design::NameOf(c);
    const Bounds place = contract::PlaceOf(control);
    if (c.kind == design::Kind::Bevel) {
      EXPECT_EQ(place.left, c.bounds.left) << name;
      EXPECT_EQ(place.top, c.bounds.top) << name;
    } else {
      EXPECT_EQ(Show(place), Show(c.bounds)) << name;
    }
    if (c.kind == design::Kind::Label || c.kind == design::Kind::Button) {
      EXPECT_EQ(contract::TextOf(control), c.text) << name;
    }
    EXPECT_EQ(contract::HintOf(control), c.hint) << name;
    EXPECT_EQ(contract::IsTabStop(control), c.tabOrder >= 0) << name;
  }
}

// The focus starts on the first control of the design's tab order, and Tab walks them in
// that order and round again.
TEST_F(DesignedWindows, TabWalksTheDesignsOrder) {
  for (const design::Window& w : design::kWindows) {
    const std::vector<const design::Control*> stops = design::TabOrder(w.name);
    ASSERT_FALSE(stops.empty()) << w.name;
    const auto focused = [&stops] {
      for (const design::Control* stop : stops) {
        if (contract::HasFocus(*stop->control())) return std::string(stop->name);
      }
      return std::string("<none>");
    };
    std::vector<std::string> expected;
    std::vector<std::string> walked;
    contract::Activate(*w.form());
    for (std::size_t i = 0; i <= stops.size(); ++i) {
      expected.push_back(stops[i % stops.size()]->name);
      walked.push_back(focused());
      contract::PressTab();
    }
    EXPECT_EQ(walked, expected) << w.name;
  }
}

// A form with a control of every kind that runs a handler, each handler recording its
// name; what the next one raises is set by the test. Start runs work aside as a long
// run; HideForm hides the form and Exit closes it, and both run during a run.
class ProbeForm : public ui::Form {
 public:
  explicit ProbeForm(const char* name = "Probe") : Form(name) {
    SetCaption(name);
    SetBounds({40, 30, 300, 180});
    SetFont({"MS Sans Serif", -11, false, false, false, ui::colors::Black});
    SetVisibleAtCreation(true);
    First = AddButton("First", {8, 8, 75, 25}, "Первая", 1, &ProbeForm::FirstClick);
    Second = AddButton("Second", {8, 40, 75, 25}, "Вторая", 0, &ProbeForm::SecondClick);
    Field = AddEdit("Field", {100, 8, 120, 21}, 2, "Подсказка");
    Start = AddButton("Start", {8, 72, 75, 25}, "Пуск", 3, &ProbeForm::StartClick);
    HideForm = AddButton("HideForm", {100, 72, 75, 25}, "Скрыть", 4, &ProbeForm::HideFormClick,
                         DuringRun::Handled);
    Menu = AddMenu("Menu", "&Меню");
    Item = AddMenuItem(Menu, "Item", "&Пункт", &ProbeForm::ItemClick);
    Exit = AddMenuItem(Menu, "Exit", "&Выход", &ProbeForm::ExitClick, DuringRun::Handled);
    Dialog = AddOpenDialog("Dialog");
    FinishControls();
  }

  void FormCreate() override { calls += "FormCreate;"; }
  void FirstClick() { Record("First"); }
  void SecondClick() { Record("Second"); }
  void ItemClick() { Record("Item"); }
  void StartClick() {
    Record("Start");
    ui::RunAside([this](RunControl& run) { work(run); });
  }
  void HideFormClick() {
    Record("HideForm");
    Hide();
  }
  void ExitClick() {
    Record("Exit");
    Close();
  }

  ui::Button* First;
  ui::Button* Second;
  ui::Edit* Field;
  ui::Button* Start;
  ui::Button* HideForm;
  ui::MenuItem* Menu;
  ui::MenuItem* Item;
  ui::MenuItem* Exit;
  ui::OpenDialog* Dialog;
  std::string calls;
  std::function<void()> raise;  // run by the next handler after it records its name
  std::function<void(RunControl&)> work = [](RunControl&) {};  // what Start runs aside

 private:
  void Record(const char* name) {
    calls += std::string(name) + ";";
    if (std::function<void()> next = std::exchange(raise, nullptr)) next();
  }
};

// The second form: hidden until it is shown.
class HiddenProbeForm : public ProbeForm {
 public:
  HiddenProbeForm() : ProbeForm("Hidden") { SetVisibleAtCreation(false); }
};

class ProbeWindows : public ::testing::Test {
 protected:
  ProbeWindows() : inside_(dir_.Path()) {
    application_.SetTitle("Tamblet ");
    application_.CreateForm(main_);
    application_.CreateForm(other_);
  }

  testing_support::TempDir dir_;
  testing_support::CurrentDir inside_;
  Application application_{
      argc, argv, {"form_contract_test", "test.zuda.FormContract", "1.0", "qtbase_ru"}};
  ProbeForm* main_ = nullptr;
  HiddenProbeForm* other_ = nullptr;
};

TEST_F(ProbeWindows, EachControlRunsItsOwnHandler) {
  EXPECT_EQ(main_->calls, "FormCreate;");
  EXPECT_EQ(other_->calls, "FormCreate;");
  contract::Activate(*main_);
  const struct {
    const char* what;
    std::function<void()> act;
    const char* calls;
  } cases[] = {
      {"click First", [this] { contract::Click(*main_->First); }, "First;"},
      {"click Second", [this] { contract::Click(*main_->Second); }, "Second;"},
      {"choose Item", [this] { contract::Choose(*main_->Item); }, "Item;"},
      {"First.Click()", [this] { main_->First->Click(); }, "First;"},
      {"Item.Click()", [this] { main_->Item->Click(); }, "Item;"},
  };
  for (const auto& c : cases) {
    main_->calls.clear();
    c.act();
    EXPECT_EQ(main_->calls, c.calls) << c.what;
  }
  EXPECT_EQ(other_->calls, "FormCreate;") << "the other form's handlers stay";
}

// An edit gives back the bytes set into it, whatever they are and however many, while
// the user leaves its text alone; once the user changes it, the text it shows counts, in
// the program's encoding. A paste longer than a system's usual limit is kept whole.
TEST_F(ProbeWindows, AnEditGivesItsBytesBack) {
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"ascii", "page.html"},
      {"utf-8 cyrillic", "шаблоны.kvz"},
      {"windows-1251 cyrillic", "\xF8\xE0\xE1\xEB\xEE\xED.kvz"},
      {"a byte windows-1251 has no character for", "\x98\xC0.html"},
      {"a zero byte and an LF", std::string("a\0b\nc", 5)},
      {"cut utf-8", "ab\xD0"},
      {"100000 bytes", std::string(100000, 'x')},
      {"nothing", ""},
  };
  ui::Edit& field = *main_->Field;
  for (const auto& c : cases) {
    field.SetText(c.bytes);
    EXPECT_EQ(Brief(field.Text()), Brief(c.bytes)) << c.what;
    const std::string shown = contract::ShownText(field);
    contract::PasteAtEnd(field, "y");
    EXPECT_EQ(Brief(field.Text()), Brief(shown + "y")) << c.what << ", edited";
  }
  field.SetText("");
  contract::PasteAtEnd(field, std::string(40000, 'y'));
  EXPECT_EQ(Brief(field.Text()), Brief(std::string(40000, 'y')));
}

TEST_F(ProbeWindows, FormsShowAndHide) {
  EXPECT_TRUE(main_->Visible());
  EXPECT_FALSE(other_->Visible());
  other_->Show();
  EXPECT_TRUE(other_->Visible());
  other_->Hide();
  EXPECT_FALSE(other_->Visible());
  other_->Show();
  other_->Close();
  EXPECT_FALSE(other_->Visible()) << "closing a form that is not the main one hides it";
  EXPECT_TRUE(main_->Visible());
}

// The first form made is the main one: closing another only hides it and the loop goes
// on; closing the main one ends the loop.
TEST_F(ProbeWindows, ClosingTheMainFormEndsTheLoop) {
  EXPECT_EQ(application_.MainForm(), main_);
  bool otherVisible = true;
  bool runningAfterOther = false;
  bool mainClosed = false;
  contract::Later(0, [&] {
    other_->Show();
    other_->Close();
    contract::Later(20, [&] {
      otherVisible = other_->Visible();
      runningAfterOther = application_.Running();
      mainClosed = true;
      main_->Close();
    });
  });
  EXPECT_EQ(application_.Run(), 0);
  EXPECT_TRUE(mainClosed) << "the loop ended before the main form was closed";
  EXPECT_FALSE(otherVisible);
  EXPECT_TRUE(runningAfterOther);
}

// Work run aside that goes on until the test lets it go or the user asks it to stop, and
// at most 10 s; it raises once stopped when told to.
struct HeldWork {
  std::atomic<bool> letGo{false};
  std::atomic<bool> askedToStop{false};
  std::atomic<int> runs{0};
  bool raiseWhenStopped = false;

  void operator()(RunControl& run) {
    ++runs;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!letGo && !run.Stop() && std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    askedToStop = run.Stop().load();
    if (askedToStop && raiseWhenStopped) throw platform::Error("Stopped");
  }
};

// While a run goes on, every handler that starts something starts nothing, then or
// later, whether clicked, chosen or called through Click (a second run among them); those
// added with DuringRun::Handled run. Once the run has ended, the handlers run again.
TEST_F(ProbeWindows, DuringARunOnlyTheHandlersThatHideOrCloseRun) {
  HeldWork held;
  main_->work = [&held](RunControl& run) { held(run); };
  other_->work = main_->work;
  contract::Activate(*other_);
  contract::Activate(*main_);
  bool during = false;
  std::string callsDuring;
  bool otherShown = true;
  contract::Later(0, [&] {
    during = ui::RunGoingOn();
    main_->calls.clear();
    other_->calls.clear();
    for (ProbeForm* form : std::initializer_list<ProbeForm*>{main_, other_}) {
      contract::Click(*form->First);
      contract::Click(*form->Second);
      contract::Click(*form->Start);
      contract::Choose(*form->Item);
      form->First->Click();
      form->Item->Click();
    }
    contract::Click(*other_->HideForm);
    otherShown = other_->Visible();
    callsDuring = main_->calls + "|" + other_->calls;
    held.letGo = true;
  });
  contract::Click(*main_->Start);
  bool later = false;
  contract::Later(0, [&later] { later = true; });
  ASSERT_TRUE(contract::Eventually([&later] { return later; }));
  EXPECT_TRUE(during) << "the run was over before the clicks";
  EXPECT_EQ(callsDuring, "|HideForm;");
  EXPECT_FALSE(otherShown);
  EXPECT_EQ(main_->calls + "|" + other_->calls, callsDuring) << "queued for later";
  EXPECT_EQ(held.runs, 1);
  EXPECT_FALSE(ui::RunGoingOn());
  main_->calls.clear();
  contract::Click(*main_->First);
  contract::Choose(*main_->Item);
  EXPECT_EQ(main_->calls, "First;Item;") << "after the run";
}

// Closing the main form during a run, however it is closed, asks the work to stop and
// ends the loop once it has stopped, with no box, whatever the work ended with.
TEST_F(ProbeWindows, ClosingTheMainFormDuringARunStopsItAndEndsTheLoop) {
  const struct {
    const char* what;
    std::function<void()> close;
    bool raiseWhenStopped;
    const char* calls;
  } cases[] = {
      {"Close", [this] { main_->Close(); }, false, "Start;"},
      {"a menu item that closes it", [this] { contract::Choose(*main_->Exit); }, false,
       "Start;Exit;"},
      {"the work raising once stopped", [this] { main_->Close(); }, true, "Start;"},
  };
  for (const auto& c : cases) {
    HeldWork held;
    held.raiseWhenStopped = c.raiseWhenStopped;
    main_->work = [&held](RunControl& run) { held(run); };
    contract::Activate(*main_);
    main_->calls.clear();
    bool during = false;
    contract::Later(0, [&] {
      contract::Later(0, [&] {
        during = ui::RunGoingOn();
        c.close();
      });
      contract::Click(*main_->Start);
      // Not asked to stop: the loop goes on, and is ended here.
      if (!held.askedToStop) application_.Terminate();
    });
    int code = -1;
    const std::vector<std::string> boxes = contract::BoxesWhile([&] { code = application_.Run(); });
    EXPECT_EQ(code, 0) << c.what;
    EXPECT_TRUE(during) << c.what << ": the run was over before the close";
    EXPECT_TRUE(held.askedToStop) << c.what;
    EXPECT_EQ(boxes, std::vector<std::string>{}) << c.what;
    EXPECT_EQ(main_->calls, c.calls) << c.what;
    EXPECT_FALSE(ui::RunGoingOn()) << c.what;
  }
}

// A handler's error is shown as the box: its text with the period rule, the title as its
// caption, the stop icon and one OK; every form is disabled while it is up, and the
// handler's caller goes on once it is dismissed.
TEST_F(ProbeWindows, TheErrorBoxShowsTheErrorUnderTheTitle) {
  const struct {
    const char* title;
    std::function<void()> raise;
    const char* text;
  } cases[] = {
      {"Tamblet ", [] { throw platform::InOutError(platform::codes::kFileNotFound); },
       "File not found."},
      {"Tamblet ", [] { throw platform::Error("Line number 9 is out of range (1 to 2)"); },
       "Line number 9 is out of range (1 to 2)"},
      {"Настройка: ошибка",
       [] { throw platform::ConvertError("'x' is not a valid integer value"); },
       "'x' is not a valid integer value."},
  };
  contract::Activate(*main_);
  for (const auto& c : cases) {
    application_.SetTitle(c.title);
    contract::BoxSeen seen;
    bool mainEnabled = true;
    bool otherEnabled = true;
    other_->Show();
    contract::Activate(*main_);
    main_->calls.clear();
    main_->raise = c.raise;
    contract::WhenBoxShown(seen, [&] {
      mainEnabled = contract::IsEnabled(*main_);
      otherEnabled = contract::IsEnabled(*other_);
    });
    contract::Click(*main_->First);
    main_->calls += "after;";
    ASSERT_TRUE(seen.shown) << c.text;
    EXPECT_EQ(seen.caption, c.title) << c.text;
    EXPECT_EQ(seen.text, c.text);
    EXPECT_TRUE(seen.stopIcon) << c.text;
    EXPECT_EQ(seen.buttons, 1) << c.text;
    EXPECT_TRUE(seen.okButton) << c.text;
    EXPECT_FALSE(mainEnabled) << c.text << ": the main form while the box is up";
    EXPECT_FALSE(otherEnabled) << c.text << ": the other form while the box is up";
    EXPECT_TRUE(contract::IsEnabled(*main_)) << c.text;
    EXPECT_TRUE(contract::IsEnabled(*other_)) << c.text;
    EXPECT_EQ(main_->calls, "First;after;");
  }
}

// Once the box is dismissed, the window that was active is active again, with the focus
// on the control that had it.
TEST_F(ProbeWindows, TheFocusComesBackAfterTheBox) {
  const struct {
    const char* what;
    ProbeForm* form;
    const ui::Component* control;
    std::function<void()> act;
  } cases[] = {
      {"an edit, the box from the menu", main_, main_->Field,
       [this] { contract::Choose(*main_->Item); }},
      {"the clicked button of the other form", other_, other_->Second,
       [this] { contract::Click(*other_->Second); }},
  };
  for (const auto& c : cases) {
    ProbeForm& form = *c.form;
    contract::Activate(form);
    contract::Focus(*c.control);
    ASSERT_TRUE(contract::HasFocus(*c.control)) << c.what;
    contract::BoxSeen seen;
    contract::WhenBoxShown(seen);
    form.raise = [] { throw platform::InOutError(platform::codes::kFileNotFound); };
    c.act();
    ASSERT_TRUE(seen.shown) << c.what;
    EXPECT_TRUE(contract::Eventually([&] { return contract::IsActive(form); })) << c.what;
    EXPECT_TRUE(contract::Eventually([&] { return contract::HasFocus(*c.control); })) << c.what;
  }
}

// The dialog shows the filter's entries with the one asked for selected, under its
// title, with no read-only check box, resizable when asked, and modal to the whole
// application; cancelled, it changes nothing. (Without EnableSizing the size is the
// backend's: the system's own dialog can be resized whatever it is asked.)
TEST_F(ProbeWindows, TheOpenDialogShowsWhatItIsAsked) {
  const struct {
    const char* filter;
    int index;
    const char* title;
    OpenOptions options;
    std::vector<std::string> entries;
  } cases[] = {
      {"Все файлы(*.*)|*.*",
       1,
       "Выбор исходного файла",
       OpenOption::HideReadOnly | OpenOption::EnableSizing,
       {"Все файлы(*.*)"}},
      {"Все файлы(*.*)|*.*|Файлы шаблонов (*.kvz)|*.KVZ",
       2,
       "Выбор файла шаблонов",
       OpenOption::HideReadOnly | OpenOption::EnableSizing,
       {"Все файлы(*.*)", "Файлы шаблонов (*.kvz)"}},
      {"Страницы (*.html)|*.html;*.htm|Все файлы(*.*)|*.*",
       1,
       "Без изменения размера",
       OpenOption::HideReadOnly,
       {"Страницы (*.html)", "Все файлы(*.*)"}},
  };
  contract::Activate(*main_);
  other_->Show();
  contract::Activate(*main_);
  for (const auto& c : cases) {
    ui::OpenDialog& dialog = *main_->Dialog;
    dialog.SetFilter(c.filter);
    dialog.SetFilterIndex(c.index);
    dialog.SetTitle(c.title);
    dialog.SetOptions(c.options);
    contract::DialogSeen seen;
    bool mainEnabled = true;
    bool otherEnabled = true;
    contract::WhenDialogShown(seen, [&] {
      mainEnabled = contract::IsEnabled(*main_);
      otherEnabled = contract::IsEnabled(*other_);
    });
    EXPECT_FALSE(dialog.Execute()) << c.title;
    ASSERT_TRUE(seen.shown) << c.title;
    EXPECT_EQ(seen.title, c.title);
    EXPECT_EQ(seen.filters, c.entries) << c.title;
    EXPECT_EQ(seen.selected, c.index) << c.title;
    EXPECT_FALSE(seen.readOnlyBox) << c.title;
    if (c.options.Has(OpenOption::EnableSizing)) {
      EXPECT_TRUE(seen.resizable) << c.title;
    }
    EXPECT_FALSE(mainEnabled) << c.title;
    EXPECT_FALSE(otherEnabled) << c.title;
    EXPECT_EQ(dialog.FileName(), "") << c.title;
    EXPECT_TRUE(contract::IsEnabled(*main_)) << c.title;
    EXPECT_TRUE(contract::IsEnabled(*other_)) << c.title;
  }
}

}  // namespace
