/*
 * Shows a small application-modal Qt dialog with a caption, a centred label and a Cancel button
 * while the caller's job runs in its own loop. Begin builds a fresh dialog and clears the cancel
 * flag. The caller then alternates SetLabel with ProcessMessages, which pumps Qt events so a
 * Cancel click can set the flag. End destroys the dialog, after which the getters return empty
 * text or false.
 */
#include "platform/print/ProgressWindow.h"

#include "platform/base/Text.h"

#include "platform/ui/Application.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace orv::platform::print {

namespace {
// Text crosses to and from Qt through the base UTF-8 helpers in both directions.
QString ToQ(const std::string& s) { return QString::fromStdString(base::ToUtf8(s)); }
std::string FromQ(const QString& s) { return base::FromUtf8(s.toStdString()); }
} // namespace

struct TProgressWindow::Impl
{
    std::unique_ptr<QDialog> dialog;
    // The dialog owns these widgets as their parent; End clears the raw pointers so SetLabel,
    // Label and ClickCancel then do nothing.
    QLabel* label = nullptr;
    QPushButton* cancel = nullptr;
    bool cancelled = false;
};

TProgressWindow::TProgressWindow() : m(std::make_unique<Impl>()) {}
TProgressWindow::~TProgressWindow() = default;

void TProgressWindow::Begin(const std::string& caption, const std::string& label)
{
    m->cancelled = false;
    // Replacing the pointer destroys any dialog left by an earlier Begin that had no End.
    m->dialog = std::make_unique<QDialog>();
    m->dialog->setWindowTitle(ToQ(caption));
    m->dialog->setFixedSize(300, 100);
    auto* layout = new QVBoxLayout(m->dialog.get());
    m->label = new QLabel(ToQ(label), m->dialog.get());
    m->label->setAlignment(Qt::AlignCenter);
    m->cancel = new QPushButton("Cancel", m->dialog.get());
    layout->addWidget(m->label);
    layout->addWidget(m->cancel, 0, Qt::AlignCenter);
    // The connection dies with the button, which the dialog owns, so the captured this is never
    // reached after End.
    QObject::connect(m->cancel, &QPushButton::clicked, [this] { m->cancelled = true; });
    // The job runs modally: other windows take no input meanwhile.
    m->dialog->setWindowModality(Qt::ApplicationModal);
    m->dialog->show();
    // One pass of events lets the window appear before the job's first step.
    QApplication::processEvents();
}

void TProgressWindow::SetLabel(const std::string& label)
{
    if (m->label)
        m->label->setText(ToQ(label));
}

bool TProgressWindow::ProcessMessages()
{
    QApplication::processEvents();
    return m->cancelled;
}

void TProgressWindow::End()
{
    // Destroying the dialog deletes its child label and button too, hence the pointers are cleared
    // right after.
    m->dialog.reset();
    m->label = nullptr;
    m->cancel = nullptr;
    // An end request the job held goes on now.
    ui::Application().WaitEnded();
}

bool TProgressWindow::Visible() const { return m->dialog && m->dialog->isVisible(); }
std::string TProgressWindow::Caption() const { return m->dialog ? FromQ(m->dialog->windowTitle()) : std::string(); }
std::string TProgressWindow::Label() const { return m->label ? FromQ(m->label->text()) : std::string(); }

void TProgressWindow::ClickCancel()
{
    if (m->cancel)
        m->cancel->click();
}

} // namespace orv::platform::print
