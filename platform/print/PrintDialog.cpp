/*
 * Builds the print dialog's controls anew on each Execute and seeds them from the public fields.
 * It then takes the next queued answer, throws when the run is unattended and nothing is queued,
 * or else shows the dialog modally. On OK it copies the controls back into the fields. The answer
 * queue is process-wide and first in, first out, and each Execute takes at most one entry from it.
 * The Set methods use control pointers that stay null until Execute creates them, so they are
 * meant to be called from inside an answer.
 */
#include "platform/print/PrintDialog.h"

#include "platform/base/Exception.h"
#include "platform/base/Text.h"
#include "platform/print/Printer.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>

#include <deque>

namespace orv::platform::print {

namespace {

// A function-local static queue shared by every dialog: Answer appends to the back, and Execute
// pops the front.
std::deque<std::function<bool(TPrintDialog&)>>& Answers()
{
    static std::deque<std::function<bool(TPrintDialog&)>> answers;
    return answers;
}

} // namespace

// The controls are children of the dialog, which owns and deletes them; these pointers only
// observe them.
struct TPrintDialog::Impl
{
    QDialog dialog;
    QComboBox* printer = nullptr;
    QRadioButton* all = nullptr;
    QRadioButton* current = nullptr;
    QRadioButton* pages = nullptr;
    QLineEdit* pagesText = nullptr;
    QComboBox* oddEven = nullptr;
    QSpinBox* copies = nullptr;
    QCheckBox* collate = nullptr;
};

TPrintDialog::TPrintDialog() : m(std::make_unique<Impl>()) {}
TPrintDialog::~TPrintDialog() = default;

void TPrintDialog::Answer(std::function<bool(TPrintDialog&)> answer) { Answers().push_back(std::move(answer)); }

void TPrintDialog::SetPrinter(int index) { m->printer->setCurrentIndex(index); }

// All three radio buttons share the dialog as parent, so checking one unchecks the other two.
void TPrintDialog::SetRange(TRange range)
{
    (range == prAll ? m->all : range == prCurrent ? m->current : m->pages)->setChecked(true);
}

void TPrintDialog::SetPagesText(const std::string& text)
{
    m->pagesText->setText(QString::fromStdString(text));
    // Setting the text programmatically does not emit textEdited, so the Pages choice is made here
    // directly, as typing into the box would.
    m->pages->setChecked(true);
}

void TPrintDialog::SetCopies(int copies) { m->copies->setValue(copies); }
void TPrintDialog::SetCollate(bool on) { m->collate->setChecked(on); }
void TPrintDialog::SetOddEven(int selector) { m->oddEven->setCurrentIndex(selector); }

// Current gives the page recorded by Execute, e.g. currentPage 4 gives "4"; Pages returns the text
// as typed, unparsed.
std::string TPrintDialog::PageList() const
{
    switch (Range) {
    case prCurrent: return std::to_string(m_currentPage);
    case prPages: return Pages;
    default: return {};
    }
}

bool TPrintDialog::Execute(int pageCount, int currentPage)
{
    m_currentPage = currentPage;
    QDialog& d = m->dialog;
    d.setWindowTitle("Print");
    auto* form = new QFormLayout(&d);
    m->printer = new QComboBox(&d);
    TPrinters& printers = TPrinters::Instance();
    for (int i = 0; i < printers.Count(); ++i)
        m->printer->addItem(QString::fromStdString(base::ToUtf8(printers.Name(i))));
    m->printer->setCurrentIndex(PrinterIndex);
    form->addRow("Printer:", m->printer);
    m->all = new QRadioButton(QString("All (%1)").arg(pageCount), &d);
    m->current = new QRadioButton("Current page", &d);
    m->pages = new QRadioButton("Pages:", &d);
    m->pagesText = new QLineEdit(QString::fromStdString(Pages), &d);
    m->pagesText->setToolTip("Page numbers and ranges separated by commas, e.g. 1,3-5,12");
    form->addRow(m->all);
    form->addRow(m->current);
    form->addRow(m->pages, m->pagesText);
    SetRange(Range);
    // Editing the page list by hand selects the Pages range.
    QObject::connect(m->pagesText, &QLineEdit::textEdited, [this] { m->pages->setChecked(true); });
    m->oddEven = new QComboBox(&d);
    m->oddEven->addItems({"All pages", "Odd pages", "Even pages"});
    m->oddEven->setCurrentIndex(OddEven);
    form->addRow("Print:", m->oddEven);
    m->copies = new QSpinBox(&d);
    m->copies->setRange(1, 999);
    // The spin box accepts 1 to 999, and a stored count below 1 is shown as 1.
    m->copies->setValue(std::max(1, Copies));
    form->addRow("Copies:", m->copies);
    m->collate = new QCheckBox("Collate", &d);
    m->collate->setChecked(Collate);
    form->addRow(m->collate);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &d);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &d, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &d, &QDialog::reject);
    form->addRow(buttons);

    bool ok;
    // A queued answer wins even in unattended runs; without one, an unattended run raises rather
    // than blocking on a window.
    if (!Answers().empty()) {
        auto answer = std::move(Answers().front());
        Answers().pop_front();
        ok = answer(*this);
    } else if (ui::TDialogService::Unattended()) {
        throw base::Exception("The print dialog has no prepared answer");
    } else {
        ok = d.exec() == QDialog::Accepted;
        ui::Application().WaitEnded();
    }
    // On Cancel the fields keep their defaults.
    if (!ok)
        return false;
    PrinterIndex = m->printer->currentIndex();
    // If neither All nor Current is checked, the range is Pages.
    Range = m->all->isChecked() ? prAll : m->current->isChecked() ? prCurrent : prPages;
    Pages = m->pagesText->text().toStdString();
    OddEven = m->oddEven->currentIndex();
    Copies = m->copies->value();
    Collate = m->collate->isChecked();
    return true;
}

} // namespace orv::platform::print
