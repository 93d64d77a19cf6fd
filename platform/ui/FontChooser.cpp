/*
 * Builds a font dialog from an embedded QFontDialog and two combo boxes, one for colour and one
 * for character set, and turns its state back into a TFont. The constructor records in m_shown
 * what the picker displays for the start font. Result then applies to a copy of the start font
 * only the family, size and style bits that differ from that record. Enter inside the picker, and
 * the picker's own accept or reject, close the whole dialog.
 */
#include "platform/ui/FontChooser.h"

#include "platform/ui/QtBridge.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QFormLayout>
#include <QKeyEvent>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace orv::platform::ui {

namespace {

QIcon Swatch(TColor color)
{
    // A 16x12 block of the colour serves as each item's icon.
    QPixmap p(16, 12);
    p.fill(ToQColor(color));
    return QIcon(p);
}

} // namespace

const std::vector<std::pair<TColor, const char*>>& FontChooserDialog::Colors()
{
    // The list order is the order the colour box shows; each colour goes into its item's data,
    // which Result reads back.
    static const std::vector<std::pair<TColor, const char*>> c = {
        {clBlack, "Black"},   {clMaroon, "Maroon"}, {clGreen, "Green"},     {clOlive, "Olive"},
        {clNavy, "Navy"},     {clPurple, "Purple"}, {clTeal, "Teal"},       {clGray, "Gray"},
        {clSilver, "Silver"}, {clRed, "Red"},       {clLime, "Lime"},       {clYellow, "Yellow"},
        {clBlue, "Blue"},     {clFuchsia, "Fuchsia"}, {clAqua, "Aqua"},     {clWhite, "White"}};
    return c;
}

const std::vector<std::pair<int, const char*>>& FontChooserDialog::Scripts()
{
    // Each number is a character-set value as TFont stores it, and "Default" comes first in the
    // box.
    static const std::vector<std::pair<int, const char*>> s = {
        {1, "Default"},         {0, "Western"},   {238, "Central European"}, {204, "Cyrillic"},
        {161, "Greek"},         {162, "Turkish"}, {177, "Hebrew"},           {178, "Arabic"},
        {186, "Baltic"},        {163, "Vietnamese"}, {222, "Thai"},          {2, "Symbol"},
        {128, "Japanese"},      {129, "Hangul"},  {134, "Chinese Simplified"}, {136, "Chinese Traditional"},
        {255, "OEM/DOS"}};
    return s;
}

FontChooserDialog::FontChooserDialog(const TFont& start, QWidget* parent) : QDialog(parent)
{
    m_start.Assign(start);
    setWindowTitle("Font");
    auto* layout = new QVBoxLayout(this);
    Fonts = new QFontDialog(this);
    // Without its buttons and with Qt's own widgets, the picker can sit inside this dialog as a
    // child, which Qt::Widget below makes it.
    Fonts->setOptions(QFontDialog::NoButtons | QFontDialog::DontUseNativeDialog);
    Fonts->setWindowFlags(Qt::Widget);
    Fonts->setSizeGripEnabled(false);
    Fonts->setCurrentFont(ToQFont(start));
    // What the picker shows for the start font: a family it stands in with
    // or a size it rounds is no change of the person's.
    m_shown = Fonts->currentFont();
    // Enter and Esc inside the picker's own lists end the picker, a dialog
    // of its own: they end this one.
    connect(Fonts, &QDialog::accepted, this, &QDialog::accept);
    connect(Fonts, &QDialog::rejected, this, &QDialog::reject);
    // Lets eventFilter see key presses sent to the picker.
    Fonts->installEventFilter(this);
    layout->addWidget(Fonts);

    auto* effects = new QFormLayout;
    ColorBox = new QComboBox(this);
    ColorBox->setObjectName("ColorBox");
    for (const auto& [color, name] : Colors())
        ColorBox->addItem(Swatch(color), name, QVariant(color));
    int at = ColorBox->findData(QVariant(start.Color()));
    if (at < 0) {
        // A colour of its own (a system colour, a mixed one) stays offered.
        ColorBox->addItem(Swatch(start.Color()), "Custom", QVariant(start.Color()));
        at = ColorBox->count() - 1;
    }
    ColorBox->setCurrentIndex(at);
    effects->addRow("&Colour:", ColorBox);
    ScriptBox = new QComboBox(this);
    ScriptBox->setObjectName("ScriptBox");
    for (const auto& [charset, name] : Scripts())
        ScriptBox->addItem(name, QVariant(charset));
    at = ScriptBox->findData(QVariant(start.Charset()));
    if (at < 0) {
        // An unlisted value, e.g. 77, is shown as "Character set 77", so the box still gives it
        // back.
        ScriptBox->addItem(QStr("Character set " + std::to_string(start.Charset())), QVariant(start.Charset()));
        at = ScriptBox->count() - 1;
    }
    ScriptBox->setCurrentIndex(at);
    effects->addRow("Sc&ript:", ScriptBox);
    layout->addLayout(effects);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Enter anywhere is OK, not a hidden button of the picker.
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    layout->addWidget(buttons);
}

bool FontChooserDialog::eventFilter(QObject* watched, QEvent* event)
{
    // The picker has no button of its own to take Enter: it is OK here.
    if (watched == Fonts && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            accept();
            return true;
        }
    }
    // Every other event goes on to QDialog as usual.
    return QDialog::eventFilter(watched, event);
}

void FontChooserDialog::Result(TFont& font) const
{
    font.Assign(m_start);
    const QFont chosen = Fonts->currentFont();
    // The font is compared with what the picker first showed, not with the start font: if the
    // start family is not installed and the picker shows another family, the name changes only
    // when the user picks a family.
    if (chosen.family() != m_shown.family())
        font.SetName(FromQStr(chosen.family()));
    if (chosen.pointSizeF() != m_shown.pointSizeF())
        font.SetSize(static_cast<int>(chosen.pointSizeF() + 0.5));
    TFontStyles style = font.Style();
    // A style flag is set or cleared only when the picker's flag differs from what it first
    // showed; e.g. turning bold on adds fsBold and leaves the start's other bits as they were.
    const auto take = [&style](bool now, bool was, TFontStyle bit) {
        if (now != was)
            style = now ? (style | FontStyle(bit)) : (style & ~FontStyle(bit));
    };
    take(chosen.bold(), m_shown.bold(), fsBold);
    take(chosen.italic(), m_shown.italic(), fsItalic);
    take(chosen.underline(), m_shown.underline(), fsUnderline);
    take(chosen.strikeOut(), m_shown.strikeOut(), fsStrikeOut);
    font.SetStyle(style);
    // Colour and character set are always taken from the boxes; an untouched box still holds the
    // start value, since the constructor selected it.
    font.SetColor(ColorBox->currentData().toInt());
    font.SetCharset(ScriptBox->currentData().toInt());
}

} // namespace orv::platform::ui
