// What the tests of a long run reach beyond what the program uses: the run's progress
// display as it is told. Only tests include this header, and the file that implements it
// (the layer check holds the rest of the program to that).
#pragma once

#include "ui/common/run_aside.h"

namespace ui::common {

// Each state the run's progress display is told (ShowRunProgress), told to the hook first
// while it is set (an error the hook raises is one of the display's).
using RunProgressHook = void (*)(RunProgress state);
void SetRunProgressHook(RunProgressHook hook) noexcept;

}  // namespace ui::common
