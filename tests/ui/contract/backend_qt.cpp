// The contract suite's reading and driving of the Qt backend: the widgets behind the
// handles, Qt Test's events for what a user does, and the modal windows read from the
// event loop they run.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "tests/ui/contract/backend.h"
#include "tests/ui/qt/gui_support.h"
#include "ui/qt/text.h"
#include "ui/qt/widgets.h"

namespace contract {
namespace {

using gui_test::WaitForModal;
using ui::qt::Widget;

// The control's dynamic type picks the overload of Widget. Callers must pass one of these four
// kinds: anything else records a test failure and gives null.
QWidget* WidgetOf(const Component& control) {
  if (auto* label = dynamic_cast<const ui::Label*>(&control)) return Widget(label);
  if (auto* edit = dynamic_cast<const ui::Edit*>(&control)) return Widget(edit);
  if (auto* button = dynamic_cast<const ui::Button*>(&control)) return Widget(button);
  if (auto* bevel = dynamic_cast<const ui::Bevel*>(&control)) return Widget(bevel);
  ADD_FAILURE() << "not a control with a widget of its own";
  return nullptr;
}

Bounds ToBounds(const QRect& r) { return {r.x(), r.y(), r.width(), r.height()}; }

}  // namespace

// geometry() is relative to the parent widget, while the frameGeometry() used for a window takes
// in its frame.
Bounds PlaceOf(const Component& control) { return ToBounds(WidgetOf(control)->geometry()); }

Bounds OuterOf(const Form& form) { return ToBounds(Widget(&form)->frameGeometry()); }

std::string CaptionOf(const Form& form) { return ui::qt::ToBytes(Widget(&form)->windowTitle()); }

// Only labels and buttons have a text here; another control, such as an edit, gives an empty
// string without a failure. ShownText reads an edit.
std::string TextOf(const Component& control) {
  QWidget* widget = WidgetOf(control);
  if (auto* label = qobject_cast<QLabel*>(widget)) return ui::qt::ToBytes(label->text());
  if (auto* button = qobject_cast<QPushButton*>(widget)) {
    return ui::qt::ToBytes(button->text());
  }
  return {};
}

std::string HintOf(const Component& control) {
  return ui::qt::ToBytes(WidgetOf(control)->toolTip());
}

std::string ShownText(const Edit& edit) { return ui::qt::ToBytes(ui::qt::Widget(&edit)->text()); }

bool IsTabStop(const Component& control) {
  // The policy is a set of bits: Qt::StrongFocus contains the TabFocus bit and counts,
  // Qt::ClickFocus alone does not.
  return (WidgetOf(control)->focusPolicy() & Qt::TabFocus) != 0;
}

bool HasFocus(const Component& control) { return WidgetOf(control)->hasFocus(); }

// An application-modal window takes the input of every other window without disabling
// them.
bool IsEnabled(const Form& form) {
  QWidget* window = Widget(&form);
  QWidget* modal = QApplication::activeModalWidget();
  // The modal window itself is not blocked, and one modal only to its own parent window does not
  // count. With two modal windows stacked, the lower one is blocked by the upper.
  const bool blocked =
      modal != nullptr && modal != window && modal->windowModality() == Qt::ApplicationModal;
  return window->isEnabled() && !blocked;
}

bool IsActive(const Form& form) { return QApplication::activeWindow() == Widget(&form); }

void Activate(Form& form) {
  form.Show();
  QWidget* window = Widget(&form);
  window->activateWindow();
  // The window system grants activation later, so events run until it arrives or the wait times
  // out. A timeout records a failure but lets the caller go on.
  EXPECT_TRUE(QTest::qWaitForWindowActive(window)) << CaptionOf(form);
}

void Focus(const Component& control) { WidgetOf(control)->setFocus(Qt::OtherFocusReason); }

// The key goes to whichever window is active, so one must be, for instance through Activate.
void PressTab() { QTest::keyClick(QApplication::activeWindow(), Qt::Key_Tab); }

void Click(const Button& button) { QTest::mouseClick(Widget(&button), Qt::LeftButton); }

void Choose(const MenuItem& item) { ui::qt::Action(&item)->trigger(); }

void PasteAtEnd(const Edit& edit, const std::string& text) {
  QLineEdit* widget = Widget(&edit);
  // Moves the cursor to the end and drops the selection, which insert would otherwise replace.
  widget->end(false);
  widget->insert(ui::qt::ToText(text));
}

void Later(int milliseconds, std::function<void()> step) {
  // Even at 0 ms the step waits for an event loop, so it can run inside the loop of a modal window
  // opened after this call. With qApp as its context it is dropped if the application object goes
  // first.
  QTimer::singleShot(milliseconds, qApp, std::move(step));
}

bool Eventually(const std::function<bool()>& condition) { return QTest::qWaitFor(condition, 5000); }

void WhenBoxShown(BoxSeen& seen, std::function<void()> whileShown) {
  // Must be arranged before the box is opened, since the opener blocks until the box closes. seen
  // is held by reference and has to live until the step has run.
  Later(0, [&seen, whileShown = std::move(whileShown)] {
    auto* box = WaitForModal<QMessageBox>();
    // With no box found, seen.shown stays false, which is how the caller learns of it.
    if (box == nullptr) return;
    seen.shown = true;
    seen.caption = ui::qt::ToBytes(box->windowTitle());
    seen.text = ui::qt::ToBytes(box->text());
    seen.stopIcon = box->icon() == QMessageBox::Critical;
    seen.buttons = int(box->findChildren<QPushButton*>().size());
    QAbstractButton* ok = box->button(QMessageBox::Ok);
    seen.okButton = ok != nullptr;
    // Runs after the box is read and before it is dismissed, so it sees the box still up.
    if (whileShown) whileShown();
    if (ok != nullptr) {
      QTest::mouseClick(ok, Qt::LeftButton);
    } else {
      // Without an OK button the box must still close, or its opener would never return.
      box->reject();
    }
  });
}

std::vector<std::string> BoxesWhile(const std::function<void()>& act) {
  std::vector<std::string> texts;
  QTimer watch;
  // While act is blocked in a box, that box's own loop fires this timer, so boxes that follow one
  // another are each read and dismissed in turn. The click hides the box, and the visibility test
  // keeps later ticks from reading it again.
  QObject::connect(&watch, &QTimer::timeout, [&texts] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr || !box->isVisible()) return;
    texts.push_back(ui::qt::ToBytes(box->text()));
    if (QAbstractButton* ok = box->button(QMessageBox::Ok)) {
      QTest::mouseClick(ok, Qt::LeftButton);
    } else {
      box->reject();
    }
  });
  watch.start(10);
  act();
  return texts;
}

