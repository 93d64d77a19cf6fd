#pragma once

#include "platform/component/StreamValue.h"

#include <functional>
#include <string>

namespace orv::platform::component {

class TPersistent;
class TReader;
class TWriter;

using TDefinedPropertyReader = std::function<void(TReader& reader, const TStreamValue& value)>;
using TDefinedPropertyWriter = std::function<TStreamValue(TWriter& writer)>;

// What an object's DefineProperties sees: the reader or writer of the stream
// in progress, to which it declares its extra stored properties.
class TFiler
{
public:
    virtual ~TFiler() = default;

    // The same object in the ancestor while writing differences, else nullptr.
    const TPersistent* Ancestor() const { return m_ancestor; }
    void SetAncestor(const TPersistent* ancestor) { m_ancestor = ancestor; }

    // Declares an extra property: read is called with its value when a stream
    // holds it; write gives its value and is called only when hasData. A
    // writer skips a value equal to the ancestor's, so hasData must also be
    // true when only the Ancestor() has data: an emptied value is a change.
    virtual void DefineProperty(const std::string& name, TDefinedPropertyReader read, TDefinedPropertyWriter write,
                                bool hasData) = 0;

private:
    const TPersistent* m_ancestor = nullptr;
};

} // namespace orv::platform::component
