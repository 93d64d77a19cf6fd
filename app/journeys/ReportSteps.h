#pragma once

#include <string>

class QWidget;

namespace orv::reports {
class TfrMemoView;
}
namespace orv::reports::designer {
class TfrDesignerWindow;
}

namespace orv::app::journeys {

class TDriver;

// The preview's print command to the PDF file printer, the file named pdf
// typed into the save dialog, then the preview's Close; the dialogs'
// pictures taken when asked.
void PrintToPdf(TDriver& d, QWidget& preview, const std::string& pdf, bool shots);

// The text of the PDF file as pdftotext reads it; its first page drawn into
// the journeys' picture named picture. A failure and "" without the file.
std::string PdfText(const std::string& pdf, const std::string& picture);

// A text object holding text, placed on the designer's page with the
// palette's "Text" button and a click at 40,40; nullptr (and a failure)
// when it did not come.
reports::TfrMemoView* PlaceTextObject(TDriver& d, QWidget* window, reports::designer::TfrDesignerWindow* designer,
                                      const char* text);

} // namespace orv::app::journeys
