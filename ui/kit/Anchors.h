// Controls that keep their distances to edges of their parent when it grows,
// as the dialogs were designed: a grid grows with its dialog, a button in the
// bottom right corner stays in that corner. The distances are those of the
// design size, the smallest a dialog can be.
#pragma once

class QWidget;

namespace pellmor::ui {

enum Anchor : unsigned {
    AnchorLeft = 1,
    AnchorTop = 2,
    AnchorRight = 4,
    AnchorBottom = 8,
    AnchorTopLeft = AnchorLeft | AnchorTop,
    AnchorBottomLeft = AnchorLeft | AnchorBottom,
    AnchorBottomRight = AnchorRight | AnchorBottom,
    AnchorTopRight = AnchorRight | AnchorTop,
    AnchorAll = AnchorLeft | AnchorTop | AnchorRight | AnchorBottom,
};

// Anchored to both opposite edges the control grows with its parent; to one
// edge it keeps its distance to that edge; to neither of the two it keeps its
// place in the middle (AnchorBottom alone: a button in the middle of the
// bottom row). The control's geometry and its
// parent's size now are the design.
void anchor(QWidget* control, unsigned anchors);

} // namespace pellmor::ui
