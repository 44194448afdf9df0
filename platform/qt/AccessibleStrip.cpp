/*
 * Presents an overview strip to Qt's accessibility layer as a list widget with one child for each
 * region. The list makes its children on demand, registers them with Qt and keeps only their ids,
 * so a child is looked up by id whenever it is asked for. A child holds no region data: name and
 * rectangle are read from the strip at each call, after a check that the widget and the index
 * still stand.
 */
#include "platform/qt/AccessibleStrip.h"

#include "platform/OverviewStrip.h"
#include "platform/qt/CodePage.h"
#include "platform/qt/ControlWidget.h"

#include <QAccessibleWidget>
#include <QPointer>

#include <algorithm>

#include <vector>

namespace {

// One region, by its place in the strip's list: it reads the strip's region of that place now,
// so it stays right as the regions change.
class AccessibleRegion : public QAccessibleInterface {
public:
    AccessibleRegion(TOverviewStrip& strip, int index)
        : strip_(strip), widget_(&ControlWidget(strip)), index_(index) {}

    // The widget goes with its strip: while it is there, so is the strip.
    bool isValid() const override { return widget_ && index_ < strip_.RegionCount(); }
    // A region is drawn by the strip and has no QObject of its own, so Qt reaches it only through
    // the list's child().
    QObject* object() const override { return nullptr; }
    QWindow* window() const override {
        return widget_ ? widget_->window()->windowHandle() : nullptr;
    }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override {
        return widget_ ? QAccessible::queryAccessibleInterface(widget_.data()) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text kind) const override {
        if (kind != QAccessible::Name || !isValid())
            return {};
        return AnsiToQString(strip_.Region(index_).text);
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        if (!isValid())
            return {};
        const TStripRegion& region = strip_.Region(index_);
        const int height = widget_->height();
        const int top = static_cast<int>(region.from * height);
        // from and to are fractions of the widget's height. A thin region still gets one pixel:
        // with height 200, from 0.5 and to 0.502, both ends truncate to 100, and bottom becomes
        // 101.
        const int bottom = std::max(top + 1, static_cast<int>(region.to * height));
        return {widget_->mapToGlobal(QPoint(0, top)), QSize(widget_->width(), bottom - top)};
    }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override {
        QAccessible::State state;
        state.readOnly = true;
        return state;
    }

private:
    // Read only after widget_ is found non-null; isValid() tests the pointer first, so a strip
    // that has gone is not touched.
    TOverviewStrip& strip_;
    QPointer<QWidget> widget_;
    int index_;
};

class AccessibleStrip : public QAccessibleWidget {
public:
    explicit AccessibleStrip(TOverviewStrip& strip)
        : QAccessibleWidget(&ControlWidget(strip), QAccessible::List), strip_(strip) {}
    // Registered interfaces belong to Qt's cache, so they are deleted through their ids, not with
    // delete.
    ~AccessibleStrip() override {
        for (const QAccessible::Id id : regions_)
            QAccessible::deleteAccessibleInterface(id);
    }

    int childCount() const override { return strip_.RegionCount(); }
    QAccessibleInterface* child(int index) const override {
        if (index < 0 || index >= strip_.RegionCount())
            return nullptr;
        // Fills every place up to index, so that an id's position equals its region's index:
        // child(3) on an empty list registers regions 0 to 3.
        while (static_cast<int>(regions_.size()) <= index)
            regions_.push_back(QAccessible::registerAccessibleInterface(
                new AccessibleRegion(strip_, static_cast<int>(regions_.size()))));
        return QAccessible::accessibleInterface(regions_[static_cast<size_t>(index)]);
    }
    // Finds only children that child() has already made; any other interface gives -1.
    int indexOfChild(const QAccessibleInterface* child) const override {
        for (size_t i = 0; i < regions_.size(); ++i)
            if (QAccessible::accessibleInterface(regions_[i]) == child)
                return static_cast<int>(i);
        return -1;
    }

private:
    TOverviewStrip& strip_;
    // Grows inside the const child() and does not shrink with the strip. Entries past the region
    // count stay registered but report themselves invalid until the count covers them again.
    mutable std::vector<QAccessible::Id> regions_;
};

} // namespace

QAccessibleInterface* NewAccessibleStrip(TOverviewStrip& strip) {
    return new AccessibleStrip(strip);
}
