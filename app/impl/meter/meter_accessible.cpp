/*
 * Describes the meter view to assistive technology as a group with one text child per readout. The
 * factory builds a MeterAccessible for a view, which registers its children with Qt and keeps only
 * their ids. Names, rectangles and visibility are read from the view on each request, so no copy
 * of them can go stale.
 */
#include "app/impl/meter/meter_accessible.h"

#include "app/impl/meter/meter_view.h"

#include <QAccessibleWidget>
#include <QPointer>

#include <array>

namespace pellora {
namespace {

// Has no QObject of its own, so it is reached through its registered id. The view pointer turns
// null when the view is destroyed, and the methods that call into the view test it first.
class ReadoutAccessible final : public QAccessibleInterface
{
public:
    ReadoutAccessible(MeterView& view, Readout readout) : view_(&view), readout_(readout) {}

    bool isValid() const override { return view_ != nullptr; }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return view_ ? view_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override
    {
        // With the view gone this queries a null object, which yields a null parent.
        return QAccessible::queryAccessibleInterface(view_.data());
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    QAccessible::Role role() const override { return QAccessible::StaticText; }
    void setText(QAccessible::Text, const QString&) override {}

    QString text(QAccessible::Text kind) const override
    {
        return view_ && kind == QAccessible::Name ? view_->readoutName(readout_) : QString();
    }

    QRect rect() const override
    {
        if (!view_)
            return {};
        const QRect local = view_->readoutRect(readout_);
        // Accessibility rectangles are in screen coordinates, while readoutRect() is relative to
        // the view.
        return {view_->mapToGlobal(local.topLeft()), local.size()};
    }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.readOnly = true;
        state.invisible = !view_ || !view_->isVisible();
        return state;
    }

private:
    QPointer<MeterView> view_;
    Readout readout_;
};

class MeterAccessible final : public QAccessibleWidget
{
public:
    explicit MeterAccessible(MeterView& view) : QAccessibleWidget(&view, QAccessible::Grouping)
    {
        // Registration hands each child to Qt's accessibility cache, which owns it from then on;
        // the ids are kept to find and delete the children.
        for (std::size_t i = 0; i < kReadouts.size(); ++i)
            children_[i] =
                QAccessible::registerAccessibleInterface(new ReadoutAccessible(view, kReadouts[i]));
    }

    ~MeterAccessible() override
    {
        // Deletes the child along with its id, so no readout outlives its group in the cache.
        for (const QAccessible::Id id : children_)
            QAccessible::deleteAccessibleInterface(id);
    }

    int childCount() const override { return static_cast<int>(children_.size()); }

    QString text(QAccessible::Text kind) const override
    {
        // The cast holds because the constructor accepts nothing but a MeterView.
        if (kind == QAccessible::Description)
            return static_cast<MeterView*>(object())->details();
        return QAccessibleWidget::text(kind);
    }

    QAccessibleInterface* child(int index) const override
    {
        if (index < 0 || index >= childCount())
            return nullptr;
        return QAccessible::accessibleInterface(children_[static_cast<std::size_t>(index)]);
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        for (int i = 0; i < childCount(); ++i) {
            // Comparing pointers is enough, since an id always resolves to the same registered
            // object.
            if (this->child(i) == child)
                return i;
        }
        return -1;
    }

    QAccessibleInterface* childAt(int x, int y) const override
    {
        for (int i = 0; i < childCount(); ++i) {
            // The point is in screen coordinates, as rect() is. A point between the readouts finds
            // no child and gives null.
            if (child(i)->rect().contains(x, y))
                return child(i);
        }
        return nullptr;
    }

private:
    std::array<QAccessible::Id, kReadouts.size()> children_{};
};

QAccessibleInterface* meterFactory(const QString&, QObject* object)
{
    // Qt offers other objects here too; returning null leaves them to the other factories.
    if (auto* view = qobject_cast<MeterView*>(object))
        return new MeterAccessible(*view);
    return nullptr;
}

} // namespace

void installMeterAccessibility()
{
    // A static local is initialised once, even with concurrent callers, so repeated calls don't
    // install the factory again.
    static const bool installed = [] {
        QAccessible::installFactory(&meterFactory);
        return true;
    }();
    static_cast<void>(installed);
}

} // namespace pellora
