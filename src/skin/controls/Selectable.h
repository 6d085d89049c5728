#pragma once

namespace ui {

// Controls with a selected state (check boxes, options, list items), reached
// from code that only knows them as Control.
class Selectable {
 public:
  virtual ~Selectable() = default;
  virtual bool IsSelected() const = 0;
  // Selects or clears; raises kSelect or kUnselect when |raise_event| and the
  // state changed.
  virtual void SetSelected(bool selected, bool raise_event = true) = 0;
};

}  // namespace ui
