// A list of rows in columns whose texts the owner gives as they are shown (the library's list view
// with OwnerData), so that a long list holds nothing per row; a click or Enter on a row raises
// OnSelectItem with that row current.
#pragma once

#include "platform/Control.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class ListViewModel;

class TListView : public TControl {
public:
    explicit TListView(TComponent* owner);
    ~TListView() override;

    // The text of a row's column, asked as the row is shown.
    using ItemText = std::function<std::string(int row, int column)>;
    void SetItemText(ItemText text);
    void SetColumns(const std::vector<std::string>& captions, const std::vector<int>& widths);
    int ItemCount() const;
    // Rows past the old count are added; fewer rows start the list again.
    void SetItemCount(int count);
    // The current row; -1 for none.
    int ItemIndex() const;
    void SetItemIndex(int row);

    void BindEvent(const std::string& event, const THandler& handler) override;

private:
    // The list on the screen is platform/'s.
    class Widget;
    Widget& View() const;
    void Chosen();

    std::unique_ptr<ListViewModel> model_;
    TNotifyEvent onSelectItem_;
};
