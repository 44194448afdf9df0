/*
 * Links components into a tree of owners and applies described values to them through named
 * writers. Construction enters a component in its owner's lists and destruction takes it out, so
 * either of the two may be deleted first. Derived classes publish their writers before
 * ApplyProperties is called.
 */
#include "platform/Component.h"

#include "storage/Exceptions.h"

#include <algorithm>

TComponent::TComponent(TComponent* owner) : owner_(owner) {
    if (owner_) {
        owner_->components_.push_back(this);
        owner_->owned_.push_back(this);
    }
}

TComponent::~TComponent() {
    DestroyOwned();
    if (owner_)
        owner_->Remove(this);
}

void TComponent::DestroyOwned() {
    // Owned components go in reverse order of creation, each unlinking itself first.
    while (!owned_.empty()) {
        // The loop ends only because the deleted component's destructor calls Remove on this one,
        // which shortens owned_.
        TComponent* last = owned_.back();
        delete last;
    }
}

void TComponent::Remove(TComponent* component) {
    std::erase(components_, component);
    std::erase(owned_, component);
}

void TComponent::Publish(const std::string& name, Writer writer) {
    writers_.emplace_back(name, std::move(writer));
}

bool TComponent::HasProperty(const std::string& name) const {
    return std::any_of(writers_.begin(), writers_.end(),
                       [&](const auto& w) { return w.first == name; });
}

void TComponent::ApplyProperties(const std::vector<std::pair<std::string, TPropValue>>& values) {
    // Every name is checked before the first write, so an unknown one leaves the component
    // unchanged. A value refused later does not undo the writes before it.
    for (const auto& [name, value] : values)
        if (!HasProperty(name))
            throw Exception("Property " + name + " does not exist on " + name_);
    for (const auto& [writerName, writer] : writers_)
        for (const auto& [name, value] : values)
            if (name == writerName)
                WriteProperty(name, writer, value);
}

// A refused value names its component and property, as the description spells them.
void TComponent::WriteProperty(const std::string& name, const Writer& writer,
                               const TPropValue& value) {
    try {
        writer(value);
    } catch (const Exception& error) {
        throw Exception("Error reading " + name_ + "." + name + ": " + error.Message());
    }
}

// Overrides handle their own events and pass the rest up, so a name that arrives here is known to
// none of them.
void TComponent::BindEvent(const std::string& event, const THandler&) {
    throw Exception("Event " + event + " does not exist on " + name_);
}

// Looks at directly owned components only, not at theirs; the first match wins.
TComponent* TComponent::FindComponent(const std::string& name) const {
    for (TComponent* c : components_)
        if (c->Name() == name)
            return c;
    return nullptr;
}
