#pragma once

#include "script/EvalObjVMT.h"
#include "platform/component/Strings.h"

#include <memory>
#include <string>
#include <vector>

namespace orv::platform::component {
class TComponent;
}

namespace orv::script {

class TSystemEval;

// "Component": the owned components of a component are its members, read as
// object references and never replaced.
class TKsComponentVMT : public TEvalObjVMT
{
public:
    explicit TKsComponentVMT(const std::string& name = "Component", const TEvalNativeClass* nativeClass = nullptr,
                             TEvalInstanceFactory instanceClass = nullptr);
    std::unique_ptr<TEvalObjVMT> NewSame(const std::string& name) const override;
    int IndexOfMember(TNativeObject* instance, const std::string& name) override;
    void GetMemberValue(TNativeObject* instance, int index, TEvalValue& result) override;
    void SetMemberValue(TNativeObject* instance, int index, TEvalValue& value) override;

    // The component held by the script variable "_OWNER" visible at the call;
    // none when there is no such variable.
    static platform::component::TComponent* GetOwnerComponent(TSystemEval* eval, TEvalState* state,
                                                              TCustomEvalObject* obj);
};

// A string list whose lines each carry an engine value, for scripts: the
// native class of "StringList". Lines added by native code through List()
// have no value.
class TKsStringList : public platform::component::TStrings
{
    ORV_CLASS(TKsStringList, platform::component::TStrings)

public:
    TKsStringList() = default;

    bool Sorted() const { return m_sorted; }
    void SetSorted(bool sorted);
    // Appends s (a sorted list inserts it in order, or takes the line it
    // already holds) and gives the line the value; the 0-based position.
    int AddLine(const std::string& s, TEvalValue value);
    void DeleteLine(int index);
    void ClearLines();
    void SetLines(const std::string& text);
    // The line whose text equals name without regard to case; -1 when none.
    int FindLine(const std::string& name);
    // The line's value (Null when it has none).
    TEvalValue LineValue(int index);
    void SetLineValue(int index, TEvalValue value);

private:
    // Native changes through List() leave the values unaligned; the lines
    // then have none.
    void Align();
    int FindSorted(const std::string& s, bool& found) const;

    std::vector<std::shared_ptr<TEvalValue>> m_values;
    bool m_sorted = false;
};

// "Strings": ADD (1-based result), Clear, Delete (0-based), Text, Count.
class TKsStringsVMT : public TEvalObjVMT
{
public:
    explicit TKsStringsVMT(const std::string& name = "Strings", const TEvalNativeClass* nativeClass = nullptr);
    std::unique_ptr<TEvalObjVMT> NewSame(const std::string& name) const override;
    void AddMembers() override;
};

// "StringList": a small dictionary; its lines are members by text.
class TKsStringListVMT : public TKsStringsVMT
{
public:
    explicit TKsStringListVMT(const std::string& name = "StringList");
    std::unique_ptr<TEvalObjVMT> NewSame(const std::string& name) const override;
    void AddMembers() override;
    TNativeObject* CreateInstance(TSystemEval* eval, TEvalObject* obj, TEvalFuncArgs* args,
                                  TEvalState* state) override;
    int IndexOfMember(TNativeObject* instance, const std::string& name) override;
    void GetMemberValue(TNativeObject* instance, int index, TEvalValue& result) override;
    void SetMemberValue(TNativeObject* instance, int index, TEvalValue& value) override;
};

class TKsCollectionItemVMT : public TEvalObjVMT
{
public:
    explicit TKsCollectionItemVMT(const std::string& name = "CollectionItem");
    std::unique_ptr<TEvalObjVMT> NewSame(const std::string& name) const override;
};

// Registers the event binders of notify and procedure events, then
// "Component", "Strings", "StringList" and "CollectionItem".
void RegisterClassBindings();

// Native objects that CREATE makes belong to the script until it frees them;
// a component among them that its owner frees first stops being the
// script's, so a later "Free" cannot free it twice. Those still held when
// the engine stops are freed by FreeScriptInstances.
void WatchScriptInstance(TNativeObject* instance);
void FreeScriptInstances();

} // namespace orv::script
