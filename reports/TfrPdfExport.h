#pragma once

#include <string>

namespace orv::reports {

class TfrReport;

// Writes the prepared pages as a PDF document: texts in a standard font,
// frames and lines as strokes, fills as rectangles. Headless: nothing but
// the prepared pages is needed. Pictures are left out for now.
std::string PreparedToPdf(TfrReport& report);
void SavePreparedPdf(TfrReport& report, const std::string& fileName);

} // namespace orv::reports
