// What each window backend supplies for a run aside (ui/run_aside.h), which
// common/run_aside.cpp calls on the interface thread unless said otherwise.
#pragma once

#include <atomic>
#include <cstdint>

#include "ui/controls.h"
#include "ui/form.h"
#include "ui/run_aside.h"

namespace ui::common {

// What the program's taskbar button shows of a run.
enum class RunProgress {
  None,           // nothing: no run, or the run has ended
  Indeterminate,  // a run whose length is not known yet
  Normal,         // done of total, as RunControl tells them
  Error,          // the run failed: shown while its box is up
};

// Runs the event loop until ended holds true, showing run's progress on the taskbar
// button (RunProgress::Normal) at most every 50 ms while it changes.
void RunEventsUntil(const std::atomic<bool>& ended, const RunControl& run);
// From any thread: makes RunEventsUntil look at ended again at once.
void WakeEventLoop() noexcept;
// Shows state on the taskbar button; done and total count only for Normal and Error.
void ShowRunProgress(RunProgress state, std::int64_t done = 0, std::int64_t total = 0);

// How the controls show while a run goes on (Form::ShowRunGoingOn): a button or a menu
// command enabled or disabled (greyed, answering no click, key or mnemonic), an edit
// read-only or editable (its text can still be selected and copied).
void ShowEnabled(Button& button, bool enabled);
void ShowEnabled(MenuItem& item, bool enabled);
void ShowReadOnly(Edit& edit, bool readOnly);
// Notes which control of form has the focus, or will have it when the form is next
// activated: called before its controls are disabled for a run.
void KeepFocus(Form& form);
// After form's controls changed for a run: with going true, the focus leaves a control
// that no longer takes it for the next one that does; with going false, the control
// KeepFocus noted has it again.
void PlaceFocus(Form& form, bool going);

// For the backend's Application::Terminate: while a run goes on, asks it to stop, makes
// the program end once it has, and returns true (the event loop must go on meanwhile);
// returns false when no run goes on.
bool EndAfterRun() noexcept;

}  // namespace ui::common
