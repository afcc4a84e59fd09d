/*
 * Keeps anchored controls placed against their parent's edges. anchor finds the parent's one
 * AnchoredChildren helper or makes it. The helper records the parent's size at that moment as the
 * design size, so the first anchor call on a parent fixes it for all later ones. For each control
 * added it records the control's geometry, places it at once, and places it again on every Resize
 * event of the parent. Each placement starts from the recorded geometry, so repeated resizes never
 * add up rounding.
 */
#include "ui/kit/Anchors.h"

#include <QEvent>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QWidget>

#include <vector>

namespace pellmor::ui {
namespace {

// Lives on the parent and places its anchored children at each resize.
class AnchoredChildren : public QObject {
public:
    explicit AnchoredChildren(QWidget* parent) : QObject(parent), design_(parent->size())
    {
        parent->installEventFilter(this);
    }

    void add(QWidget* control, unsigned anchors)
    {
        controls_.push_back({control, control->geometry(), anchors});
        place(controls_.back(), static_cast<QWidget*>(parent())->size());
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == parent() && event->type() == QEvent::Resize) {
            const QSize now = static_cast<QWidget*>(parent())->size();
            for (const Anchored& control : controls_)
                place(control, now);
        }
        // Returning false lets the parent handle its own resize as well.
        return false;
    }

private:
    struct Anchored {
        QPointer<QWidget> control;
        QRect design;
        unsigned anchors;
    };

    void place(const Anchored& anchored, QSize now) const
    {
        // A control deleted since it was added is skipped, because its QPointer is null by then.
        if (!anchored.control)
            return;
        // Design 400 x 300, now 500 x 360: dx is 100 and dy is 60. A left-and-right control 380
        // wide becomes 480 wide. A control anchored to the bottom alone moves down 60 and,
        // anchored to neither side, 50 to the right.
        const int dx = now.width() - design_.width();
        const int dy = now.height() - design_.height();
        QRect g = anchored.design;
        const unsigned a = anchored.anchors;
        if ((a & AnchorLeft) && (a & AnchorRight))
            g.setWidth(g.width() + dx);
        else if (a & AnchorRight)
            g.translate(dx, 0);
        else if (!(a & AnchorLeft))
            g.translate(dx / 2, 0); // to neither edge: it keeps its place in the middle
        if ((a & AnchorTop) && (a & AnchorBottom))
            g.setHeight(g.height() + dy);
        else if (a & AnchorBottom)
            g.translate(0, dy);
        else if (!(a & AnchorTop))
            g.translate(0, dy / 2);
        anchored.control->setGeometry(g);
    }

    QSize design_;
    std::vector<Anchored> controls_;
};

} // namespace

void anchor(QWidget* control, unsigned anchors)
{
    QWidget* parent = control->parentWidget();
    if (!parent)
        return;
    // Not findChild: without a meta-object of its own the class would match any child.
    AnchoredChildren* children = nullptr;
    // Scans the parent's direct children, so a parent has at most one helper for all its anchored
    // controls.
    for (QObject* child : parent->children())
        if ((children = dynamic_cast<AnchoredChildren*>(child)))
            break;
    if (!children)
        children = new AnchoredChildren(parent);
    children->add(control, anchors);
}

} // namespace pellmor::ui
