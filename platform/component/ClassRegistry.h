#pragma once

#include "platform/component/ClassInfo.h"

#include <string>
#include <string_view>
#include <vector>

namespace orv::platform::component {

// The classes that streams and scripts create by name. Registration is by
// explicit calls at start-up (or in a test's set-up).

// Registering the same class again does nothing; another class under a
// registered name raises "A class named %s already exists".
void RegisterClass(const TClassInfo* cls);
void RegisterClasses(const std::vector<const TClassInfo*>& classes);
void UnRegisterClass(const TClassInfo* cls);
// By name, case-insensitive; nullptr when not registered.
const TClassInfo* GetClass(std::string_view name);
// As GetClass, but raises "Class %s not found".
const TClassInfo* FindClass(std::string_view name);
std::vector<const TClassInfo*> RegisteredClasses();
// An instance of a registered class by name; a component gets owner. Raises
// for unknown and abstract classes.
TObject* CreateObject(std::string_view className, TComponent* owner = nullptr);

// Registers the classes of this library (TComponent, TCollection, TStrings ...).
void RegisterComponentClasses();

} // namespace orv::platform::component
