/*
 * Builds, once each, the table of paper sizes from Qt's QPageSize list and the fixed table of
 * paper sources with their Windows bin numbers.
 */
#include "platform/print/PaperNames.h"

#include <QPageSize>
#include <QSizeF>

#include <cmath>
#include <set>

namespace orv::platform::print {

const std::vector<TPaperName>& PaperNames()
{
    // Built by the lambda on the first call and kept for the life of the program.
    static const std::vector<TPaperName> names = [] {
        std::vector<TPaperName> out;
        std::set<int> codes;
        for (int i = 0; i <= QPageSize::LastPageSize; ++i) {
            const auto id = QPageSize::PageSizeId(i);
            if (id == QPageSize::Custom)
                continue;
            TPaperName p;
            // Sizes without a Windows number are stored as custom sizes.
            const int code = QPageSize::windowsId(id);
            // A windowsId of zero or less, or 256 itself, is stored as kCustomPaper.
            p.Code = code > 0 && code != kCustomPaper ? code : kCustomPaper;
            // Only the first page size with a given Windows number is kept. Custom-size entries
            // are never dropped as duplicates, so several may share 256.
            if (p.Code != kCustomPaper && !codes.insert(p.Code).second)
                continue;
            p.Name = QPageSize::name(id).toLatin1().toStdString();
            const QSizeF mm = QPageSize::size(id, QPageSize::Millimeter);
            // Millimetres times ten, rounded: A4 at 210 x 297 mm gives 2100 x 2970.
            p.Width = int(std::lround(mm.width() * 10));
            p.Height = int(std::lround(mm.height() * 10));
            out.push_back(std::move(p));
        }
        return out;
    }();
    return names;
}

const std::vector<TBinName>& BinNames()
{
    static const std::vector<TBinName> bins = {
        {kDefaultBin, "Default"},   {1, "Upper tray"},         {2, "Lower tray"},   {3, "Middle tray"},
        {4, "Manual feed"},         {5, "Envelope"},           {6, "Envelope, manual feed"},
        {7, "Automatic"},           {8, "Tractor feed"},       {9, "Small format"}, {10, "Large format"},
        {11, "Large capacity"},     {14, "Cassette"},          {15, "Form source"}};
    return bins;
}

} // namespace orv::platform::print
