#include "platform/Application.h"

#include "platform/SysUtils.h"
#include "platform/MessageBox.h"
#include "platform/Platform.h"

namespace platform {

std::string ExceptionText(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::bad_alloc&) {
        return "Out of memory";
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "Unknown error";
    }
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
    Services().MessageBox->Show(Title, ExceptionText(error), TMessageIcon::Error);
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