void WhenDialogShown(DialogSeen& seen, std::function<void()> whileShown) {
  Later(0, [&seen, whileShown = std::move(whileShown)] {
    auto* dialog = WaitForModal<QFileDialog>();
    if (dialog == nullptr) return;
    seen.shown = true;
    seen.title = ui::qt::ToBytes(dialog->windowTitle());
    for (const QString& filter : dialog->nameFilters()) {
      seen.filters.push_back(ui::qt::ToBytes(filter));
    }
    // indexOf counts from 0 and gives -1 for a filter not in the list: the first entry becomes 1,
    // an unknown one 0.
    seen.selected = int(dialog->nameFilters().indexOf(dialog->selectedNameFilter())) + 1;
    for (QCheckBox* box : dialog->findChildren<QCheckBox*>()) {
      // Check boxes that exist but are hidden do not count.
      if (box->isVisible()) seen.readOnlyBox = true;
    }
    // Equal minimum and maximum sizes would fix the dialog's size, size grip or not.
    seen.resizable = dialog->isSizeGripEnabled() && dialog->minimumSize() != dialog->maximumSize();
    if (whileShown) whileShown();
    dialog->reject();
  });
}

}  // namespace contract

// The application object takes the QApplication made here, as it takes the one of a Qt
// test, so that every case's forms share one.
int main(int argc, char** argv) {
  // Made before any test runs, as widgets need it, and given argc by reference: Qt takes out the
  // arguments it knows before GoogleTest reads the rest.
  QApplication application(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
