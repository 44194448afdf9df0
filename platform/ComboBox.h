// A drop-down list of fixed choices: its items, the one chosen, and the change event, raised when
// the user chooses another.
#pragma once

#include "platform/Control.h"

#include <string>
#include <vector>

class TComboBox : public TControl {
public:
    explicit TComboBox(TComponent* owner);

    void SetItems(const std::vector<std::string>& items);
    int ItemIndex() const;
    // Chooses the item at index, as the user would: the change event follows.
    void SetItemIndex(int index);
    std::string Text() const;

    void BindEvent(const std::string& event, const THandler& handler) override;

private:
    TNotifyEvent onChange_;
};
