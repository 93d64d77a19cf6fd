/*
 * Registers TfrGroupPlug as a class derived from TfrGroupFrame, declaring no properties of its
 * own.
 */
#include "objects/TfrGroupPlug.h"

#include "platform/component/PropertyTable.h"

namespace orv::objects {

ORV_IMPLEMENT_CLASS(TfrGroupPlug, TfrGroupFrame)

void TfrGroupPlug::DeclareProperties(platform::component::TPropertyTable<TfrGroupPlug>&) {}

} // namespace orv::objects
