#pragma once

#include "core/TTableSet.h"

#include <string>

namespace orv::reports::test {

// The roles of a registered documents table as the configuration would give
// them, for generated band SQL.
class TDocConf : public core::TTableConf
{
public:
    using TTableConf::TTableConf;
    std::string IDField() override { return "ID"; }
    std::string GIDField() override { return "GID"; }
    std::string FlagsField() override { return ""; }
    std::string DateField() override { return "DDATE"; }
    std::string NumberField() override { return "NUMBER"; }
    std::string ItemIDField() override { return ""; }
    std::string LangIDField() override { return ""; }
    std::string SourceTable() override { return ""; }
    std::string ItemGenerator() override { return ""; }
};

} // namespace orv::reports::test
