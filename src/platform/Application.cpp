/*
 * Drives the program: Run alternates between draining host events and calling OnIdle, and sleeps
 * in WaitMessage when the idle call reports it is done. Dispatch turns events into the callbacks,
 * and exceptions escaping from them reach HandleException, which ends in OnException or the error
 * box. Closing goes through CloseMainForm, whose Terminate call ends the loop.
 */
#include "platform/Application.h"

#include <cstdio>

#include "platform/SysUtils.h"
#include "platform/MessageBox.h"
#include "platform/Platform.h"

namespace platform {

std::string ExceptionText(std::exception_ptr error)
{
    try {
        // Rethrowing is how the type behind an exception_ptr is found. bad_alloc derives from
        // std::exception, so its handler must come first.
        std::rethrow_exception(error);
    } catch (const std::bad_alloc&) {
        return "Out of memory";
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "Unknown error";
    }
}

std::string ExceptionFile(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const Exception& e) {
        return e.FilePath;
    } catch (...) {
        return {};
    }
}

void TApplication::ShowError(std::exception_ptr error)
{
    const std::string file = ExceptionFile(error);
    const std::string text = ExceptionText(error);
    std::fprintf(stderr, "%s: %s%s\n", Title.c_str(), file.empty() ? "" : (file + ": ").c_str(), text.c_str());
    // Set before the box opens, so the failure status holds even if Show throws.
    ExitStatus = 1;
    Services().MessageBox->Show(Title, text, TMessageIcon::Error);
}

void TApplication::ShowError(const std::string& caption, const std::string& text, TMessageIcon icon)
{
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    ExitStatus = 1;
    Services().MessageBox->Show(caption, text, icon);
}

void TApplication::Dispatch(const THostEvent& event)
{
    switch (event.Type) {
    case THostEvent::KeyDown:
        if (OnKeyDown)
            OnKeyDown(event);
        break;
    case THostEvent::Close:
        CloseMainForm();
        break;
    case THostEvent::Activate:
    case THostEvent::Deactivate:
        ActiveFlag = event.Type == THostEvent::Activate;
        if (OnActivate)
            OnActivate();
        break;
    case THostEvent::Expose:
        if (OnPaint)
            OnPaint();
        break;
    }
}

void TApplication::ProcessMessages()
{
    THostEvent event;
    while (Host.PollEvent(event)) {
        // The try sits inside the loop, so one failing handler does not keep later events from
        // being handled.
        try {
            Dispatch(event);
        } catch (...) {
            HandleException(std::current_exception());
        }
    }
}

void TApplication::WaitMessage(uint32_t timeoutMs)
{
    Host.WaitEvent(timeoutMs);
}

void TApplication::CloseMainForm()
{
    if (Closed)
        return;
    if (OnCloseQuery && !OnCloseQuery())
        return;
    // Set before OnClose, so a nested CloseMainForm call returns at once. A refused query leaves
    // it false, and the next close asks again.
    Closed = true;
    if (OnClose)
        OnClose();
    Terminate();
}

void TApplication::HandleException(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const EAbort&) {
        return;
    } catch (...) {
    }
    if (OnException) {
        OnException(error);
        return;
    }
    ShowError(error);
}

void TApplication::Run()
{
    while (!TerminatedFlag) {
        try {
            ProcessMessages();
        } catch (...) {
            // A handler's own error at the top of the loop has nowhere further to go.
        }
        if (TerminatedFlag)
            break;
        // Starts true, so without an OnIdle handler the loop waits for events instead of spinning.
        bool done = true;
        try {
            if (OnIdle)
                OnIdle(done);
        } catch (...) {
            try {
                HandleException(std::current_exception());
            } catch (...) {
            }
        }
        if (done && !TerminatedFlag)
            WaitMessage();
    }
}

}  // namespace platform
