/*
 * Registers the object layer with the class registry and the script runtime. First the frame and
 * container classes are registered so design streams can create them, then the Ks controls. After
 * that come the control script classes, the SysFrame family, the grid, report and edit frame
 * classes, and last the container script classes.
 */
#include "objects/ObjectLayer.h"

#include "objects/KsContainerScript.h"
#include "objects/KsContainers.h"
#include "objects/KsControlScript.h"
#include "objects/KsFrameScript.h"
#include "objects/KsEdits.h"
#include "objects/TSysFrameEdit.h"
#include "objects/TfrGridDefault.h"
#include "objects/TfrGridObject.h"
#include "objects/TfrGroupPlug.h"

#include "platform/component/ClassRegistry.h"
#include "script/EvalObjVMT.h"

namespace orv::objects {

void RegisterObjectLayer()
{
    platform::component::RegisterClasses({TfrGroupPlug::StaticClass(), TFieldsContainer::StaticClass(),
                                          TActionsContainer::StaticClass(), TfrGridObject::StaticClass(),
                                          TfrGridDefault::StaticClass(), TfrGridReportAdmin::StaticClass(),
                                          TfrGridReport::StaticClass(), TSysFrameEdit::StaticClass()});
    RegisterKsControls();
    RegisterKsControlScriptClasses();
    RegisterFrameScriptClasses();
    // These frame classes are created after RegisterFrameScriptClasses has made "SysFrame".
    script::TEvalObjVMT::Create<TGridObjectVMT>("SysFrameGrid");
    script::TEvalObjVMT::Create<TGridDefaultVMT>("SysFrameObject");
    script::TEvalObjVMT::Create<TGridReportAdminVMT>("SysFrameReportAdmin");
    script::TEvalObjVMT::Create<TGridReportVMT>("SysFrameReport");
    script::TEvalObjVMT::Create<TSysFrameEditVMT>("SysFrameEdit");
    // The container script classes are registered last, after every frame class above.
    RegisterContainerScriptClasses();
}

} // namespace orv::objects
