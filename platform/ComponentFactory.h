// Creates components by their class name, as form descriptions name them.
#pragma once

#include <functional>
#include <string>

class TComponent;

using TComponentCreator = std::function<TComponent*(TComponent* owner)>;

void RegisterComponentClass(const std::string& className, TComponentCreator creator);
template <class T> void RegisterComponentClass(const std::string& className) {
    RegisterComponentClass(className, [](TComponent* owner) { return new T(owner); });
}
// Raises Exception for a class that is not registered.
TComponent* CreateComponent(const std::string& className, TComponent* owner);
