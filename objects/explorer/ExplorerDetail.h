#pragma once

// The explorer's hooks into other parts, set at start-up (TfmExplorer.h)
// and read by the explorer's own files.

#include "objects/explorer/TfmExplorer.h"

#include <memory>

namespace orv::objects::explorer_detail {

std::unique_ptr<IExplorerFilterScreen> MakeFilterScreen();
const TObjectExporter& Exporter();
const TTransactionsOpener& TransactionsOpener();

} // namespace orv::objects::explorer_detail
