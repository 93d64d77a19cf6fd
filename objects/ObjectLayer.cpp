#include "objects/ObjectLayer.h"

#include "objects/KsContainerScript.h"
#include "objects/KsContainers.h"
#include "objects/KsFrameScript.h"
#include "objects/TfrGroupPlug.h"

#include "platform/component/ClassRegistry.h"

namespace orv::objects {

void RegisterObjectLayer()
{
    platform::component::RegisterClasses({TfrGroupPlug::StaticClass(), TFieldsContainer::StaticClass(),
                                          TActionsContainer::StaticClass()});
    RegisterFrameScriptClasses();
    RegisterContainerScriptClasses();
}

} // namespace orv::objects
