/*
 * Sends every escaping error to one replaceable handler: Guarded runs a callable and hands what it
 * throws to HandleException. HandleException drops silent errors and gives the others to the
 * installed handler. It shows an error box when no handler is set or the handler itself throws.
 */
#include "platform/ui/ExceptionGuard.h"

#include "platform/base/Exception.h"
#include "platform/ui/Dialogs.h"

namespace orv::platform::ui {

namespace {

TExceptionHandler& Handler()
{
    static TExceptionHandler h;
    return h;
}

void DefaultShow(const std::exception& e)
{
    if (dynamic_cast<const base::EAbort*>(&e))
        return;
    try {
        TDialogService::MessageDlg(e.what(), mtError, Btn(mbOK));
    } catch (...) {
        // Nowhere left to report: the box itself failed.
    }
}

} // namespace

void SetExceptionHandler(TExceptionHandler handler)
{
    Handler() = std::move(handler);
}

void HandleException(const std::exception& e)
{
    if (base::IsSilent(e))
        return;
    if (Handler()) {
        try {
            Handler()(e);
            return;
        } catch (const std::exception& inner) {
            // The handler's own error is shown instead; the original one goes unreported.
            DefaultShow(inner);
            return;
        }
    }
    DefaultShow(e);
}

bool Guarded(const std::function<void()>& f)
{
    try {
        f();
        return true;
    } catch (const std::exception& e) {
        HandleException(e);
    } catch (...) {
        HandleException(base::Exception("Unknown error"));
    }
    return false;
}

} // namespace orv::platform::ui
