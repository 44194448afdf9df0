// The base of everything a form description creates: a name, an owner that frees what it owns,
// the designer state, the published property writers, and the Loaded notification.
#pragma once

#include "platform/PropValue.h"
#include "platform/Types.h"

#include <memory>
#include <string>
#include <vector>

class TComponent : public TObject {
public:
    explicit TComponent(TComponent* owner);
    ~TComponent() override;
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    const std::string& Name() const { return name_; }
    void SetName(const std::string& name) { name_ = name; }
    TComponent* Owner() const { return owner_; }

    // The designer state: every run-time effect of a component is suppressed while it is set.
    bool Designing() const { return designing_; }
    void SetDesigning(bool designing) { designing_ = designing; }

    // Places the component inside parent, as its description nests it.
    virtual void SetParentComponent(TComponent* parent) { (void)parent; }
    // Runs once the whole form description that created the component has been read.
    virtual void Loaded() {}

    // Assigns the stored values of a description through the published writers, in the order
    // the writers were published, whatever order the description lists them in. A name that no
    // writer knows raises Exception; so does a value that a writer refuses, naming the component
    // and the property ("Error reading Grid.FixedCols: ...").
    void ApplyProperties(const std::vector<std::pair<std::string, TPropValue>>& values);
    bool HasProperty(const std::string& name) const;
    // Binds a handler to the event named event ("OnClick", ...). An event the component does not
    // have, or a handler of the wrong signature, raises Exception.
    virtual void BindEvent(const std::string& event, const THandler& handler);

    TComponent* FindComponent(const std::string& name) const;
    const std::vector<TComponent*>& Components() const { return components_; }

protected:
    // Frees the owned components now, in reverse order of creation, rather than last of all.
    void DestroyOwned();
    using Writer = std::function<void(const TPropValue&)>;
    void Publish(const std::string& name, Writer writer);

private:
    void Remove(TComponent* component);
    void WriteProperty(const std::string& name, const Writer& writer, const TPropValue& value);

    std::string name_;
    TComponent* owner_;
    bool designing_ = false;
    std::vector<TComponent*> components_;
    std::vector<TComponent*> owned_;
    std::vector<std::pair<std::string, Writer>> writers_;
};
