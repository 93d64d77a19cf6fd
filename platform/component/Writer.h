#pragma once

#include "platform/component/Filer.h"
#include "platform/component/StreamValue.h"

#include <string>
#include <unordered_set>
#include <vector>

namespace orv::platform::component {

class TCollection;
class TComponent;
class TObject;
class TPropInfo;

// Turns a component tree into a stream record: the whole tree, or only what
// differs from an ancestor (the same design read from the parent class).
class TWriter : public TFiler
{
public:
    // ancestor: the root as the ancestor design alone builds it, or nullptr.
    TWriter(TComponent* root, const TComponent* ancestor = nullptr);

    TStreamObject WriteRoot();

    TComponent* Root() const { return m_root; }
    // A collection as a stream value, for DefineProperties writers.
    TStreamValue CollectionValue(const TCollection& collection);
    // How a reference to component is spelled relative to the root.
    static std::string ReferenceName(const TComponent* component, const TComponent* root);

    void DefineProperty(const std::string& name, TDefinedPropertyReader read, TDefinedPropertyWriter write,
                        bool hasData) override;

private:
    // depth: of the component's record under the root's (0), limited as the
    // readers limit it, which also ends a child list that leads back to an
    // ancestor of the child.
    TStreamObject WriteComponent(TComponent* component, const TComponent* ancestor, const TComponent* ancestorRoot,
                                 int depth);
    void WriteProperties(const TObject& obj, const TObject* ancestor, const std::string& prefix,
                         std::vector<TStreamProperty>& out, int depth);
    static bool ValueOf(const TObject& obj, const TPropInfo& prop, const TComponent* root, TStreamValue& value);
    std::vector<std::pair<std::string, TStreamValue>> DefinedValues(const TObject& obj, const TObject* ancestor);

    template <class F>
    auto AncestorSide(F f) -> decltype(f());

    TComponent* m_root;
    // Components written so far: one listed twice (a child list leading back
    // up the tree) would be read as two records of one name.
    std::unordered_set<const TComponent*> m_written;
    const TComponent* m_refRoot = nullptr;
    const TComponent* m_ancestor;
    const TComponent* m_ancestorRoot = nullptr;
    // Collects DefineProperty values while a DefineProperties call runs.
    std::vector<std::pair<std::string, TStreamValue>>* m_defined = nullptr;
    int m_depth = 0;
};

} // namespace orv::platform::component
