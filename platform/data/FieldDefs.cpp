/*
 * Keeps a data set's list of column definitions and turns a definition into a field object. Update
 * empties the list and has the data set refill it through InternalInitFieldDefs, which adds each
 * column with Add. NewField builds a field of the definition's kind through the CreateField
 * factory, and CreateField hands that field to the data set, which then owns it.
 */
#include "platform/data/FieldDefs.h"

#include "platform/base/Text.h"
#include "platform/data/DataSet.h"
#include "platform/data/FieldKinds.h"

namespace orv::platform::data {

int TFieldDefs::IndexOf(const std::string& name) const
{
    for (int i = 0; i < Count(); ++i)
        if (base::SameText(m_items[i].Name, name))
            return i;
    return -1;
}

void TFieldDefs::Add(const std::string& name, TFieldType type, int size, bool required)
{
    Add(TFieldDef{name, type, size, 0, required});
}

void TFieldDefs::Add(TFieldDef def)
{
    // IndexOf compares names case-insensitively, so adding "Id" after "ID" raises.
    if (IndexOf(def.Name) >= 0)
        DatabaseError("Duplicate field name '" + def.Name + "'");
    m_items.push_back(std::move(def));
}

void TFieldDefs::Update()
{
    // The list is emptied before the data set refills it because Add raises on any name already
    // present.
    m_dataSet.CheckInactive();
    m_items.clear();
    m_dataSet.InternalInitFieldDefs();
    m_updated = true;
}

std::unique_ptr<TField> TFieldDefs::NewField(int index) const
{
    const TFieldDef& def = m_items.at(index);
    auto f = data::CreateField(def.DataType, def.Size);
    f->SetFieldName(def.Name);
    f->SetRequired(def.Required);
    // A BCD field takes the definition's precision as is, even 0. A float field keeps its own
    // default unless the definition gives a positive number.
    if (auto* bcd = dynamic_cast<TBCDField*>(f.get()))
        bcd->SetPrecision(def.Precision);
    else if (auto* real = dynamic_cast<TFloatField*>(f.get()); real && def.Precision > 0)
        real->SetPrecision(def.Precision);
    return f;
}

TField* TFieldDefs::CreateField(int index) const
{
    return m_dataSet.AddField(NewField(index));
}

} // namespace orv::platform::data
