// A drop-down list of fixed choices: its items, the one chosen, and the change event, raised when
// the user chooses another.
#pragma once

#include "platform/Control.h"

#include <QComboBox>

#include <string>
#include <vector>

class TComboBox : public QComboBox, public TControl {
public:
    explicit TComboBox(TComponent* owner);

    void SetItems(const std::vector<std::string>& items);
    int ItemIndex() const { return currentIndex(); }
    // Chooses the item at index, as the user would: the change event follows.
    void SetItemIndex(int index) { setCurrentIndex(index); }
    std::string Text() const;

    void BindEvent(const std::string& event, const THandler& handler) override;

private:
    TNotifyEvent onChange_;
};
