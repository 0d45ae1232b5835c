// The tab order of a form's controls as the design numbers them: each tab stop is added
// with its position, and the keyboard walks them by position, the controls of one
// position in the order they were added. Control is the backend's own handle on a
// control; the backend chains its controls in the order Controls gives.
#pragma once

#include <algorithm>
#include <utility>
#include <vector>

namespace ui::common {

template <class Control>
class TabOrder {
 public:
  void Add(int position, Control control) { entries_.emplace_back(position, control); }

  // The controls in the order the keyboard walks them; the first has the focus first.
  std::vector<Control> Controls() const {
    std::vector<std::pair<int, Control>> sorted = entries_;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Control> controls;
    controls.reserve(sorted.size());
    for (const auto& entry : sorted) controls.push_back(entry.second);
    return controls;
  }

 private:
  std::vector<std::pair<int, Control>> entries_;
};

}  // namespace ui::common
