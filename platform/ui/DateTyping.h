#pragma once

// Qt-facing: included by the date picker's source only.

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QDateTimeEdit;
class QKeyEvent;
class QLineEdit;
class QValidator;

namespace orv::platform::ui {

// A date box typed over as a whole. The box edits its date a part (day,
// month, year) at a time and refuses a key that would replace the whole
// text, so a date typed over the selected one left the old date standing.
// Once a key is typed while the whole text is selected (or no date is
// shown), the typing is collected here and shown as typed; leaving the box
// (Tab, Enter, another control, an arrow key) hands the text to take,
// which sets the date or refuses it. Esc gives the typing up. Until then
// the typed text is the box's value for whoever reads it.
class TDateTyping : public QObject
{
public:
    using TTake = std::function<void(const QString& typed)>;

    TDateTyping(QDateTimeEdit* edit, TTake take);

    bool Typing() const { return m_typing; }
    // What is typed and not taken yet.
    QString Typed() const { return m_typed.trimmed(); }
    // Hands what was typed to take; nothing while nothing is typed.
    void Finish();
    // Shows the box's date again.
    void Restore();

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool Key(QKeyEvent* key);
    bool WholeSelected() const;
    void Show();

    QDateTimeEdit* m_edit;
    QLineEdit* m_line;
    TTake m_take;
    QString m_typed;
    bool m_typing = false;
    // The box's own check, which mends a day the month lacks into another
    // real date; it is set aside while a date is typed whole.
    QPointer<const QValidator> m_validator;
};

} // namespace orv::platform::ui
