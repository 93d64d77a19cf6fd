#include "platform/ui/Dialogs.h"
#include "platform/ui/WindowPlacement.h"

#include "platform/base/Exception.h"
#include "platform/os/Paths.h"
#include "platform/ui/Application.h"
#include "platform/ui/ExceptionGuard.h"
#include "platform/ui/FontChooser.h"
#include "platform/ui/Form.h"
#include "platform/ui/QtBridge.h"
#include "platform/ui/Screen.h"

#include <QApplication>
#include <algorithm>
#include <memory>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QInputDialog>
#include <QLayout>
#include <QStyle>
#include <QTimer>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

namespace orv::platform::ui {

namespace {

// A box that held an end request (it holds what is typed) lets the request
// go on once it is answered.
struct TBoxRun
{
    TBoxRun() = default;
    ~TBoxRun() { Application().WaitEnded(); }
    TBoxRun(const TBoxRun&) = delete;
    TBoxRun& operator=(const TBoxRun&) = delete;
};

// A box belongs to the window the program made active (the debugger that
// just stopped, say) rather than to the one the window system still has
// active: when the box closes, the focus goes back to its parent.
QWidget* DialogParent()
{
    TCustomForm* form = Screen().ActiveForm();
    if (form && form->Widget()->isVisible() && form->Enabled())
        return form->Widget();
    return QApplication::activeWindow();
}

struct Answer
{
    TDialogKind kind = TDialogKind::Message;
    bool ok = true;
    int result = 0;
    std::string text;
    std::shared_ptr<TFont> font;
    TColor color = clBlack;
    std::function<void()> meanwhile;
    // The box shows for real and meanwhile answers it from its loop.
    bool shown = false;
};

struct State
{
    std::deque<Answer> answers;
    std::vector<TDialogRecord> shown;
    std::string caption;
};

State& S()
{
    static State s;
    return s;
}

bool IsFileKind(TDialogKind k)
{
    return k == TDialogKind::OpenFile || k == TDialogKind::SaveFile;
}

// The first queued answer of the kind; file answers serve both file kinds.
bool TakeAnswer(TDialogKind kind, Answer& out)
{
    auto& q = S().answers;
    for (auto it = q.begin(); it != q.end(); ++it) {
        if (it->kind == kind || (IsFileKind(it->kind) && IsFileKind(kind))) {
            out = *it;
            q.erase(it);
            return true;
        }
    }
    return false;
}

[[noreturn]] void NoAnswer(const TDialogRecord& r)
{
    throw base::Exception("No answer is prepared for the dialog \"" + r.caption + "\": " + r.text);
}

// A box a test shows as to a person: the answer's action runs from the
// box's own loop once the box is up, and a box it leaves open is
// cancelled, so nothing waits.
void AnswerWhileUp(QDialog& dialog, const Answer& a)
{
    if (a.shown)
        QTimer::singleShot(0, &dialog, [&dialog, whileUp = a.meanwhile] {
            Guarded(whileUp);
            if (dialog.isVisible())
                dialog.reject();
        });
}

std::string TypeCaption(TMsgDlgType type)
{
    switch (type) {
    case mtWarning: return "Warning";
    case mtError: return "Error";
    case mtInformation: return "Information";
    case mtConfirmation: return "Confirm";
    default: return S().caption;
    }
}

QString QtFilter(const std::string& filter)
{
    QStringList parts = QStr(filter).split('|');
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString pattern = parts[i + 1];
        pattern.replace(';', ' ');
        // "Data Files (*.xml)" names its pattern already.
        const QString suffix = " (" + pattern + ")";
        out << (parts[i].endsWith(suffix) ? parts[i] : parts[i] + suffix);
    }
    return out.join(";;");
}

bool FileDialog(TFileDialogOptions o, std::string& fileName, bool save)
{
    TDialogRecord rec{save ? TDialogKind::SaveFile : TDialogKind::OpenFile, o.title, fileName};
    S().shown.push_back(rec);
    Answer a;
    const bool answered = TakeAnswer(rec.kind, a);
    if (answered && !a.shown) {
        if (a.ok)
            fileName = a.text;
        return a.ok;
    }
    if (!answered && TDialogService::Unattended())
        NoAnswer(rec);
    const QString dir =
        QString::fromStdString(os::NativePath(o.initialDir.empty() ? fileName : o.initialDir + "/" + fileName));
    QFileDialog dialog(DialogParent(), QStr(o.title), dir, QtFilter(o.filter));
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !o.confirmOverwrite);
    AnswerWhileUp(dialog, a);
    if (!o.acceptLabel.empty()) {
        dialog.setLabelText(QFileDialog::Accept, QStr(o.acceptLabel));
        // The picture of the platform's own caption would contradict it.
        if (auto* box = dialog.findChild<QDialogButtonBox*>())
            if (QPushButton* accept = box->button(save ? QDialogButtonBox::Save : QDialogButtonBox::Open))
                accept->setIcon(QIcon());
    }
    const TBoxRun run;
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    // A name the code page cannot hold is refused by name, not turned into
    // one of question marks that names another file.
    fileName = os::ProgramPath(dialog.selectedFiles().front().toStdString());
    // "*.xml" and ".xml" name the extension "xml".
    const std::string ext = o.defaultExt.substr(std::min(o.defaultExt.find_first_not_of("*."), o.defaultExt.size()));
    if (save && !ext.empty() && os::ExtractFileExt(fileName).empty())
        fileName += "." + ext;
    return true;
}

} // namespace

