// The cells of a string grid, with its fixed row and column shown as the view's headers.
#pragma once

#include <QAbstractTableModel>

#include <QColor>
#include <QString>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class GridModel : public QAbstractTableModel {
public:
    explicit GridModel(QObject* parent);

    // At most one fixed column and one fixed row, shown as the view's headers.
    void Reshape(int cols, int rows, int fixedCols, int fixedRows);
    int Cols() const { return cols_; }
    int Rows() const { return rows_; }
    int FixedCols() const { return fixedCols_; }
    int FixedRows() const { return fixedRows_; }
    void SetEditable(bool editable) { editable_ = editable; }

    const std::string& Cell(int col, int row) const { return cells_[Slot(col, row)]; }
    uint64_t Marks(int col, int row) const { return marks_[Slot(col, row)]; }
    // What the cell shows in place of its code page text; null where it shows that text.
    const QString& Shown(int col, int row) const { return shown_[Slot(col, row)]; }
    uint64_t Selected(int col, int row) const { return selected_[Slot(col, row)]; }
    // Stores the text and its marks (bit i marks character i, AllMarked the whole text); the view
    // learns of changed cells once control returns to the event loop, so a whole page can be
    // written cheaply.
    // shown, when not null, is what the cell shows in place of its code page text.
    void SetCell(int col, int row, const std::string& text, uint64_t marks, uint64_t selected = 0,
                 const QString& shown = {});
    // The same with shown as characters (not empty), written over what the cell showed in place:
    // a page read in an encoding is redrawn without a new string for each row.
    void SetCellChars(int col, int row, const std::string& text, uint64_t marks, uint64_t selected,
                      std::u32string_view shown);
    static constexpr uint64_t AllMarked = ~uint64_t{0};
    // A cell's ground: 0 for the view's own, else one of the owner's tints (tintColor's), told to a
    // screen reader in tintWords' words.
    uint8_t Tint(int col, int row) const { return tints_[Slot(col, row)]; }
    void SetTint(int col, int row, uint8_t tint);
    std::function<QColor(uint8_t tint)> tintColor;
    std::function<QString(uint8_t tint)> tintWords;
    // Drawn as a dim mark where a character begun before goes on (TStringGrid's).
    static constexpr char16_t ContinuationMark = 0xE000;
    // The marks of a cell whose text is marked only in part, for its delegate.
    static constexpr int MarksRole = Qt::UserRole + 1;
    // The selected characters of a cell (the same bits as the marks), for its delegate.
    static constexpr int SelectedRole = Qt::UserRole + 2;
    QModelIndex IndexOf(int col, int row) const;
    // Emits the pending change notifications now.
    void Flush();
    // Run around every emission of change notifications.
    std::function<void(bool emitting)> aroundFlush;
    // The colour of a wholly marked text.
    std::function<QColor()> markColor;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    size_t Slot(int col, int row) const { return static_cast<size_t>(row) * cols_ + col; }
    void ScheduleFlush();
    void SetText(size_t slot, const std::string& text, uint64_t marks, uint64_t selected);

    std::vector<std::string> cells_;
    std::vector<QString> shown_;
    std::u16string units_; // of the characters last given to SetCellChars
    std::vector<uint64_t> marks_;
    std::vector<uint64_t> selected_;
    std::vector<uint8_t> tints_;
    int cols_ = 0;
    int rows_ = 0;
    int fixedCols_ = 0;
    int fixedRows_ = 0;
    bool editable_ = false;
    bool flushPending_ = false;
};
