#pragma once

#include <string>

namespace orv::reports {

class TfrReport;

// Writes the prepared pages as a PDF document: texts in embedded TrueType
// fonts (subsets, so any character of the code page prints), frames and
// lines as strokes in their styles, fills as rectangles, bitmap and JPEG
// pictures. Headless: nothing but the prepared pages and the font files is
// needed.
std::string PreparedToPdf(TfrReport& report);
void SavePreparedPdf(TfrReport& report, const std::string& fileName);

} // namespace orv::reports
