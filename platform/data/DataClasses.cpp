/*
 * Registers the data source, the database data set and each field kind with the class registry in
 * one call, so that a design or stream naming any of these classes can create it. The function
 * keeps no state of its own and can run at any point before those classes are looked up.
 */
#include "platform/data/DataClasses.h"

#include "platform/component/ClassRegistry.h"
#include "platform/data/DataSource.h"
#include "platform/data/FieldKinds.h"
#include "platform/data/IBDataSet.h"

namespace orv::platform::data {

void RegisterDataClasses()
{
    component::RegisterClasses({TDataSource::StaticClass(), TIBDataSet::StaticClass(),
                                TStringField::StaticClass(), TIntegerField::StaticClass(),
                                TSmallintField::StaticClass(), TLargeintField::StaticClass(),
                                TFloatField::StaticClass(), TBCDField::StaticClass(),
                                TDateTimeField::StaticClass(), TDateField::StaticClass(),
                                TTimeField::StaticClass(), TBooleanField::StaticClass(),
                                TBlobField::StaticClass(), TMemoField::StaticClass()});
}

} // namespace orv::platform::data