void SetDialogCaption(std::string caption)
{
    S().caption = std::move(caption);
}

const std::string& DialogCaption()
{
    return S().caption;
}

bool TDialogService::Unattended()
{
    QString p = QGuiApplication::platformName();
    return p == "offscreen" || p == "minimal" || !qApp;
}

TModalResult TDialogService::MessageDlg(const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons)
{
    return MessageDlg(text, type, buttons, TypeCaption(type));
}

TModalResult TDialogService::MessageDlg(const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons,
                                        const std::string& caption)
{
    TDialogRecord rec{TDialogKind::Message, caption, text};
    S().shown.push_back(rec);
    Answer a;
    const bool answered = TakeAnswer(TDialogKind::Message, a);
    if (answered && !a.shown) {
        if (a.meanwhile)
            a.meanwhile();
        return a.result;
    }
    if (!answered && Unattended()) {
        if (buttons == Btn(mbOK))
            return mrOk;
        NoAnswer(rec);
    }
    QMessageBox box(DialogParent());
    AnswerWhileUp(box, a);
    box.setWindowTitle(QStr(rec.caption));
    box.setText(QStr(text));
    switch (type) {
    case mtWarning: box.setIcon(QMessageBox::Warning); break;
    case mtError: box.setIcon(QMessageBox::Critical); break;
    case mtInformation: box.setIcon(QMessageBox::Information); break;
    case mtConfirmation: box.setIcon(QMessageBox::Question); break;
    default: break;
    }
    struct B
    {
        TMsgDlgBtn btn;
        QMessageBox::StandardButton q;
        TModalResult result;
    } map[] = {{mbYes, QMessageBox::Yes, mrYes},           {mbNo, QMessageBox::No, mrNo},
               {mbOK, QMessageBox::Ok, mrOk},              {mbCancel, QMessageBox::Cancel, mrCancel},
               {mbAbort, QMessageBox::Abort, mrAbort},     {mbRetry, QMessageBox::Retry, mrRetry},
               {mbIgnore, QMessageBox::Ignore, mrIgnore},  {mbAll, QMessageBox::YesToAll, mrAll},
               {mbNoToAll, QMessageBox::NoToAll, mrNoToAll}, {mbYesToAll, QMessageBox::YesToAll, mrYesToAll}};
    for (const auto& b : map)
        if (buttons & Btn(b.btn))
            box.addButton(b.q);
    // The box sizes itself to its text, allowing the title only a little:
    // a short text under a long caption would cut the caption. The row of
    // buttons spans the box, so its least width holds the whole title. A
    // least width set replaces the one the buttons need, so it is never
    // less than that: each button keeps its whole caption and glyph.
    if (auto* row = box.findChild<QDialogButtonBox*>()) {
        box.ensurePolished();
        const QMargins margins = box.layout() ? box.layout()->contentsMargins() : QMargins();
        const int fit = TitleFitWidth(rec.caption) - margins.left() - margins.right();
        row->setMinimumWidth(std::max({row->minimumWidth(), row->minimumSizeHint().width(), fit}));
    }
    int r = box.exec();
    for (const auto& b : map)
        if (r == b.q)
            return b.result;
    // Closed without a button (one without an answer for its close button):
    // nothing was agreed to.
    return mrCancel;
}

int TDialogService::MessageBox(const std::string& text, const std::string& caption, unsigned flags)
{
    TMsgDlgButtons buttons = Btn(mbOK);
    switch (flags & 0xF) {
    case MB_OKCANCEL: buttons = mbOKCancel; break;
    case MB_ABORTRETRYIGNORE: buttons = Btn(mbAbort) | Btn(mbRetry) | Btn(mbIgnore); break;
    case MB_YESNOCANCEL: buttons = mbYesNoCancel; break;
    case MB_YESNO: buttons = mbYesNo; break;
    case MB_RETRYCANCEL: buttons = Btn(mbRetry) | Btn(mbCancel); break;
    }
    TMsgDlgType type = mtCustom;
    switch (flags & 0xF0) {
    case MB_ICONERROR: type = mtError; break;
    case MB_ICONQUESTION: type = mtConfirmation; break;
    case MB_ICONWARNING: type = mtWarning; break;
    case MB_ICONINFORMATION: type = mtInformation; break;
    }
    // The box's own caption stands in its title, whatever its icon; without
    // one, the program's.
    return MessageDlg(text, type, buttons, caption.empty() ? S().caption : caption); // results equal button ids
}

