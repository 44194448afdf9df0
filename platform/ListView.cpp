/*
 * Shows a table whose cells are fetched from a callback while Qt paints, so only the row count and
 * the column captions are stored. TListView changes those through ListViewModel, which signals
 * each change to the view, and the view then asks data() for the cells it needs. Clicks and Enter
 * both end in Chosen, which hands OnSelectItem to the application to run.
 */
#include "platform/ListView.h"

#include "platform/Application.h"
#include "platform/qt/CodePage.h"
#include "platform/qt/ControlWidget.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QKeyEvent>
#include <QTableView>

// The model between the callback and the Qt view. rows and captions may change only between the
// begin and end calls of SetRows and SetCaptions, or the view would work with stale counts.
class ListViewModel : public QAbstractTableModel {
public:
    // Qt asks for the children of a cell as well; a flat table must answer 0 there.
    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : rows; }
    int columnCount(const QModelIndex& parent) const override {
        return parent.isValid() ? 0 : static_cast<int>(captions.size());
    }
    QVariant data(const QModelIndex& index, int role) const override {
        // Until SetItemText has given a callback the cells are simply blank.
        if (role != Qt::DisplayRole || !text)
            return {};
        return AnsiToQString(text(index.row(), index.column()));
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (role != Qt::DisplayRole || orientation != Qt::Horizontal ||
            section >= static_cast<int>(captions.size()))
            return {};
        return AnsiToQString(captions[static_cast<size_t>(section)]);
    }
    // Growth is signalled as an insertion, so the view keeps its current row and scroll position:
    // from 3 rows to 5, rows 3 to 4 are announced. A smaller count resets the model, which drops
    // the current row. An equal count signals nothing.
    void SetRows(int count) {
        if (count > rows) {
            beginInsertRows({}, rows, count - 1);
            rows = count;
            endInsertRows();
        } else if (count < rows) {
            beginResetModel();
            rows = count;
            endResetModel();
        }
    }
    void SetCaptions(std::vector<std::string> to) {
        // A full reset, since the number of columns may change too; the current row is lost with
        // it.
        beginResetModel();
        captions = std::move(to);
        endResetModel();
    }

    int rows = 0;
    std::vector<std::string> captions;
    TListView::ItemText text;
};

class TListView::Widget : public QTableView {
public:
    explicit Widget(TListView& list) : list_(list) {
        setSelectionBehavior(QAbstractItemView::SelectRows);
        setSelectionMode(QAbstractItemView::SingleSelection);
        setEditTriggers(QAbstractItemView::NoEditTriggers);
        verticalHeader()->hide();
        verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
        horizontalHeader()->setStretchLastSection(true);
        connect(this, &QAbstractItemView::clicked, this, [this] { list_.Chosen(); });
    }

protected:
    void keyPressEvent(QKeyEvent* event) override {
        // Enter is used up only when a row is current; otherwise it goes on to the table like any
        // other key.
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
            list_.ItemIndex() >= 0) {
            list_.Chosen();
            return;
        }
        QTableView::keyPressEvent(event);
    }

private:
    TListView& list_;
};

TListView::TListView(TComponent* owner)
    : TControl(owner, std::make_unique<Face>(new Widget(*this), QPalette::Base)),
      model_(std::make_unique<ListViewModel>()) {
    View().setModel(model_.get());
    PublishControlProperties();
    Publish("Columns", [this](const TPropValue& v) {
        std::vector<std::string> captions;
        std::vector<int> widths;
        for (const TPropValue& column : v.items) {
            const TPropValue* caption = column.Field("Caption");
            const TPropValue* width = column.Field("Width");
            captions.push_back(caption ? caption->AsText() : std::string());
            // A column without a width gets 80, and one without a caption an empty text, so both
            // lists keep one entry per column.
            widths.push_back(width ? static_cast<int>(width->AsInt()) : 80);
        }
        SetColumns(captions, widths);
    });
}

// The model goes before the view that shows it: the view lets go of it first.
TListView::~TListView() {
    // The widget may already be gone, hence the test.
    if (QWidget* view = FaceOf(*this).widget)
        static_cast<Widget*>(view)->setModel(nullptr);
}

TListView::Widget& TListView::View() const {
    return ControlWidgetAs<Widget>(*this);
}

void TListView::SetItemText(ItemText text) {
    model_->text = std::move(text);
}

void TListView::SetColumns(const std::vector<std::string>& captions,
                           const std::vector<int>& widths) {
    // The captions go first because they create the columns; a width can only be set on a column
    // that exists.
    model_->SetCaptions(captions);
    for (size_t i = 0; i < widths.size(); ++i)
        View().setColumnWidth(static_cast<int>(i), widths[i]);
}

int TListView::ItemCount() const {
    return model_->rows;
}

void TListView::SetItemCount(int count) {
    model_->SetRows(count);
}

int TListView::ItemIndex() const {
    const QModelIndex current = View().currentIndex();
    return current.isValid() ? current.row() : -1;
}

void TListView::SetItemIndex(int row) {
    if (row < 0 || row >= model_->rows)
        View().clearSelection();
    else
        View().selectRow(row);
}

void TListView::BindEvent(const std::string& event, const THandler& handler) {
    if (event == "OnSelectItem")
        onSelectItem_ = HandlerAs<TNotifyEvent>(handler, event);
    else
        TControl::BindEvent(event, handler);
}

// Reached from a click or Enter, not from SetItemIndex, so a handler may move the current row
// without being raised again.
void TListView::Chosen() {
    if (onSelectItem_ && ItemIndex() >= 0)
        Application->Dispatch([this] { onSelectItem_(this); });
}
