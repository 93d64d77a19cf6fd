#pragma once

#include "script/EvalVariables.h"

#include <string>

namespace orv::platform::component {
class TObject;
}

namespace orv::objects {

// One parameter of a filter, kept in step with its control on the filter
// screen: setting the value shows it in the control, and the control's
// handlers below set the value; a guard keeps a change from coming back.
class TFilterVariable : public script::TVariable
{
public:
    // Flag bits the filter screen reads.
    enum : int { DropDown = 1, Fixed = 4, Required = 8 };

    bool Changed = false;
    bool Syncing = false;
    platform::component::TObject* Control = nullptr;
    std::string TITLE;
    // "C" text, "D" date, "O" object reference.
    std::string VarType;
    std::string TableAlias;
    std::string FieldName;
    std::string xOperator;
    int GID = 0;
    std::string xData;
    int ObjID = 0;
    int FLAGS = 0;
    // The filter item's kind; a kind other than 1 with "=" fixes its field
    // for the rows the filter shows.
    int Kind = 0;

    bool HasFlag(int mask) const { return (FLAGS & mask) != 0; }
    bool FixesField() const { return xOperator == "=" && Kind != 1; }

    std::shared_ptr<script::TEvalVariable> NewSame() const override { return std::make_shared<TFilterVariable>(); }
    void SetValue(script::TCustomEvalObject* obj, script::TNativeObject* instance, script::TEvalValue& value,
                  bool owned) override;

    // Handlers the filter screen gives the controls it makes.
    void EditChanged(platform::component::TObject* sender);
    void DateEditChanged(platform::component::TObject* sender, bool& handled);
    void ObjectPicked(platform::component::TObject* sender, platform::component::TObject* source, int id,
                      const std::string& fieldName);

private:
    void Assign(script::TEvalValue value);
};

// The variables of a filter screen.
class TFilterVariables : public script::TPrivateVariables
{
public:
    TFilterVariable* AddFilterVariable(const std::string& name);
    TFilterVariable* FindFilterVariable(const std::string& name);
};

} // namespace orv::objects
