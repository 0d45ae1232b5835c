// The contract every window backend keeps, checked through the form API and the small
// reading and driving interface of backend.h, and built once for each backend: the
// program's windows and controls at the design's places, with its texts and tab order;
// handlers bound to their controls and run; shown and hidden forms; the main-form
// rule; the error box's text and caption, modal to the whole application, and the
// focus back where it was once it is dismissed; the open-file dialog's options.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/Kvz_setup.h"
#include "platform/errors.h"
#include "platform/ui/application.h"
#include "platform/ui/open_dialog.h"
#include "tests/contract/backend.h"
#include "tests/design/windows_design.h"
#include "tests/support/test_support.h"

namespace {

using platform::ui::Application;
using platform::ui::Bounds;
using platform::ui::OpenOption;
using platform::ui::OpenOptions;

std::string Show(const Bounds& b) {
  return std::to_string(b.left) + "," + std::to_string(b.top) + " " + std::to_string(b.width) +
         "x" + std::to_string(b.height);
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
    platform::ui::Form& form = *w.form();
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
    const platform::ui::Component& control = *c.control();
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
// name; what the next one raises is set by the test.
class ProbeForm : public platform::ui::Form {
 public:
  explicit ProbeForm(const char* name = "Probe") : Form(name) {
    SetCaption(name);
    SetBounds({40, 30, 300, 180});
    SetFont({"MS Sans Serif", -11, false, false, false, platform::ui::colors::Black});
    SetVisibleAtCreation(true);
    First = AddButton("First", {8, 8, 75, 25}, "Первая", 1, &ProbeForm::FirstClick);
    Second = AddButton("Second", {8, 40, 75, 25}, "Вторая", 0, &ProbeForm::SecondClick);
    Field = AddEdit("Field", {100, 8, 120, 21}, 2);
    Menu = AddMenu("Menu", "&Меню");
    Item = AddMenuItem(Menu, "Item", "&Пункт", &ProbeForm::ItemClick);
    Dialog = AddOpenDialog("Dialog");
    FinishControls();
  }

  void FormCreate() override { calls += "FormCreate;"; }
  void FirstClick() { Record("First"); }
  void SecondClick() { Record("Second"); }
  void ItemClick() { Record("Item"); }

  platform::ui::Button* First;
  platform::ui::Button* Second;
  platform::ui::Edit* Field;
  platform::ui::MenuItem* Menu;
  platform::ui::MenuItem* Item;
  platform::ui::OpenDialog* Dialog;
  std::string calls;
  std::function<void()> raise;  // run by the next handler after it records its name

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
    const platform::ui::Component* control;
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
    platform::ui::OpenDialog& dialog = *main_->Dialog;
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
