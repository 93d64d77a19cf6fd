#pragma once

// The font dialog: the family, style and size picker of the toolkit with
// the colour and script choices beside it, so that a chosen font carries
// all it stores (name, size, style, colour, character set).

#include "platform/ui/Graphics.h"

#include <QDialog>
#include <QFont>

#include <utility>
#include <vector>

class QComboBox;
class QFontDialog;

namespace orv::platform::ui {

class FontChooserDialog : public QDialog
{
public:
    FontChooserDialog(const TFont& start, QWidget* parent = nullptr);
    // The start font with what was changed in the dialog; what was left
    // alone keeps its start value (a family not installed keeps its name).
    void Result(TFont& font) const;

    QFontDialog* Fonts = nullptr;
    QComboBox* ColorBox = nullptr;
    QComboBox* ScriptBox = nullptr;

    // The colours and character sets offered, as the font stores them.
    static const std::vector<std::pair<TColor, const char*>>& Colors();
    static const std::vector<std::pair<int, const char*>>& Scripts();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TFont m_start;
    QFont m_shown;
};

} // namespace orv::platform::ui
