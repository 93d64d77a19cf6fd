#pragma once

#include "platform/component/Filer.h"
#include "platform/component/PropValue.h"
#include "platform/component/StreamValue.h"

#include <functional>
#include <string>
#include <unordered_set>
#include <vector>

namespace orv::platform::component {

class TCollection;
class TComponent;
class TObject;
class TPersistent;
class TPropInfo;

struct TReadOptions
{
    // Strict: the first error raises and the components this read created
    // are freed. Tolerant (designs whose classes changed since they were
    // saved): unknown properties, missing components and bad values are
    // skipped and listed in TReader::Errors.
    bool strict = false;
    // Binds an event handler named in the stream; without it the event keeps
    // only the name.
    std::function<void(TMethod& method)> findMethod;

    static TReadOptions Strict()
    {
        TReadOptions o;
        o.strict = true;
        return o;
    }
};

// Applies a stream record to components: into an existing root (components
// of "inherited" records are found by name and updated, new ones created
// from the class registry) or into a root it creates.
class TReader : public TFiler
{
public:
    explicit TReader(TReadOptions options = {});

    // root nullptr: the root is created from the record's class with owner
    // rootOwner. Returns the root.
    TComponent* ReadRoot(const TStreamObject& record, TComponent* root, TComponent* rootOwner = nullptr);

    // Reads a collection value (clearing the collection first), for
    // DefineProperties readers.
    void ReadCollection(TCollection& collection, const TStreamValue& value);

    TComponent* Root() const { return m_root; }
    bool Strict() const { return m_options.strict; }
    const std::vector<std::string>& Errors() const { return m_errors; }
    // Strict: raises message. Tolerant: records it and returns.
    void Error(const std::string& message);

    void DefineProperty(const std::string& name, TDefinedPropertyReader read, TDefinedPropertyWriter write,
                        bool hasData) override;

private:
    struct Fixup
    {
        TObject* target;
        const TPropInfo* prop;
        std::string reference;
        // Objects from the component down to target: a collection cleared
        // later in the same read drops fixups into its items.
        std::vector<const TObject*> chain;
    };

    void ReadComponent(const TStreamObject& record, TComponent* parent);
    void ReadChildren(const std::vector<TStreamObject>& children, TComponent* parent);
    void ReadProperties(TObject& obj, const std::vector<TStreamProperty>& props);
    void ReadProperty(TObject& obj, const std::string& name, const TStreamValue& value);
    void ApplyValue(TObject& obj, const TPropInfo& prop, const TStreamValue& value);
    void ResolveFixups();
    TComponent* FindReference(const std::string& reference) const;
    // False when this read has loaded the component already.
    bool BeginLoading(TComponent* component);
    void FinishLoading(bool ok);

    TReadOptions m_options;
    TComponent* m_root = nullptr;
    std::vector<std::string> m_errors;
    std::vector<TComponent*> m_loaded;
    std::unordered_set<const TComponent*> m_loadedSet;
    std::vector<TComponent*> m_created;
    std::vector<Fixup> m_fixups;
    std::vector<const TObject*> m_chain;
    // DefineProperty lookup in progress.
    const std::string* m_definedName = nullptr;
    const TStreamValue* m_definedValue = nullptr;
    bool* m_definedFound = nullptr;
    int m_depth = 0;
};

} // namespace orv::platform::component
