/*
 * Looks up a creator function by class name and calls it to build a component for the given owner.
 */
#include "platform/ComponentFactory.h"

#include "platform/qt/PlatformClasses.h"
#include "storage/Exceptions.h"

#include <map>

namespace {
std::map<std::string, TComponentCreator>& Registry() {
    // Built on first use, so registering during static initialisation works in whatever order
    // files are initialised.
    static std::map<std::string, TComponentCreator> registry;
    return registry;
}
} // namespace

void RegisterComponentClass(const std::string& className, TComponentCreator creator) {
    // Registering a name again replaces its creator.
    Registry()[className] = std::move(creator);
}

TComponent* CreateComponent(const std::string& className, TComponent* owner) {
    RegisterPlatformClasses();
    const auto found = Registry().find(className);
    if (found == Registry().end())
        throw Exception("Class " + className + " not found");
    return found->second(owner);
}