bool TDialogService::InputQuery(const std::string& caption, const std::string& prompt, std::string& value)
{
    TDialogRecord rec{TDialogKind::Input, caption, prompt};
    S().shown.push_back(rec);
    Answer a;
    const bool answered = TakeAnswer(TDialogKind::Input, a);
    if (answered && !a.shown) {
        if (a.ok)
            value = a.text;
        return a.ok;
    }
    if (!answered && Unattended())
        NoAnswer(rec);
    QInputDialog dialog(DialogParent());
    AnswerWhileUp(dialog, a);
    dialog.setWindowTitle(QStr(caption));
    dialog.setLabelText(QStr(prompt));
    dialog.setTextValue(QStr(value));
    // Wide enough for the window system to show the whole caption. The
    // dialog's layout sets the dialog's own minimum from its fields, so the
    // width goes to the text field.
    // The layout is made as the dialog shows: its margins are the style's.
    const int fit = TitleFitWidth(caption);
    if (auto* edit = dialog.findChild<QLineEdit*>()) {
        const QStyle* style = dialog.style();
        const int margins = style->pixelMetric(QStyle::PM_LayoutLeftMargin, nullptr, &dialog) +
                            style->pixelMetric(QStyle::PM_LayoutRightMargin, nullptr, &dialog);
        edit->setMinimumWidth(std::max(edit->minimumWidth(), fit - margins));
    }
    dialog.setMinimumWidth(fit);
    const TBoxRun run;
    if (dialog.exec() != QDialog::Accepted)
        return false;
    value = FromQStr(dialog.textValue());
    return true;
}

bool TDialogService::OpenFile(TFileDialogOptions options, std::string& fileName)
{
    return FileDialog(std::move(options), fileName, false);
}

bool TDialogService::SaveFile(TFileDialogOptions options, std::string& fileName)
{
    return FileDialog(std::move(options), fileName, true);
}

bool TDialogService::ChooseFont(TFont& font)
{
    TDialogRecord rec{TDialogKind::Font, "Font", font.Name()};
    S().shown.push_back(rec);
    Answer a;
    if (TakeAnswer(TDialogKind::Font, a)) {
        if (a.ok && a.font)
            font.Assign(*a.font);
        return a.ok;
    }
    if (Unattended())
        NoAnswer(rec);
    FontChooserDialog dialog(font, DialogParent());
    const TBoxRun run;
    if (dialog.exec() != QDialog::Accepted)
        return false;
    dialog.Result(font);
    return true;
}

bool TDialogService::ChooseColor(TColor& color)
{
    TDialogRecord rec{TDialogKind::Color, "Color", std::to_string(color)};
    S().shown.push_back(rec);
    Answer a;
    if (TakeAnswer(TDialogKind::Color, a)) {
        if (a.ok)
            color = a.color;
        return a.ok;
    }
    if (Unattended())
        NoAnswer(rec);
    const TBoxRun run;
    QColor c = QColorDialog::getColor(ToQColor(color), DialogParent());
    if (!c.isValid())
        return false;
    color = FromQColor(c);
    return true;
}

void TDialogService::CloseMessageBoxes()
{
    // Each box closed hands the top to the one below; the bound only guards
    // against a box that will not go.
    for (int depth = 0; depth < 64; ++depth) {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        box->close();
        if (box->isVisible())
            box->reject();
    }
}

void TDialogService::AnswerMessage(TModalResult result, std::function<void()> meanwhile)
{
    Answer a;
    a.kind = TDialogKind::Message;
    a.result = result;
    a.meanwhile = std::move(meanwhile);
    S().answers.push_back(a);
}

void TDialogService::AnswerInput(bool ok, std::string value)
{
    Answer a;
    a.kind = TDialogKind::Input;
    a.ok = ok;
    a.text = std::move(value);
    S().answers.push_back(a);
}

void TDialogService::ShowNext(TDialogKind kind, std::function<void()> whileUp)
{
    Answer a;
    a.kind = kind;
    a.shown = true;
    a.meanwhile = std::move(whileUp);
    S().answers.push_back(a);
}

void TDialogService::AnswerFile(bool ok, std::string fileName)
{
    Answer a;
    a.kind = TDialogKind::OpenFile;
    a.ok = ok;
    a.text = std::move(fileName);
    S().answers.push_back(a);
}

void TDialogService::AnswerFont(bool ok, const TFont* font)
{
    Answer a;
    a.kind = TDialogKind::Font;
    a.ok = ok;
    if (font) {
        a.font = std::make_shared<TFont>();
        a.font->Assign(*font);
    }
    S().answers.push_back(a);
}

void TDialogService::AnswerColor(bool ok, TColor color)
{
    Answer a;
    a.kind = TDialogKind::Color;
    a.ok = ok;
    a.color = color;
    S().answers.push_back(a);
}

const std::vector<TDialogRecord>& TDialogService::Shown()
{
    return S().shown;
}

int TDialogService::PendingAnswers()
{
    return static_cast<int>(S().answers.size());
}

void TDialogService::Reset()
{
    S().answers.clear();
    S().shown.clear();
}

} // namespace orv::platform::ui
