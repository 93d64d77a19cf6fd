/*
 * Keeps a process-wide list of class records behind one mutex and looks them up by name, ignoring
 * case. Registering the same record again does nothing, while a different record under a name
 * already taken throws. GetClass returns nullptr for an unknown name, FindClass throws instead,
 * and CreateObject creates the instance through the found class's factory.
 */
#include "platform/component/ClassRegistry.h"

#include "platform/component/Collection.h"
#include "platform/component/Component.h"
#include "platform/component/Strings.h"

#include "platform/base/Exception.h"
#include "platform/base/Text.h"

#include <algorithm>
#include <mutex>

namespace orv::platform::component {

namespace {

struct Registry
{
    std::mutex mutex;
    std::vector<const TClassInfo*> classes;
};

Registry& Reg()
{
    // Created on first use.
    static Registry r;
    return r;
}

const TClassInfo* Lookup(const std::vector<const TClassInfo*>& classes, std::string_view name)
{
    // Linear search; registration keeps names unique, so at most one record matches.
    for (const TClassInfo* c : classes)
        if (base::SameText(c->Name(), name))
            return c;
    return nullptr;
}

} // namespace

void RegisterClass(const TClassInfo* cls)
{
    auto& r = Reg();
    std::lock_guard lock(r.mutex);
    if (const TClassInfo* existing = Lookup(r.classes, cls->Name())) {
        if (existing == cls)
            return;
        throw base::Exception("A class named " + cls->Name() + " already exists");
    }
    r.classes.push_back(cls);
}

void RegisterClasses(const std::vector<const TClassInfo*>& classes)
{
    // Each registration takes the lock separately, so if one throws, the earlier ones stay
    // registered.
    for (const TClassInfo* c : classes)
        RegisterClass(c);
}

void UnRegisterClass(const TClassInfo* cls)
{
    auto& r = Reg();
    std::lock_guard lock(r.mutex);
    // Removes by pointer; a record that is not registered is ignored.
    r.classes.erase(std::remove(r.classes.begin(), r.classes.end(), cls), r.classes.end());
}

const TClassInfo* GetClass(std::string_view name)
{
    auto& r = Reg();
    std::lock_guard lock(r.mutex);
    return Lookup(r.classes, name);
}

const TClassInfo* FindClass(std::string_view name)
{
    const TClassInfo* c = GetClass(name);
    if (!c)
        throw base::Exception("Class " + std::string(name) + " not found");
    return c;
}

std::vector<const TClassInfo*> RegisteredClasses()
{
    auto& r = Reg();
    std::lock_guard lock(r.mutex);
    // Returns a copy so that callers can iterate without holding the lock.
    return r.classes;
}

TObject* CreateObject(std::string_view className, TComponent* owner)
{
    return FindClass(className)->CreateInstance(owner);
}

void RegisterComponentClasses()
{
    RegisterClasses({TPersistent::StaticClass(), TComponent::StaticClass(), TCollection::StaticClass(),
                     TCollectionItem::StaticClass(), TStrings::StaticClass()});
}

} // namespace orv::platform::component
