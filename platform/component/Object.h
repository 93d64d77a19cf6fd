#pragma once

#include "platform/component/ClassInfo.h"

#include <string>

namespace orv::platform::component {

template <class T> class TPropertyTable;

// Declares the run-time class of a class derived from TObject: put it first
// in the class body, and ORV_IMPLEMENT_CLASS in the .cpp with a
// DeclareProperties function that lists the published properties.
#define ORV_CLASS(Class, Parent)                                                            \
public:                                                                                     \
    using inherited = Parent;                                                               \
    static const ::orv::platform::component::TClassInfo* StaticClass();                    \
    const ::orv::platform::component::TClassInfo* ClassType() const override                \
    {                                                                                       \
        return StaticClass();                                                               \
    }                                                                                       \
    static void DeclareProperties(::orv::platform::component::TPropertyTable<Class>& props);\
                                                                                            \
private:

// The class record is built on first use (not by a static initialiser) and
// lives for the whole run. Registration by name is RegisterClass.
#define ORV_IMPLEMENT_CLASS(Class, Parent)                                                  \
    const ::orv::platform::component::TClassInfo* Class::StaticClass()                      \
    {                                                                                       \
        static const ::orv::platform::component::TClassInfo info(                           \
            #Class, Parent::StaticClass(),                                                  \
            ::orv::platform::component::MakeFactory<Class>(),                              \
            [](::orv::platform::component::TClassInfo& c) {                                 \
                ::orv::platform::component::TPropertyTable<Class> table(c);                 \
                Class::DeclareProperties(table);                                            \
            });                                                                             \
        return &info;                                                                       \
    }

// For a class that publishes nothing of its own.
#define ORV_IMPLEMENT_CLASS_NO_PROPS(Class, Parent)                                         \
    ORV_IMPLEMENT_CLASS(Class, Parent)                                                      \
    void Class::DeclareProperties(::orv::platform::component::TPropertyTable<Class>&) {}

// The root of the classes that carry run-time class information.
class TObject
{
public:
    virtual ~TObject() = default;

    static const TClassInfo* StaticClass();
    virtual const TClassInfo* ClassType() const { return StaticClass(); }

    const std::string& ClassName() const { return ClassType()->Name(); }
    // Is-a: the object's class is cls or derives from it.
    bool InheritsFrom(const TClassInfo* cls) const { return ClassType()->InheritsFrom(cls); }
    // The object's class is exactly cls.
    bool IsExactly(const TClassInfo* cls) const { return ClassType() == cls; }
};

// Checked downcast by run-time class: nullptr when obj is not a T.
template <class T>
T* ObjectAs(TObject* obj)
{
    return obj && obj->InheritsFrom(T::StaticClass()) ? static_cast<T*>(obj) : nullptr;
}
template <class T>
const T* ObjectAs(const TObject* obj)
{
    return obj && obj->InheritsFrom(T::StaticClass()) ? static_cast<const T*>(obj) : nullptr;
}

} // namespace orv::platform::component

#include "platform/component/PropertyTable.h"
