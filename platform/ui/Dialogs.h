#pragma once

#include "platform/ui/Graphics.h"
#include "platform/ui/Types.h"

#include <deque>
#include <functional>
#include <string>
#include <vector>

// The one way the program asks the user something in a box or picker.
// Tests answer in advance: an answer queued with TDialogService::Answer...
// is taken by the next dialog of its kind instead of showing a window, and
// every dialog asked for is logged. Where nobody can answer (the offscreen
// platform), a question without a prepared answer raises an error instead
// of waiting; a box with only an OK button is logged and closes itself.

namespace orv::platform::ui {

// Modal results, the values buttons and forms return.
using TModalResult = int;
constexpr TModalResult mrNone = 0;
constexpr TModalResult mrOk = 1;
constexpr TModalResult mrCancel = 2;
constexpr TModalResult mrAbort = 3;
constexpr TModalResult mrRetry = 4;
constexpr TModalResult mrIgnore = 5;
constexpr TModalResult mrYes = 6;
constexpr TModalResult mrNo = 7;
constexpr TModalResult mrAll = 8;
constexpr TModalResult mrNoToAll = 9;
constexpr TModalResult mrYesToAll = 10;

enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
enum TMsgDlgBtn { mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore, mbAll, mbNoToAll, mbYesToAll, mbHelp };
using TMsgDlgButtons = unsigned; // bit (1 << TMsgDlgBtn)
constexpr TMsgDlgButtons Btn(TMsgDlgBtn b) { return 1u << b; }
constexpr TMsgDlgButtons mbYesNo = Btn(mbYes) | Btn(mbNo);
constexpr TMsgDlgButtons mbYesNoCancel = Btn(mbYes) | Btn(mbNo) | Btn(mbCancel);
constexpr TMsgDlgButtons mbOKCancel = Btn(mbOK) | Btn(mbCancel);

// Flags of the message box call: buttons in the low nibble, icon above.
constexpr unsigned MB_OK = 0x0, MB_OKCANCEL = 0x1, MB_ABORTRETRYIGNORE = 0x2, MB_YESNOCANCEL = 0x3, MB_YESNO = 0x4,
                   MB_RETRYCANCEL = 0x5, MB_ICONERROR = 0x10, MB_ICONQUESTION = 0x20, MB_ICONWARNING = 0x30,
                   MB_ICONINFORMATION = 0x40;
constexpr int IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6, IDNO = 7;

enum class TDialogKind { Message, Input, OpenFile, SaveFile, Font, Color };

struct TDialogRecord
{
    TDialogKind kind;
    std::string caption;
    std::string text;
};

struct TFileDialogOptions
{
    std::string title;
    // "Text files (*.txt)|*.txt|All files (*.*)|*.*"
    std::string filter;
    int filterIndex = 1;
    std::string initialDir;
    // Added to a chosen name without an extension: "xml" (or "*.xml").
    std::string defaultExt;
    bool multiSelect = false;
    // A save picker asks before a chosen file that exists is replaced; off
    // where choosing an existing file opens it.
    bool confirmOverwrite = true;
    // The caption of the picker's accepting button; the platform's when empty.
    std::string acceptLabel;
};

class TDialogService
{
public:
    // --- what the program calls ---
    static TModalResult MessageDlg(const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons);
    static TModalResult MessageDlg(const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons,
                                   const std::string& caption);
    static int MessageBox(const std::string& text, const std::string& caption, unsigned flags);
    static void ShowMessage(const std::string& text) { MessageDlg(text, mtCustom, Btn(mbOK)); }
    static bool InputQuery(const std::string& caption, const std::string& prompt, std::string& value);
    // fileName carries the proposed name in and the chosen one out.
    static bool OpenFile(TFileDialogOptions options, std::string& fileName);
    static bool SaveFile(TFileDialogOptions options, std::string& fileName);
    static bool ChooseFont(TFont& font);
    static bool ChooseColor(TColor& color);
    // The message boxes up above every other modal window close, innermost
    // first, as by their close button: each gives its Esc answer (Cancel,
    // else No, else its only button), and one without such an answer gives
    // Cancel. They hold nothing typed; the windows they stood over stay.
    static void CloseMessageBoxes();

    // --- what tests call ---
    // meanwhile runs while the box is up, as what a person does then (a
    // key pressed as the box closes) reaches the program before the answer.
    static void AnswerMessage(TModalResult result, std::function<void()> meanwhile = {});
    static void AnswerInput(bool ok, std::string value = {});
    // The next box of the kind (a message, an input box, a file picker)
    // shows as to a person, also where nobody can answer: whileUp runs from
    // the box's own loop once it is up (the application's active modal
    // window) and answers it there; a box it leaves open is cancelled, so
    // nothing waits.
    static void ShowNext(TDialogKind kind, std::function<void()> whileUp);
    static void AnswerFile(bool ok, std::string fileName = {});
    static void AnswerFont(bool ok, const TFont* font = nullptr);
    static void AnswerColor(bool ok, TColor color = clBlack);
    static const std::vector<TDialogRecord>& Shown();
    static int PendingAnswers();
    // Drops queued answers and the log.
    static void Reset();
    // True when no person can answer: the offscreen or minimal platform.
    static bool Unattended();
};

// The caption of message boxes: the application title.
void SetDialogCaption(std::string caption);
const std::string& DialogCaption();

} // namespace orv::platform::ui
